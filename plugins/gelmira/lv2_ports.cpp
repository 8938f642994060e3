// Gelmira's LV2 ports: the four cut-off frequencies in Hz, the root note as
// an enumeration of the 48 notes, the banks' width, gains and tunings, and
// the dry/wet mix.
#include <cmath>
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/gelmira/gelmira.h"
#include "plugins/gelmira/note_table.h"

namespace gelmira {

namespace {

using lv2desc::ControlKind;

// Cut-off: 20 * 1000^x Hz.
float fromCutoff(float hz) { return static_cast<float>(std::log(hz / 20.0) / std::log(1000.0)); }
// Note n: the middle of the values whose floor(47 x) is n; the last note is 1 alone.
float fromNote(float n) { return n >= 47.0f ? 1.0f : static_cast<float>((std::floor(n) + 0.5) / 47.0); }
// Offset k (half-semitone steps): the middle of the values whose floor((2x - 1) * 12) is k; 12 is 1 alone.
float fromOffset(float k) { return k >= 12.0f ? 1.0f : static_cast<float>((std::floor(k) + 12.5) / 24.0); }
float fromPercent(float pc) { return static_cast<float>(pc / 100.0); }
float fromFactor(float factor) { return static_cast<float>(factor / 6.0); }

// The notes' names come from the effect's own table.
struct Notes {
    lv2desc::ScalePoint points[kNotes];
    Notes() {
        for (int n = 0; n < kNotes; ++n) points[n] = {noteName(n), static_cast<float>(n)};
    }
};

}  // namespace

const lv2desc::PluginDescription& lv2Description() {
    static const Notes notes;
    static const lv2desc::ControlPort ports[] = {
        {"lp_in", "LP Cutoff In", ControlKind::logarithmic, 20, 20000, 20000, "hz", nullptr, Gelmira::kLpIn,
         fromCutoff},
        {"hp_in", "HP Cutoff In", ControlKind::logarithmic, 20, 20000, 20, "hz", nullptr, Gelmira::kHpIn, fromCutoff},
        {"root_pitch", "Root Pitch", ControlKind::enumeration, 0, kNotes - 1, 23, nullptr, nullptr,
         Gelmira::kRootPitch, fromNote, notes.points, kNotes},
        {"filter_width", "Filter Width", ControlKind::continuous, 0, 100, 50, "pc", nullptr, Gelmira::kFilterWidth,
         fromPercent},
        {"root_gain", "Root Gain", ControlKind::continuous, 0, 6, 0, "coef", nullptr, Gelmira::kRootGain, fromFactor},
        {"bank2_tune", "Bank 2 Tune", ControlKind::integer, -12, 12, 0, nullptr, "half-semitones",
         Gelmira::kBank2Tune, fromOffset},
        {"bank2_gain", "Bank 2 Gain", ControlKind::continuous, 0, 6, 0, "coef", nullptr, Gelmira::kBank2Gain,
         fromFactor},
        {"bank3_tune", "Bank 3 Tune", ControlKind::integer, -12, 12, 0, nullptr, "half-semitones",
         Gelmira::kBank3Tune, fromOffset},
        {"bank3_gain", "Bank 3 Gain", ControlKind::continuous, 0, 6, 0, "coef", nullptr, Gelmira::kBank3Gain,
         fromFactor},
        {"lp_out", "LP Cutoff Out", ControlKind::logarithmic, 20, 20000, 20000, "hz", nullptr, Gelmira::kLpOut,
         fromCutoff},
        {"hp_out", "HP Cutoff Out", ControlKind::logarithmic, 20, 20000, 20, "hz", nullptr, Gelmira::kHpOut,
         fromCutoff},
        {"dry_wet", "Dry Wet", ControlKind::continuous, 0, 100, 0, "pc", nullptr, Gelmira::kDryWet, fromPercent},
    };
    static_assert(std::size(ports) == Gelmira::kNumParams);
    static const lv2desc::PluginDescription description{
        "Gelmira", "gelmira", "FilterPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)), 0,
        nullptr};
    return description;
}

}  // namespace gelmira
