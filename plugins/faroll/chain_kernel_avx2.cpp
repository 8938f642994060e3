// The chain's wave with two sections (left and right of each) to an AVX2
// register: a wide kernel's own unit (dsp/lanes.h), chosen only where the
// processor runs AVX2.
#include "dsp/lanes.h"
#include "plugins/faroll/band_chain.h"
#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/chain_wave.h"

namespace faroll {

namespace {

struct Avx2Ops : dsp::F64x4 {
    static V mask(bool lo, bool hi) {
        const long long l = lo ? -1 : 0, h = hi ? -1 : 0;
        return _mm256_castsi256_pd(_mm256_setr_epi64x(l, l, h, h));
    }
};

}  // namespace

FAROLL_CHAIN_ENTRY_POINTS(runChainAvx2, Avx2Ops)

}  // namespace faroll
