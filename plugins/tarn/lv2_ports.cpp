// Tarn's LV2 ports: per band its frequency in Hz, its Q as the effect shows
// it, its gain in dB; and the limiter switch.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/tarn/tarn.h"

namespace tarn {

namespace {

using lv2desc::ControlKind;

// Each the inverse of the effect's linear mapping of the normalised value.
float lowFromHz(float hz) { return static_cast<float>((double(hz) - 20.0) / 780.0); }
float midFromHz(float hz) { return static_cast<float>((double(hz) - 700.0) / 6300.0); }
float highFromHz(float hz) { return static_cast<float>((double(hz) - 5000.0) / 15000.0); }
float fromQ(float q) { return static_cast<float>((double(q) - 0.1) / 9.9); }
float fromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }
float fromSwitch(float on) { return on >= 0.5f ? 1.0f : 0.0f; }

constexpr lv2desc::ControlPort kPorts[] = {
    {"low_freq", "Low Frequency", ControlKind::continuous, 20, 800, 20, "hz", nullptr, Tarn::kLowFrequency, lowFromHz},
    {"mid_freq", "Mid Frequency", ControlKind::continuous, 700, 7000, 700, "hz", nullptr, Tarn::kMidFrequency,
     midFromHz},
    {"high_freq", "High Frequency", ControlKind::continuous, 5000, 20000, 5000, "hz", nullptr, Tarn::kHighFrequency,
     highFromHz},
    {"low_q", "Low Q", ControlKind::continuous, 0.1f, 10, 0.1f, nullptr, "Q", Tarn::kLowQ, fromQ},
    {"mid_q", "Mid Q", ControlKind::continuous, 0.1f, 10, 0.1f, nullptr, "Q", Tarn::kMidQ, fromQ},
    {"high_q", "High Q", ControlKind::continuous, 0.1f, 10, 0.1f, nullptr, "Q", Tarn::kHighQ, fromQ},
    {"low_gain", "Low Gain", ControlKind::continuous, -12, 12, 0, "db", nullptr, Tarn::kLowGain, fromDb},
    {"mid_gain", "Mid Gain", ControlKind::continuous, -12, 12, 0, "db", nullptr, Tarn::kMidGain, fromDb},
    {"high_gain", "High Gain", ControlKind::continuous, -12, 12, 0, "db", nullptr, Tarn::kHighGain, fromDb},
    {"limiter", "Limiter", ControlKind::toggle, 0, 1, 0, nullptr, nullptr, Tarn::kLimiter, fromSwitch},
};

constexpr lv2desc::PluginDescription kDescription{
    "Tarn", "tarn", "EQPlugin", "Joralt", 1000, kPorts, static_cast<int>(std::size(kPorts)), Tarn::kNumPrograms,
    "Tarn Preset"};

}  // namespace

const lv2desc::PluginDescription& lv2Description() { return kDescription; }

}  // namespace tarn
