// Ilvane's LV2 ports: the two shelf gains in dB and the Reset trigger. All
// from the parameter table.
#include "host/lv2/description.h"
#include "plugins/ilvane/ilvane.h"

namespace ilvane {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "low_gain", "high_gain", "reset",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Ilvane", "ilvane", "EQPlugin", "Joralt", 1000, ports.port, kNumParams, Ilvane::kNumPrograms, "Init"};
    return description;
}

}  // namespace ilvane
