// Faroll's LV2 ports: the three band gains in dB, the three cut switches
// (on: the band is cut), the three band frequencies in Hz, and Reset. All
// from the parameter table, under their symbols.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/faroll/faroll.h"

namespace faroll {

const lv2desc::PluginDescription& lv2Description() {
    using lv2desc::controlPort;
    static const lv2desc::ControlPort ports[] = {
        controlPort("low_gain", kParameters, kLowGain),
        controlPort("mid_gain", kParameters, kMidGain),
        controlPort("high_gain", kParameters, kHighGain),
        controlPort("low_cut", kParameters, kLowCut),
        controlPort("mid_cut", kParameters, kMidCut),
        controlPort("high_cut", kParameters, kHighCut),
        controlPort("low_freq", kParameters, kLowFreq),
        controlPort("mid_freq", kParameters, kMidFreq),
        controlPort("high_freq", kParameters, kHighFreq),
        controlPort("reset", kParameters, kReset),
    };
    static_assert(std::size(ports) == kNumParams);
    static const lv2desc::PluginDescription description{
        "Faroll", "faroll", "EQPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)),
        Faroll::kNumPrograms, "Init"};
    return description;
}

}  // namespace faroll
