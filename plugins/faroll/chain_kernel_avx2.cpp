// The chain's wave with two sections (left and right of each) to an AVX2
// register: a wide kernel's own unit (dsp/lanes.h), chosen only where the
// processor runs AVX2.
#include "dsp/lanes.h"
#include "plugins/faroll/band_chain.h"
#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/chain_wave.h"

namespace faroll {

namespace {

using Memory = double[ChainLanes::kSections];

struct Avx2Ops : dsp::F64x4 {
    using F64x4::splat;
    static V splat(const double* c, int k) { return _mm256_setr_pd(c[k], c[k], c[k + 1], c[k + 1]); }
    static V gather(const Memory* m, int k) {
        return _mm256_setr_pd(m[0][k], m[1][k], m[0][k + 1], m[1][k + 1]);
    }
    static void scatter(V v, Memory* m, int k) {
        const __m128d lo = _mm256_castpd256_pd128(v), hi = _mm256_extractf128_pd(v, 1);
        _mm_storel_pd(&m[0][k], lo);
        _mm_storeh_pd(&m[1][k], lo);
        _mm_storel_pd(&m[0][k + 1], hi);
        _mm_storeh_pd(&m[1][k + 1], hi);
    }
    static V mask(bool lo, bool hi) {
        const long long l = lo ? -1 : 0, h = hi ? -1 : 0;
        return _mm256_castsi256_pd(_mm256_setr_epi64x(l, l, h, h));
    }
};

}  // namespace

FAROLL_CHAIN_ENTRY_POINTS(runChainAvx2, Avx2Ops)

}  // namespace faroll
