// The chain's wave with two sections (left and right of each) to an AVX2
// register. Built with -mavx2 and run only where dsp::cpuHasAvx2() is true, so
// this file calls nothing but intrinsics and its own unnamed-namespace code:
// no shared inline function may be compiled here for AVX2.
#include <immintrin.h>

#include "plugins/faroll/chain_kernels.h"
#include "plugins/faroll/chain_wave.h"

namespace faroll {

namespace {

using Memory = double[ChainLanes::kSections];

struct Avx2Ops {
    using V = __m256d;
    static constexpr int kWidth = 2;

    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    static V div(V a, V b) { return _mm256_div_pd(a, b); }
    static V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    static V splatValue(double c) { return _mm256_set1_pd(c); }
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
    // Lower lanes: the frame; upper lanes: section 0's last output.
    static V head(__m128d in, V y) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(in), _mm256_castpd256_pd128(y), 1);
    }
    // Lower lanes: the upper section of the vector before; upper lanes: this
    // vector's lower section.
    static V link(V lower, V own) { return _mm256_permute2f128_pd(lower, own, 0x21); }
    static __m128d tail(V v) { return _mm256_extractf128_pd(v, 1); }
    static V mask(bool lo, bool hi) {
        const long long l = lo ? -1 : 0, h = hi ? -1 : 0;
        return _mm256_castsi256_pd(_mm256_setr_epi64x(l, l, h, h));
    }
    static V select(V m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
};

}  // namespace

int runChainAvx2(ChainLanes& lanes, const float* inL, const float* inR, float* outL,
                 float* outR, int frames, DesignPoll poll) {
    return runWave<Avx2Ops>(lanes, inL, inR, outL, outR, frames, poll);
}

int runChainAvx2(ChainLanes& lanes, const double* inL, const double* inR, double* outL,
                 double* outR, int frames, DesignPoll poll) {
    return runWave<Avx2Ops>(lanes, inL, inR, outL, outR, frames, poll);
}

}  // namespace faroll
