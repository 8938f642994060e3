// Hoverin's LV2 ports: dry/wet and feedback in percent, the Rate as an
// enumeration of its ten divisions, the Range in octaves, the lowest sweep
// frequency in Hz and the output gain as a linear factor. All from the
// parameter table, under their symbols.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/hoverin/parameters.h"

namespace hoverin {

const lv2desc::PluginDescription& lv2Description() {
    using lv2desc::controlPort;
    static const lv2desc::ControlPort ports[] = {
        controlPort("dry_wet", kParameters, kDryWet),
        controlPort("feedback", kParameters, kFeedback),
        controlPort("rate", kParameters, kRate),
        controlPort("range", kParameters, kRange),
        controlPort("frequency", kParameters, kFrequency),
        controlPort("out_gain", kParameters, kOutGain),
    };
    static_assert(std::size(ports) == kNumParams);
    static const lv2desc::PluginDescription description{
        "Hoverin", "hoverin", "PhaserPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)), 0, nullptr};
    return description;
}

}  // namespace hoverin
