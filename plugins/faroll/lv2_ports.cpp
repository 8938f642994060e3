// Faroll's LV2 ports: the three band gains in dB, the three cut switches
// (on: the band is cut), the three band frequencies in Hz, and Reset.
#include <cmath>
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/faroll/faroll.h"

namespace faroll {

namespace {

using lv2desc::ControlKind;

// Each the inverse of the effect's mapping, with the 32-bit constants it uses.
// Gain: 6.4 - 102.4 * 256^-x dB (-96 dB at 0, 0 dB at 0.5, +6 dB at 1).
float gainFromDb(float db) {
    return static_cast<float>(-std::log((6.400000095367432 - db) / 102.4000015258789) / 5.545177459716797);
}
// Low edge: 462.857 * e^(0.657 x) - 392.857 Hz (70 to 500 Hz).
float lowFromHz(float hz) {
    return static_cast<float>(std::log((hz + 392.8571472167969) / 462.8571472167969) / 0.6570081114768982);
}
// Mid centre: 500 * 4^x Hz (500 to 2000 Hz).
float midFromHz(float hz) { return static_cast<float>(std::log(hz / 500.0) / 1.3862943649291992); }
// High edge: 21000 - (19090.908 - 90.909 * e^(4.97 x)) Hz (2000 to 15000 Hz).
float highFromHz(float hz) {
    return static_cast<float>(std::log((hz - (21000.0 - 19090.908203125)) / 90.90908813476562) /
                              4.969813346862793);
}
// A cut switch that is on cuts its band: the effect plays a band at 1 only.
float fromCut(float cut) { return cut >= 0.5f ? 0.0f : 1.0f; }
// Reset's port value is the parameter's: 1 presses it; the effect ignores
// anything below 0.5, and the adapter never sends the default 0.
float trigger(float control) { return control; }

constexpr lv2desc::ControlPort kPorts[] = {
    {"low_gain", "Low Gain", ControlKind::continuous, -96, 6, 0, "db", nullptr, Faroll::kLowGain, gainFromDb},
    {"mid_gain", "Mid Gain", ControlKind::continuous, -96, 6, 0, "db", nullptr, Faroll::kMidGain, gainFromDb},
    {"high_gain", "High Gain", ControlKind::continuous, -96, 6, 0, "db", nullptr, Faroll::kHighGain, gainFromDb},
    {"low_cut", "Low Cut", ControlKind::toggle, 0, 1, 0, nullptr, nullptr, Faroll::kLowCut, fromCut},
    {"mid_cut", "Mid Cut", ControlKind::toggle, 0, 1, 0, nullptr, nullptr, Faroll::kMidCut, fromCut},
    {"high_cut", "High Cut", ControlKind::toggle, 0, 1, 0, nullptr, nullptr, Faroll::kHighCut, fromCut},
    {"low_freq", "Low Freq", ControlKind::logarithmic, 70, 500, 250, "hz", nullptr, Faroll::kLowFreq, lowFromHz},
    {"mid_freq", "Mid Freq", ControlKind::logarithmic, 500, 2000, 1000, "hz", nullptr, Faroll::kMidFreq, midFromHz},
    {"high_freq", "High Freq", ControlKind::logarithmic, 2000, 15000, 3000, "hz", nullptr, Faroll::kHighFreq,
     highFromHz},
    {"reset", "Reset", ControlKind::trigger, 0, 1, 0, nullptr, nullptr, Faroll::kReset, trigger},
};

constexpr lv2desc::PluginDescription kDescription{
    "Faroll", "faroll", "EQPlugin", "Joralt", 1000, kPorts, static_cast<int>(std::size(kPorts)),
    Faroll::kNumPrograms, "Init"};

}  // namespace

const lv2desc::PluginDescription& lv2Description() { return kDescription; }

}  // namespace faroll
