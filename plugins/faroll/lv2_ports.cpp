// Faroll's LV2 ports: the three band gains in dB, the three cut switches
// (on: the band is cut), the three band frequencies in Hz, and Reset. All
// from the parameter table.
#include "host/lv2/description.h"
#include "plugins/faroll/faroll.h"

namespace faroll {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "low_gain", "mid_gain", "high_gain", "low_cut", "mid_cut", "high_cut", "low_freq", "mid_freq",
        "high_freq", "reset",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Faroll", "faroll", "EQPlugin", "Joralt", 1000, ports.port, kNumParams, Faroll::kNumPrograms, "Init"};
    return description;
}

}  // namespace faroll
