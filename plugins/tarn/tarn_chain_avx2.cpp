// The AVX2 kernel of Tarn's chain: a wide kernel's own unit (dsp/lanes.h),
// chosen only where the processor runs AVX2. The band pairs run as in the
// SSE2 kernel; the limiters' step is the pair step with the release of all
// four gains in one vector of doubles, each lane as OutputLimiter::limit
// computes it, so the bits are the same.
#include <immintrin.h>

#include "plugins/tarn/tarn_wavefront.h"

namespace tarn::wave {

namespace {

struct WideRelease {
    __m256d release;  // A's coefficient in lanes 0 and 1, B's in lanes 2 and 3

    explicit WideRelease(const stereo::LimiterPair& pair)
        : release(_mm256_set_m128d(pair.releaseSecond, pair.releaseFirst)) {}

    __attribute__((always_inline)) __m128 operator()(__m128 gain, __m128 distance) const {
        return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(gain),
                                             _mm256_mul_pd(_mm256_cvtps_pd(distance), release)));
    }
};

}  // namespace

int segmentAvx2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed) {
    return runAny<stereo::LimiterStep<WideRelease>>(limiter, accumulate, band, limiters, io,
                                                    start, n, changed);
}

}  // namespace tarn::wave
