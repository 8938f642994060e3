// The LV2 descriptions of the six plug-ins, from their <ns>_lv2_table libraries.
#pragma once

#include "host/lv2/description.h"

namespace tarn { const lv2desc::PluginDescription& lv2Description(); }
namespace vesk { const lv2desc::PluginDescription& lv2Description(); }
namespace faroll { const lv2desc::PluginDescription& lv2Description(); }
namespace gelmira { const lv2desc::PluginDescription& lv2Description(); }
namespace hoverin { const lv2desc::PluginDescription& lv2Description(); }
namespace ilvane { const lv2desc::PluginDescription& lv2Description(); }
