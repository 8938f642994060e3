// The chain's 256-bit kernel: two neighbouring stages, both channels, in one
// vector. A wide kernel's own unit (dsp/lanes.h); chosen only where the
// processor runs AVX2.
#include "plugins/gelmira/chain_step.h"

GELMIRA_CHAIN_ENTRY_POINTS(segmentAvx2, dsp::F64x4)
