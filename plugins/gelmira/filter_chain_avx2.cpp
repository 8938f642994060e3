// The chain's 256-bit kernel: two neighbouring stages, both channels, in one
// vector, so one division serves four lanes. Built with -mavx2 (never
// -mfma: every product and sum is rounded on its own, as in
// differenceEquation); called only where the processor runs AVX2. Every
// helper here has internal linkage, so no copy built for AVX2 can stand in
// for code the rest of the plug-in runs.
#include <immintrin.h>

#include "plugins/gelmira/chain_kernels.h"
#include "plugins/gelmira/chain_slots.h"

namespace gelmira {

namespace {

// Stages k and k + 1 (k even) for both channels: lanes are k left, k right,
// k + 1 left, k + 1 right. x holds each stage's input in those lanes, py1
// their newest outputs (the caller has them at hand); returns their output.
// xNew, xOld, yOld: the step's slots.
inline __m256d pairStep(const ChainState& s, Memory xNew, Memory xOld, Memory yOld, int k,
                        __m256d x, __m256d py1) {
    const __m256d px1 = _mm256_load_pd(xNew[k]), px2 = _mm256_load_pd(xOld[k]);
    const __m256d py2 = _mm256_load_pd(yOld[k]);
    __m256d sum = _mm256_mul_pd(_mm256_load_pd(s.b0[k]), x);
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.b1[k]), px1));
    sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.b2[k]), px2));
    sum = _mm256_sub_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.a1[k]), py1));
    sum = _mm256_sub_pd(sum, _mm256_mul_pd(_mm256_load_pd(s.a2[k]), py2));
    __m256d y = _mm256_add_pd(_mm256_div_pd(sum, _mm256_load_pd(s.a0[k])),
                              _mm256_set1_pd(kAntiDenormal64));
    y = _mm256_cvtps_pd(_mm256_cvtpd_ps(y));  // stored as 32-bit
    _mm256_store_pd(xOld[k], x);
    _mm256_store_pd(yOld[k], y);
    return y;
}

// Stage first's input is stage first − 1's output (the upper half of below,
// the pair under it), stage first + 1's is stage first's (the lower half of
// own).
inline __m256d pairInput(__m256d below, __m256d own) {
    return _mm256_permute2f128_pd(below, own, 0x21);
}
inline __m256d firstPairInput(__m128d in, __m256d own) {
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(in), _mm256_castpd256_pd128(own), 1);
}

// One step of the pipeline: stages lo ... hi, each reading its predecessor's
// output of the previous step (the newest slot, which the step does not
// write, so the stages may run in any order). in is stage 0's input (used
// when lo is 0). Pairs start at even stages; a range that starts or ends
// inside a pair runs that stage alone. Returns stage hi's output.
struct Step {
    Slots m;

    __m128d operator()(ChainState& s, int lo, int hi, __m128d in) {
        const __m128d top = lo == 0 && hi == ChainState::kDepth - 1 ? full(s, in)
                                                                     : partial(s, lo, hi, in);
        m.now ^= 1;
        return top;
    }

    // Every stage: the pipeline's steady state, from the first pair up. Each
    // pair's newest outputs are loaded once, for its own step and then for
    // the pair above's input.
    __m128d full(ChainState& s, __m128d in) const {
        // In locals, so that no store of a memory makes them be read again.
        const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
        const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
        constexpr int top = ChainState::kDepth - 2;
        __m256d below = _mm256_load_pd(yNew[0]);
        pairStep(s, xNew, xOld, yOld, 0, firstPairInput(in, below), below);
        __m128d out = _mm_setzero_pd();
#pragma GCC unroll 20
        for (int k = 2; k <= top; k += 2) {
            const __m256d own = _mm256_load_pd(yNew[k]);
            const __m256d y = pairStep(s, xNew, xOld, yOld, k, pairInput(below, own), own);
            if (k == top) out = _mm256_extractf128_pd(y, 1);
            below = own;
        }
        return out;
    }

    // Filling or draining: kept out of line so that the steady step is
    // inlined into the segment's loop.
    [[gnu::noinline]] __m128d partial(ChainState& s, int lo, int hi, __m128d in) const {
        const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
        const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
        __m128d out = _mm_setzero_pd();
        int k = hi;
        if (k >= lo && (k & 1) == 0) {
            out = stageStep(s, m, k, k == 0 ? in : _mm_load_pd(yNew[k - 1]));
            --k;
        }
        for (; k - 1 >= lo; k -= 2) {
            const int first = k - 1;
            const __m256d own = _mm256_load_pd(yNew[first]);
            const __m256d x = first == 0 ? firstPairInput(in, own)
                                         : pairInput(_mm256_load_pd(yNew[first - 2]), own);
            const __m256d y = pairStep(s, xNew, xOld, yOld, first, x, own);
            if (k == hi) out = _mm256_extractf128_pd(y, 1);
        }
        if (k >= lo) {  // k is odd here
            const __m128d y = stageStep(s, m, k, _mm_load_pd(yNew[k - 1]));
            if (k == hi) out = y;
        }
        return out;
    }
};

}  // namespace

int segmentAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check) {
    return slottedSegment<Step>(state, inL, inR, outL, outR, frames, check);
}

int segmentAvx2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check) {
    return slottedSegment<Step>(state, inL, inR, outL, outR, frames, check);
}

}  // namespace gelmira
