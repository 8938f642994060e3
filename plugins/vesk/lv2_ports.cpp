// Vesk's LV2 ports: the input gain, the eighteen bands and the output gain,
// in dB. All from the parameter table.
#include "host/lv2/description.h"
#include "plugins/vesk/vesk_core.h"

namespace vesk {

const lv2desc::PluginDescription& lv2Description() {
    // Port i is parameter i; its symbol never changes once released.
    static const char* const kSymbols[] = {
        "input",     "band_20",   "band_31",   "band_63",   "band_90",    "band_125",   "band_160",
        "band_200",  "band_250",  "band_375",  "band_500",  "band_750",   "band_1000",  "band_1500",
        "band_2000", "band_3000", "band_4000", "band_8000", "band_16000", "output",
    };
    static const lv2desc::ControlPorts<kNumParams> ports(kSymbols, kParameters);
    static const lv2desc::PluginDescription description{
        "Vesk", "vesk", "EQPlugin", "Kesp VST", 1000, ports.port, kNumParams, VeskCore::kNumPrograms,
        "Vesk Preset"};
    return description;
}

}  // namespace vesk
