// The chain's kernel, written once for any width of double lanes
// (dsp/lanes.h): a vector holds kPairs neighbouring stages, left and right of
// each, so one division serves all its lanes (one stage at 128 bits, two at
// 256, four at 512). Each kernel unit includes this and builds its entry
// points on Step<its lanes>; everything here has internal linkage, so the
// copy built for one instruction set never stands in for another's.
#pragma once

#include <immintrin.h>

#include "dsp/lanes.h"
#include "dsp/stereo_io.h"
#include "plugins/gelmira/chain_kernels.h"
#include "plugins/gelmira/difference_equation.h"
#include "plugins/gelmira/filter_chain.h"

namespace gelmira {
namespace {

using Memory = double (*)[2];  // [stage][left, right]

// The memories as a kernel keeps them inside a segment: each stage's two past
// inputs (and two past outputs) sit in two slots that take turns, so a step
// writes the new input and output over the older ones instead of moving both
// memories on. At step t every running stage reads its newest memories from
// slot t mod 2 and writes slot t + 1 mod 2, which keeps a vector's stages in
// the same slot although they are a sample apart. Between segments the
// memories are in ChainState's own order (x1, y1 newest).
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

// One step of the pipeline with L's vectors. At step t stage k works on
// sample t − k, reading its predecessor's output of the previous step (the
// newest slot, which the step does not write, so the stages may run in any
// order).
template <class L>
struct Step {
    using V = typename L::V;
    static constexpr int kGroup = L::kPairs;  // stages a vector
    static constexpr int kTop = ChainState::kDepth - kGroup;  // the last vector's first stage
    static_assert(ChainState::kDepth % kGroup == 0, "the vectors tile the stages");

    Slots m;

    // Stages lo ... hi; in is stage 0's input (used when lo is 0). Returns
    // stage hi's output.
    __attribute__((always_inline)) __m128d operator()(ChainState& s, int lo, int hi,
                                                      __m128d in) {
        const __m128d top = lo == 0 && hi == ChainState::kDepth - 1 ? full(s, in)
                                                                     : partial(s, lo, hi, in);
        m.now ^= 1;
        return top;
    }

    // Stages k ... k + kGroup − 1 (k a multiple of kGroup), both channels, in
    // differenceEquation's order, lane by lane. x holds each stage's input,
    // py1 its newest output (the caller has them at hand); returns the new
    // outputs. xNew, xOld, yOld: the step's slots.
    template <class W = L>
    __attribute__((always_inline)) static typename W::V group(const ChainState& s, Memory xNew,
                                                              Memory xOld, Memory yOld, int k,
                                                              typename W::V x,
                                                              typename W::V py1) {
        const auto px1 = W::loadAligned(xNew[k]), px2 = W::loadAligned(xOld[k]);
        const auto py2 = W::loadAligned(yOld[k]);
        auto sum = W::mul(W::loadAligned(s.b0[k]), x);
        sum = W::add(sum, W::mul(W::loadAligned(s.b1[k]), px1));
        sum = W::add(sum, W::mul(W::loadAligned(s.b2[k]), px2));
        sum = W::sub(sum, W::mul(W::loadAligned(s.a1[k]), py1));
        sum = W::sub(sum, W::mul(W::loadAligned(s.a2[k]), py2));
        auto y = W::add(W::div(sum, W::loadAligned(s.a0[k])), W::splat(kAntiDenormal64));
        y = W::roundToFloat(y);  // stored as 32-bit
        W::storeAligned(xOld[k], x);
        W::storeAligned(yOld[k], y);
        return y;
    }

    // Every stage: the pipeline's steady state, from the first vector up.
    // Each vector's newest outputs are loaded once, for its own step and then
    // for the input of the one above.
    __attribute__((always_inline)) __m128d full(ChainState& s, __m128d in) const {
        // In locals, so that no store of a memory makes them be read again.
        const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
        const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
        V below = L::loadAligned(yNew[0]);
        group(s, xNew, xOld, yOld, 0, L::shiftIn(in, below), below);
        __m128d out = _mm_setzero_pd();
#pragma GCC unroll 40
        for (int k = kGroup; k <= kTop; k += kGroup) {
            const V own = L::loadAligned(yNew[k]);
            const V y = group(s, xNew, xOld, yOld, k, L::carry(below, own), own);
            if (k == kTop) out = L::topPair(y);
            below = own;
        }
        return out;
    }

