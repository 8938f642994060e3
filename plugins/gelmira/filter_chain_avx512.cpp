// The chain's 512-bit kernel: four neighbouring stages, both channels, in one
// vector. A wide kernel's own unit (dsp/lanes.h); chosen only where the
// processor runs AVX-512 F, VL and DQ.
#include "plugins/gelmira/chain_step.h"

GELMIRA_CHAIN_ENTRY_POINTS(segmentAvx512, dsp::F64x8)
