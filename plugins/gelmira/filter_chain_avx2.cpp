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

using Memory = double (*)[2];  // [stage][left, right]

// The memories as this kernel keeps them inside a segment: each stage's two
// past inputs (and two past outputs) sit in two slots that take turns, so a
// step writes the new input and output over the older ones instead of moving
// both memories on. At step t every running stage reads its newest memories
// from slot t mod 2 and writes slot t + 1 mod 2, which keeps a pair's two
// stages in the same slot although they are a sample apart. Between segments
// the memories are in ChainState's own order (x1, y1 newest).
struct Slots {
    Memory x[2], y[2];
    int now = 0;  // the slot holding the newest memories (t mod 2)

    explicit Slots(ChainState& s) : x{s.x1, s.x2}, y{s.y1, s.y2} {}
};

inline void swapMemories(ChainState& s, int k) {
    const __m128d x1 = _mm_load_pd(s.x1[k]), y1 = _mm_load_pd(s.y1[k]);
    _mm_store_pd(s.x1[k], _mm_load_pd(s.x2[k]));
    _mm_store_pd(s.y1[k], _mm_load_pd(s.y2[k]));
    _mm_store_pd(s.x2[k], x1);
    _mm_store_pd(s.y2[k], y1);
}

// Between ChainState's order and the slots when every stage has run n steps
// of the segment: stage k's newest memories are in slot (k + n) mod 2. The
// same swap goes either way.
inline void toggleSlots(ChainState& s, int n) {
    for (int k = (n & 1) ^ 1; k < ChainState::kDepth; k += 2) swapMemories(s, k);
}

// One stage (k) for both channels, in differenceEquation's order; returns
// its output.
inline __m128d stageStep(const ChainState& s, const Slots& m, int k, __m128d x) {
    const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
    const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
    const __m128d px1 = _mm_load_pd(xNew[k]), px2 = _mm_load_pd(xOld[k]);
    const __m128d py1 = _mm_load_pd(yNew[k]), py2 = _mm_load_pd(yOld[k]);
    __m128d sum = _mm_mul_pd(_mm_load_pd(s.b0[k]), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b1[k]), px1));
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(s.b2[k]), px2));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a1[k]), py1));
    sum = _mm_sub_pd(sum, _mm_mul_pd(_mm_load_pd(s.a2[k]), py2));
    __m128d y = _mm_add_pd(_mm_div_pd(sum, _mm_load_pd(s.a0[k])), _mm_set1_pd(kAntiDenormal64));
    y = _mm_cvtps_pd(_mm_cvtpd_ps(y));  // stored as 32-bit
    _mm_store_pd(xOld[k], x);
    _mm_store_pd(yOld[k], y);
    return y;
}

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

template <class Sample>
int segment(ChainState& s, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
            int frames, NewerCheck check) {
    toggleSlots(s, 0);
    Step step{Slots(s)};
    const int fed = runSegment(s, inL, inR, outL, outR, frames, check, step);
    toggleSlots(s, fed);  // every stage has run each sample fed
    return fed;
}

}  // namespace

int segmentAvx2(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
                int frames, NewerCheck check) {
    return segment(state, inL, inR, outL, outR, frames, check);
}

int segmentAvx2(ChainState& state, const double* inL, const double* inR, double* outL,
                double* outR, int frames, NewerCheck check) {
    return segment(state, inL, inR, outL, outR, frames, check);
}

}  // namespace gelmira
