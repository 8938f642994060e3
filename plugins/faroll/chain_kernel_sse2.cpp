// The chain's wave with one section (left and right) to an SSE2 register: the
// kernel for every x86-64 processor.
#include <emmintrin.h>

#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/chain_wave.h"

namespace faroll {

namespace {

using Memory = double[ChainLanes::kSections];

struct Sse2Ops {
    using V = __m128d;
    static constexpr int kWidth = 1;

    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V sub(V a, V b) { return _mm_sub_pd(a, b); }
    static V div(V a, V b) { return _mm_div_pd(a, b); }
    static V roundToFloat(V v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    static V splatValue(double c) { return _mm_set1_pd(c); }
    static V splat(const double* c, int k) { return _mm_set1_pd(c[k]); }
    static V gather(const Memory* m, int k) { return _mm_set_pd(m[1][k], m[0][k]); }
    static void scatter(V v, Memory* m, int k) {
        _mm_storel_pd(&m[0][k], v);
        _mm_storeh_pd(&m[1][k], v);
    }
    static V head(__m128d in, V) { return in; }
    static V link(V lower, V) { return lower; }
    static __m128d tail(V v) { return v; }
    static V mask(bool on, bool) { return _mm_castsi128_pd(_mm_set1_epi64x(on ? -1 : 0)); }
    static V select(V m, V a, V b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
};

}  // namespace

int runChainSse2(ChainLanes& lanes, const float* inL, const float* inR, float* outL,
                 float* outR, int frames, DesignPoll poll) {
    return runWave<Sse2Ops>(lanes, inL, inR, outL, outR, frames, poll);
}

int runChainSse2(ChainLanes& lanes, const double* inL, const double* inR, double* outL,
                 double* outR, int frames, DesignPoll poll) {
    return runWave<Sse2Ops>(lanes, inL, inR, outL, outR, frames, poll);
}

}  // namespace faroll
