// Gelmira's LV2 ports: the four cut-off frequencies in Hz, the root note as
// an enumeration of the 48 notes, the banks' width, gains and tunings, and
// the dry/wet mix. All from the parameter table.
#include "host/lv2/description.h"
#include "plugins/gelmira/parameters.h"

namespace gelmira {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "lp_in", "hp_in", "root_pitch", "filter_width", "root_gain", "bank2_tune", "bank2_gain", "bank3_tune",
        "bank3_gain", "lp_out", "hp_out", "dry_wet",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Gelmira", "gelmira", "FilterPlugin", "Joralt", 1000, ports.port, kNumParams, 1, "Default"};
    return description;
}

}  // namespace gelmira
