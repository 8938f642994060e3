// Tarn's LV2 ports: per band its frequency in Hz, its Q as the effect shows
// it, its gain in dB; and the limiter switch. All from the parameter table,
// under their symbols.
#include <iterator>

#include "host/lv2/description.h"
#include "plugins/tarn/tarn.h"

namespace tarn {

const lv2desc::PluginDescription& lv2Description() {
    using lv2desc::controlPort;
    static const lv2desc::ControlPort ports[] = {
        controlPort("low_freq", kParameters, kLowFrequency),
        controlPort("mid_freq", kParameters, kMidFrequency),
        controlPort("high_freq", kParameters, kHighFrequency),
        controlPort("low_q", kParameters, kLowQ),
        controlPort("mid_q", kParameters, kMidQ),
        controlPort("high_q", kParameters, kHighQ),
        controlPort("low_gain", kParameters, kLowGain),
        controlPort("mid_gain", kParameters, kMidGain),
        controlPort("high_gain", kParameters, kHighGain),
        controlPort("limiter", kParameters, kLimiter),
    };
    static_assert(std::size(ports) == kNumParams);
    static const lv2desc::PluginDescription description{
        "Tarn", "tarn", "EQPlugin", "Joralt", 1000, ports, static_cast<int>(std::size(ports)), Tarn::kNumPrograms,
        "Tarn Preset"};
    return description;
}

}  // namespace tarn