    // Filling or draining: whole vectors where the range covers them, single
    // stages (128 bits) elsewhere: above the highest whole vector and below
    // the lowest. Kept out of line so that the steady step is inlined into
    // the segment's loop.
    [[gnu::noinline]] __m128d partial(ChainState& s, int lo, int hi, __m128d in) const {
        using One = dsp::F64x2;
        const Memory xNew = m.x[m.now], xOld = m.x[m.now ^ 1];
        const Memory yNew = m.y[m.now], yOld = m.y[m.now ^ 1];
        __m128d out = _mm_setzero_pd();
        auto single = [&](int k) __attribute__((always_inline)) {
            const __m128d x = k == 0 ? in : One::loadAligned(yNew[k - 1]);
            const __m128d y = group<One>(s, xNew, xOld, yOld, k, x, One::loadAligned(yNew[k]));
            if (k == hi) out = y;
        };
        int k = hi;
        for (; k >= lo && k % kGroup != kGroup - 1; --k) single(k);
        for (; k - (kGroup - 1) >= lo; k -= kGroup) {
            const int first = k - (kGroup - 1);
            const V own = L::loadAligned(yNew[first]);
            const V x = first == 0 ? L::shiftIn(in, own)
                                   : L::carry(L::loadAligned(yNew[first - kGroup]), own);
            const V y = group(s, xNew, xOld, yOld, first, x, own);
            if (k == hi) out = L::topPair(y);
        }
        for (; k >= lo; --k) single(k);
        return out;
    }
};

// Feeds samples until the block ends or poll answers a new set (left in
// arrived, else null), then
// lets the samples in flight leave the last stage, so every sample fed has
// its output written; returns the samples fed (at least 1 when frames > 0).
// The memories go into the slots before and back into ChainState's order
// after.
template <class L, class Sample, class Poll>
int segment(ChainState& s, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
            int frames, Poll poll, const ChainSettings*& arrived) {
    constexpr int last = ChainState::kDepth - 1;
    toggleSlots(s, 0);
    Step<L> step{Slots(s)};
    const __m128d wet = _mm_load_pd(s.mix);
    const __m128d keep = _mm_sub_pd(_mm_set1_pd(1.0), wet);
    // The dry sample is read again from the input as its output is written:
    // outputs before it are written already, so in-place buffers still hold it.
    auto emit = [&](int t, __m128d y) {
        const int i = t - last;
        const __m128d dry = dsp::stereo::loadPairAsFloat(inL + i, inR + i);
        __m128d out = _mm_add_pd(_mm_mul_pd(wet, y), _mm_mul_pd(keep, dry));
        // Output as 32-bit values, in either precision.
        if constexpr (sizeof(Sample) == sizeof(double)) out = dsp::F64x2::roundToFloat(out);
        dsp::stereo::storePair(outL + i, outR + i, out);
    };

    int fed = frames;
    int t = 0;
    arrived = nullptr;
    for (; t < frames; ++t) {
        if (t > 0 && (arrived = poll())) {
            fed = t;
            break;
        }
        const __m128d x = dsp::stereo::loadPairAsFloat(inL + t, inR + t);
        const __m128d y = step(s, 0, t < last ? t : last, x);
        if (t >= last) emit(t, y);
    }
    for (; t < fed + last; ++t) {
        const __m128d y = step(s, t - fed + 1, t < last ? t : last, _mm_setzero_pd());
        if (t >= last) emit(t, y);
    }
    toggleSlots(s, fed);  // every stage has run each sample fed
    return fed;
}

}  // namespace
}  // namespace gelmira

// The entry points of one kernel unit: Segment for both sample types and both
// polls, each running segment<lanes>.
#define GELMIRA_CHAIN_ENTRY_POINTS(name, lanes)                                                    \
    namespace gelmira {                                                                            \
    template <>                                                                                    \
    int name(ChainState& s, const float* inL, const float* inR, float* outL, float* outR,          \
             int frames, ChainPoll poll, const ChainSettings*& arrived) {                          \
        return segment<lanes>(s, inL, inR, outL, outR, frames, poll, arrived);                     \
    }                                                                                              \
    template <>                                                                                    \
    int name(ChainState& s, const double* inL, const double* inR, double* outL, double* outR,      \
             int frames, ChainPoll poll, const ChainSettings*& arrived) {                          \
        return segment<lanes>(s, inL, inR, outL, outR, frames, poll, arrived);                     \
    }                                                                                              \
    template <>                                                                                    \
    int name(ChainState& s, const float* inL, const float* inR, float* outL, float* outR,          \
             int frames, ScriptedPoll poll, const ChainSettings*& arrived) {                       \
        return segment<lanes>(s, inL, inR, outL, outR, frames, poll, arrived);                     \
    }                                                                                              \
    template <>                                                                                    \
    int name(ChainState& s, const double* inL, const double* inR, double* outL, double* outR,      \
             int frames, ScriptedPoll poll, const ChainSettings*& arrived) {                       \
        return segment<lanes>(s, inL, inR, outL, outR, frames, poll, arrived);                     \
    }                                                                                              \
    }
