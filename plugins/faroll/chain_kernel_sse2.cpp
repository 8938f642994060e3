// The chain's wave with one section (left and right) to an SSE2 register: the
// kernel for every x86-64 processor.
#include "dsp/lanes.h"
#include "plugins/faroll/band_chain.h"
#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/chain_wave.h"

namespace faroll {

namespace {

struct Sse2Ops : dsp::F64x2 {
    static V mask(bool on, bool) { return _mm_castsi128_pd(_mm_set1_epi64x(on ? -1 : 0)); }
};

}  // namespace

FAROLL_CHAIN_ENTRY_POINTS(runChainSse2, Sse2Ops)

}  // namespace faroll
