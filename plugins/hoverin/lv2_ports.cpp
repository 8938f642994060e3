// Hoverin's LV2 ports: dry/wet and feedback in percent, the Rate as an
// enumeration of its ten divisions, the Range in octaves, the lowest sweep
// frequency in Hz and the output gain as a linear factor.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/hoverin/hoverin.h"
#include "plugins/hoverin/parameters.h"

namespace hoverin {

namespace {

using lv2desc::ControlKind;

float fromPercent(float pc) { return static_cast<float>(pc / 100.0); }
// Division i: the middle of the values whose floor(9 x) is i; the last division is 1 alone.
float fromRate(float i) { return i >= 9.0f ? 1.0f : static_cast<float>((std::floor(i) + 0.5) / 9.0); }
// n octaves: a value whose integer part of 5 x + 1 is n; 1 octave is the effect's default, 0.15.
float fromOctaves(float n) { return std::min(1.0f, static_cast<float>((std::floor(n) - 1.0) / 5.0 + 0.15)); }
// Lowest sweep frequency: 40 * 100^x Hz.
float fromHz(float hz) { return static_cast<float>(std::log(hz / 40.0) / std::log(100.0)); }
float fromFactor(float factor) { return factor; }

// The divisions' names come from the effect's own table.
struct Rates {
    lv2desc::ScalePoint points[kRateDivisions];
    Rates() {
        for (int i = 0; i < kRateDivisions; ++i) points[i] = {rateDivision(i)->name, static_cast<float>(i)};
    }
};

}  // namespace

const lv2desc::PluginDescription& lv2Description() {
    static const Rates rates;
    static const lv2desc::ControlPort ports[] = {
        {"dry_wet", "Dry Wet", ControlKind::continuous, 0, 100, 50, "pc", nullptr, Hoverin::kDryWet, fromPercent},
        {"feedback", "Feedback", ControlKind::continuous, 0, 100, 0, "pc", nullptr, Hoverin::kFeedback, fromPercent},
        {"rate", "Rate", ControlKind::enumeration, 0, kRateDivisions - 1, 4, nullptr, nullptr, Hoverin::kRate,
         fromRate, rates.points, kRateDivisions},
        {"range", "Range", ControlKind::integer, 1, 6, 1, "oct", nullptr, Hoverin::kRange, fromOctaves},
        // The default is the effect's, 40 * 100^0.8 Hz.
        {"frequency", "Frequency", ControlKind::logarithmic, 40, 4000, frequencyHzFor(0.8f), "hz", nullptr,
         Hoverin::kFrequency, fromHz},
        {"out_gain", "Out Gain", ControlKind::continuous, 0, 1, 1, "coef", nullptr, Hoverin::kOutGain, fromFactor},
    };
    static_assert(std::size(ports) == Hoverin::kNumParams);
    static const lv2desc::PluginDescription description{
        "Hoverin", "hoverin", "PhaserPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)), 0, nullptr};
    return description;
}

}  // namespace hoverin
