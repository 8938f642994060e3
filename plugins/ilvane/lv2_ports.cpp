// Ilvane's LV2 ports: the two shelf gains in dB and the Reset trigger, from
// the parameter table under their symbols.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/ilvane/ilvane.h"

namespace ilvane {

const lv2desc::PluginDescription& lv2Description() {
    using lv2desc::controlPort;
    static const lv2desc::ControlPort ports[] = {
        controlPort("low_gain", kParameters, kLowGain),
        controlPort("high_gain", kParameters, kHighGain),
        controlPort("reset", kParameters, kReset),
    };
    static_assert(std::size(ports) == kNumParams);
    static const lv2desc::PluginDescription description{
        "Ilvane", "ilvane", "EQPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)),
        Ilvane::kNumPrograms, "Init"};
    return description;
}

}  // namespace ilvane
