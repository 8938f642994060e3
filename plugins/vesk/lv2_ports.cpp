// Vesk's LV2 ports: the input gain, the eighteen bands and the output gain, in dB.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/vesk/vesk_core.h"

namespace vesk {

namespace {

using lv2desc::ControlKind;

// dB to the normalised value whose gain, (2v - 1) * 12, is that dB.
float fromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }

constexpr lv2desc::ControlPort gain(const char* symbol, const char* name, int parameter) {
    return {symbol, name, ControlKind::continuous, -12, 12, 0, "db", nullptr, parameter, fromDb};
}

constexpr lv2desc::ControlPort kPorts[] = {
    gain("input", "Input", 0),
    gain("band_20", "20 Hz", 1),     gain("band_31", "31 Hz", 2),     gain("band_63", "63 Hz", 3),
    gain("band_90", "90 Hz", 4),     gain("band_125", "125 Hz", 5),   gain("band_160", "160 Hz", 6),
    gain("band_200", "200 Hz", 7),   gain("band_250", "250 Hz", 8),   gain("band_375", "375 Hz", 9),
    gain("band_500", "500 Hz", 10),  gain("band_750", "750 Hz", 11),  gain("band_1000", "1000 Hz", 12),
    gain("band_1500", "1500 Hz", 13), gain("band_2000", "2000 Hz", 14), gain("band_3000", "3000 Hz", 15),
    gain("band_4000", "4000 Hz", 16), gain("band_8000", "8000 Hz", 17), gain("band_16000", "16000 Hz", 18),
    gain("output", "Output", 19),
};
static_assert(std::size(kPorts) == VeskCore::kNumParams);

constexpr lv2desc::PluginDescription kDescription{
    "Vesk", "vesk", "EQPlugin", "Kesp VST", 1000, kPorts, static_cast<int>(std::size(kPorts)),
    VeskCore::kNumPrograms, "Vesk Preset"};

}  // namespace

const lv2desc::PluginDescription& lv2Description() { return kDescription; }

}  // namespace vesk
