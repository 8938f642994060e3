// Tarn's LV2 ports: per band its frequency in Hz, its Q as the effect shows
// it, its gain in dB; and the limiter switch. All from the parameter table.
#include "host/lv2/description.h"
#include "plugins/tarn/tarn.h"

namespace tarn {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "low_freq", "mid_freq", "high_freq", "low_q", "mid_q", "high_q", "low_gain", "mid_gain", "high_gain",
        "limiter",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Tarn", "tarn", "EQPlugin", "Joralt", 1000, ports.port, kNumParams, Tarn::kNumPrograms, "Tarn Preset"};
    return description;
}

}  // namespace tarn
