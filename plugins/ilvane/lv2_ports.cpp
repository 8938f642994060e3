// Ilvane's LV2 ports: the two shelf gains in dB and the Reset trigger.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/ilvane/ilvane.h"

namespace ilvane {

namespace {

using lv2desc::ControlKind;

// dB to the normalised value whose gain, (2v - 1) * 12, is that dB.
float gainFromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }
// Reset's port value is the parameter's: 1 presses it; the effect ignores
// anything below 0.5, and the adapter never sends the default 0.
float trigger(float control) { return control; }

constexpr lv2desc::ControlPort kPorts[] = {
    {"low_gain", "Low Gain", ControlKind::continuous, -12.0f, 12.0f, 0.0f, "db", nullptr, Ilvane::kLowGain,
     gainFromDb},
    {"high_gain", "High Gain", ControlKind::continuous, -12.0f, 12.0f, 0.0f, "db", nullptr, Ilvane::kHighGain,
     gainFromDb},
    {"reset", "Reset", ControlKind::trigger, 0.0f, 1.0f, 0.0f, nullptr, nullptr, Ilvane::kReset, trigger},
};

constexpr lv2desc::PluginDescription kDescription{
    "Ilvane", "ilvane", "EQPlugin", "Joralt", 1000, kPorts, static_cast<int>(std::size(kPorts)), Ilvane::kNumPrograms, "Init"};

}  // namespace

const lv2desc::PluginDescription& lv2Description() { return kDescription; }

}  // namespace ilvane
