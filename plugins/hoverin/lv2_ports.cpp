// Hoverin's LV2 ports: dry/wet and feedback in percent, the Rate as an
// enumeration of its ten divisions, the Range in octaves, the lowest sweep
// frequency in Hz and the output gain as a linear factor. All from the
// parameter table.
#include "host/lv2/description.h"
#include "plugins/hoverin/parameters.h"

namespace hoverin {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "dry_wet", "feedback", "rate", "range", "frequency", "out_gain",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Hoverin", "hoverin", "PhaserPlugin", "Joralt", 1000, ports.port, kNumParams, 1, "Default"};
    return description;
}

}  // namespace hoverin
