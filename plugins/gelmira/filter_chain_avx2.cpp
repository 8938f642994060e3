// The chain's 256-bit kernel: two neighbouring stages, both channels, in one
// vector, so one division serves four lanes. Built with -mavx2 (never
// -mfma: every product and sum is rounded on its own, as in
// differenceEquation); called only where the processor runs AVX2. Every
// helper here has internal linkage, so no copy built for AVX2 can stand in
// for code the rest of the plug-in runs.
#include <immintrin.h>

#include "plugins/gelmira/chain_kernels.h"
#include "plugins/gelmira/chain_segment.h"
#include "plugins/gelmira/difference_equation.h"

namespace gelmira {

namespace {

// One stage (k) for both channels, in differenceEquation's order.
inline void stageStep(ChainState& s, int k, __m128d x) {
    const __m128d px1 = _mm_load_pd(s.x1[k]), px2 = _mm_load_pd(s.x2[k]);
    const __m128d py1 = _mm_load_pd(s.y1[k]), py2 = _mm_load_pd(s.y2[k]);
    __m128d sum = _mm_mul_pd(_mm_load_pd(s.b0[k]), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b1[k]), px1));
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b2[k]), px2));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a1[k]), py1));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a2[k]), py2));
    __m128d y = _mm_add_pd(_mm_div_pd(sum, _mm_load_pd(s.a0[k])), _mm_set1_pd(kAntiDenormal64));
    y = _mm_cvtps_pd(_mm_cvtpd_ps(y));  // stored as 32-bit
    _mm_store_pd(s.x2[k], px1);
    _mm_store_pd(s.x1[k], x);
    _mm_store_pd(s.y2[k], py1);
    _mm_store_pd(s.y1[k], y);
}

// Stages k and k + 1 (k even) for both channels: lanes are k left, k right,
// k + 1 left, k + 1 right. x holds each stage's input in those lanes.
inline void pairStep(ChainState& s, int k, __m256d x) {
    const __m256d px1 = _mm256_load_pd(s.x1[k]), px2 = _mm256_load_pd(s.x2[k]);
    const __m256d py1 = _mm256_load_pd(s.y1[k]), py2 = _mm256_load_pd(s.y2[k]);
    __m256d sum = _mm256_mul_pd(_mm256_load_pd(s.b0[k]), x);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.b1[k]), px1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.b2[k]), px2));
    sum = _mm256_sub_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.a1[k]), py1));
    sum = _mm256_sub_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.a2[k]), py2));
    __m256d y = _mm256_add_pd(_mm256_div_pd(sum, _mm256_load_pd(s.a0[k])),
                              _mm256_set1_pd(kAntiDenormal64));
    y = _mm256_cvtps_pd(_mm256_cvtpd_ps(y));  // stored as 32-bit
    _mm256_store_pd(s.x2[k], px1);
    _mm256_store_pd(s.x1[k], x);
    _mm256_store_pd(s.y2[k], py1);
    _mm256_store_pd(s.y1[k], y);
}

// One step of the pipeline: stages lo ... hi, from the last to the first, so
// that each reads its predecessor's output of the previous step. in is stage
// 0's input (used when lo is 0). Pairs start at even stages; a range that
// starts or ends inside a pair runs that stage alone.
inline void step(ChainState& s, int lo, int hi, __m128d in) {
    int k = hi;
    if (k >= lo && (k & 1) == 0) {
        stageStep(s, k, k == 0 ? in : _mm_load_pd(s.y1[k - 1]));
        --k;
    }
    for (; k - 1 >= lo; k -= 2) {
        const int first = k - 1;
        // Stage first takes stage first − 1's output (the upper half of the
        // pair below), stage k takes stage first's.
        const __m256d own = _mm256_load_pd(s.y1[first]);
        const __m256d x = first == 0
                              ? _mm256_insertf128_pd(_mm256_castpd128_pd256(in), _mm_load_pd(s.y1[0]), 1)
                              : _mm256_permute2f128_pd(_mm256_load_pd(s.y1[first - 2]), own, 0x21);
        pairStep(s, first, x);
    }
    if (k >= lo) stageStep(s, k, _mm_load_pd(s.y1[k - 1]));  // k is odd here
}

}  // namespace

int segmentAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check) {
    return runSegment(state, inL, inR, outL, outR, frames, check, step);
}

int segmentAvx2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check) {
    return runSegment(state, inL, inR, outL, outR, frames, check, step);
}

}  // namespace gelmira
