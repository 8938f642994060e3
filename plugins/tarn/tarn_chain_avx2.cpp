// The AVX2 kernel of Tarn's chain. This file alone is compiled with -mavx2
// (never -mfma); only dsp::cpuHasAvx2() chooses it. The band pairs run as in
// the SSE2 kernel; the limiters release all four gains in one vector of
// doubles. Each lane performs the
// operations of OutputLimiter::limit in the same order, so the bits are the
// same. Everything it shares with the baseline files is inlined into it.
#include <immintrin.h>

#include "plugins/tarn/tarn_wavefront.h"

namespace tarn::wave {

namespace {

struct Avx2Limiter {
    __m256d release;  // A's coefficient in lanes 0 and 1, B's in lanes 2 and 3

    explicit Avx2Limiter(const stereo::LimiterPair& pair)
        : release(_mm256_set_m128d(pair.releaseSecond, pair.releaseFirst)) {}

    __attribute__((always_inline)) __m128 step(__m128 x, __m128& gain) const {
        const __m128 sign = _mm_set1_ps(-0.0f);
        // x − x·x·x·(1/6), the cubic term left out below 1e-10 (see LimiterPair).
        const __m128 audible = _mm_cmpge_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(1e-10f));
        const __m128 c = _mm_and_ps(x, audible);
        x = _mm_sub_ps(x, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(c, c), c), _mm_set1_ps(0.16666667f)));
        __m128 e = _mm_mul_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(OutputLimiter::kTableScale));
        e = _mm_min_ps(e, _mm_set1_ps(OutputLimiter::kMaxIndex));  // a NaN level: the clamp
        const __m128i i = _mm_cvttps_epi32(e);
        const __m128 index = _mm_cvtepi32_ps(i);
        const __m128 r = _mm_sub_ps(e, index);
        const __m128 target = stereo::LimiterPair::target(i, index, r);
        // Release in double precision: gain + (target − gain)·release.
        const __m128 distance = _mm_sub_ps(target, gain);
        const __m128 follow = _mm256_cvtpd_ps(_mm256_add_pd(
            _mm256_cvtps_pd(gain), _mm256_mul_pd(_mm256_cvtps_pd(distance), release)));
        const __m128 attack = _mm_cmplt_ps(target, gain);
        gain = _mm_blendv_ps(follow, target, attack);
        return _mm_mul_ps(x, gain);
    }
    __attribute__((always_inline)) __m128 stepMasked(__m128 x, __m128& gain, __m128 keep) const {
        const __m128 old = gain;
        const __m128 y = step(x, gain);
        gain = _mm_blendv_ps(gain, old, keep);
        return y;
    }
};

}  // namespace

int segmentAvx2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed) {
    return runAny<Avx2Limiter>(limiter, accumulate, band, limiters, io, start, n, changed);
}

}  // namespace tarn::wave
