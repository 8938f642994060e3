// The chain's 512-bit kernel: four neighbouring stages, both channels, in one
// vector, so one division serves eight lanes. Built with -mavx512f
// -mavx512vl -mavx512dq (never -mfma: every product and sum is rounded on its
// own, as in differenceEquation); called only where the processor runs
// AVX-512. Every helper here has internal linkage, so no copy built for
// AVX-512 can stand in for code the rest of the plug-in runs.
#include <immintrin.h>

#include "plugins/gelmira/chain_kernels.h"
#include "plugins/gelmira/chain_slots.h"

namespace gelmira {

namespace {

static_assert(ChainState::kDepth % 4 == 0, "the 512-bit kernel runs the stages in fours");

// Stages k ... k + 3 (k a multiple of 4) for both channels: lanes are k left,
// k right, k + 1 left, ... k + 3 right. x holds each stage's input in those
// lanes, py1 their newest outputs (the caller has them at hand); returns
// their output. xNew, xOld, yOld: the step's slots.
inline __m512d quadStep(const ChainState& s, Memory xNew, Memory xOld, Memory yOld, int k,
                        __m512d x, __m512d py1) {
    const __m512d px1 = _mm512_load_pd(xNew[k]), px2 = _mm512_load_pd(xOld[k]);
    const __m512d py2 = _mm512_load_pd(yOld[k]);
    __m512d sum = _mm512_mul_pd(_mm512_load_pd(s.b0[k]), x);
    sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_load_pd(s.b1[k]), px1));
    sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_load_pd(s.b2[k]), px2));
    sum = _mm512_sub_pd(sum, _mm512_mul_pd(_mm512_load_pd(s.a1[k]), py1));
    sum = _mm512_sub_pd(sum, _mm512_mul_pd(_mm512_load_pd(s.a2[k]), py2));
    __m512d y = _mm512_add_pd(_mm512_div_pd(sum, _mm512_load_pd(s.a0[k])),
                              _mm512_set1_pd(kAntiDenormal64));
    y = _mm512_cvtps_pd(_mm512_cvtpd_ps(y));  // stored as 32-bit
    _mm512_store_pd(xOld[k], x);
    _mm512_store_pd(yOld[k], y);
    return y;
}

// Stage first's input is stage first − 1's output (the top stage of below,
// the four under it); stages first + 1 ... first + 3 take the outputs of the
// three under them in own.
inline __m512d quadInput(__m512d below, __m512d own) {
    return _mm512_castsi512_pd(
        _mm512_alignr_epi64(_mm512_castpd_si512(own), _mm512_castpd_si512(below), 6));
}
inline __m512d firstQuadInput(__m128d in, __m512d own) {
    return quadInput(_mm512_broadcast_f64x2(in), own);
}
inline __m128d topStage(__m512d y) { return _mm512_extractf64x2_pd(y, 3); }

// One step of the pipeline: stages lo ... hi, each reading its predecessor's
// output of the previous step (the newest slot, which the step does not
// write, so the stages may run in any order). in is stage 0's input (used
// when lo is 0). Fours start at multiples of 4; stages of a range that
// covers only part of a four run alone. Returns stage hi's output.
struct Step {
    Slots m;

    __m128d operator()(ChainState& s, int lo, int hi, __m128d in) {
        const __m128d top = lo == 0 && hi == ChainState::kDepth - 1 ? full(s, in)
                                                                     : partial(s, lo, hi, in);
        m.now ^= 1;
        return top;
    }

    // Every stage: the pipeline's steady state, from the first four up. Each
    // four's newest outputs are loaded once, for its own step and then for
    // the four above's input.
    __m128d full(ChainState& s, __m128d in) const {
        const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
        const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
        constexpr int top = ChainState::kDepth - 4;
        __m512d below = _mm512_load_pd(yNew[0]);
        quadStep(s, xNew, xOld, yOld, 0, firstQuadInput(in, below), below);
        __m128d out = _mm_setzero_pd();
#pragma GCC unroll 10
        for (int k = 4; k <= top; k += 4) {
            const __m512d own = _mm512_load_pd(yNew[k]);
            const __m512d y = quadStep(s, xNew, xOld, yOld, k, quadInput(below, own), own);
            if (k == top) out = topStage(y);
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
        while (k >= lo) {
            const int first = k - 3;
            if ((k & 3) == 3 && first >= lo) {
                const __m512d own = _mm512_load_pd(yNew[first]);
                const __m512d x = first == 0 ? firstQuadInput(in, own)
                                             : quadInput(_mm512_load_pd(yNew[first - 4]), own);
                const __m512d y = quadStep(s, xNew, xOld, yOld, first, x, own);
                if (k == hi) out = topStage(y);
                k -= 4;
            } else {
                const __m128d y = stageStep(s, m, k, k == 0 ? in : _mm_load_pd(yNew[k - 1]));
                if (k == hi) out = y;
                --k;
            }
        }
        return out;
    }
};

}  // namespace

int segmentAvx512(ChainState& state, const float* inL, const float* inR, float* outL,
                  float* outR, int frames, NewerCheck check) {
    return slottedSegment<Step>(state, inL, inR, outL, outR, frames, check);
}

int segmentAvx512(ChainState& state, const double* inL, const double* inR, double* outL,
                  double* outR, int frames, NewerCheck check) {
    return slottedSegment<Step>(state, inL, inR, outL, outR, frames, check);
}

}  // namespace gelmira
