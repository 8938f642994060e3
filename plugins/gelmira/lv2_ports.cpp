// Gelmira's LV2 ports: the four cut-off frequencies in Hz, the root note as
// an enumeration of the 48 notes, the banks' width, gains and tunings, and
// the dry/wet mix. All from the parameter table, under their symbols.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/gelmira/parameters.h"

namespace gelmira {

const lv2desc::PluginDescription& lv2Description() {
    using lv2desc::controlPort;
    static const lv2desc::ControlPort ports[] = {
        controlPort("lp_in", kParameters, kLpIn),
        controlPort("hp_in", kParameters, kHpIn),
        controlPort("root_pitch", kParameters, kRootPitch),
        controlPort("filter_width", kParameters, kFilterWidth),
        controlPort("root_gain", kParameters, kRootGain),
        controlPort("bank2_tune", kParameters, kBank2Tune),
        controlPort("bank2_gain", kParameters, kBank2Gain),
        controlPort("bank3_tune", kParameters, kBank3Tune),
        controlPort("bank3_gain", kParameters, kBank3Gain),
        controlPort("lp_out", kParameters, kLpOut),
        controlPort("hp_out", kParameters, kHpOut),
        controlPort("dry_wet", kParameters, kDryWet),
    };
    static_assert(std::size(ports) == kNumParams);
    static const lv2desc::PluginDescription description{
        "Gelmira", "gelmira", "FilterPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)), 0,
        nullptr};
    return description;
}

}  // namespace gelmira
