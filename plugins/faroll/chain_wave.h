// The chain run as a wave, written once for any vector width. Included only by
// the kernel sources, each with its own Ops: the double lanes of its width
// (dsp/lanes.h: V, kPairs sections to a vector, load, store, the arithmetic,
// roundToFloat, splat, select, shiftIn, carry and topPair, with the sections
// as the pairs) and the chain's own member, in an unnamed namespace so that no
// code compiled for one instruction set can stand in for another's:
//
//   mask(lo, hi)          all ones in the lanes of the active sections (the
//                         lowest and highest of the vector)
//
// At step j section k works on frame j - k of the run, taking as input the
// output its predecessor made at step j - 1. The wave fills at the start of a
// run and drains at its end: in those steps a section with no frame to work on
// keeps its memories, so no latency is added and the memories end as the
// reference leaves them. Filling and draining skip the vectors none of whose
// sections has a frame, so a run costs its frames' work and little more,
// however short it is.
#pragma once

#include <emmintrin.h>

#include <climits>

#include "dsp/anti_denormal.h"
#include "dsp/stereo_io.h"
#include "plugins/faroll/chain_kernels.h"

namespace faroll {

template <class Ops, class Sample>
class ChainWave {
public:
    using V = typename Ops::V;
    static constexpr int kSections = ChainLanes::kSections;
    static constexpr int kVectors = kSections / Ops::kPairs;
    static constexpr int kDepth = kSections - 1;  // steps from entering to leaving

    explicit ChainWave(const ChainLanes& lanes) {
        for (int v = 0; v < kVectors; ++v) {
            const int k = v * Ops::kPairs;
            b0[v] = Ops::load(lanes.b0[k]);
            b1[v] = Ops::load(lanes.b1[k]);
            b2[v] = Ops::load(lanes.b2[k]);
            a0[v] = Ops::load(lanes.a0[k]);
            a1[v] = Ops::load(lanes.a1[k]);
            a2[v] = Ops::load(lanes.a2[k]);
            const int b = firstStep(v) & 1;  // the newest bank at the vector's first step
            x[b][v] = Ops::load(lanes.x1[k]);
            x[b ^ 1][v] = Ops::load(lanes.x2[k]);
            y[b][v] = Ops::load(lanes.y1[k]);
            y[b ^ 1][v] = Ops::load(lanes.y2[k]);
        }
    }

    // After a run that took fed frames (>= 1).
    void store(ChainLanes& lanes, int fed) const {
        for (int v = 0; v < kVectors; ++v) {
            const int k = v * Ops::kPairs;
            const int b = (lastStep(v, fed) + 1) & 1;
            Ops::store(lanes.x1[k], x[b][v]);
            Ops::store(lanes.x2[k], x[b ^ 1][v]);
            Ops::store(lanes.y1[k], y[b][v]);
            Ops::store(lanes.y2[k], y[b ^ 1][v]);
        }
    }

    template <class Poll>
    int run(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int frames,
            Poll poll, const BandDesign*& newer) {
        newer = nullptr;
        int j = 0;
        for (; j < frames; ++j) {
            if (j > 0 && (newer = poll())) break;
            const __m128d in = dsp::stereo::loadPairWide(inL + j, inR + j);
            if (j < kDepth)
                step<true>(in, j, kUnbounded);
            else
                emit(outL + j - kDepth, outR + j - kDepth, step<false>(in, j, 0));
        }
        const int fed = j;
        for (; j < fed + kDepth; ++j) {
            const __m128d y = step<true>(_mm_setzero_pd(), j, fed);
            if (j >= kDepth) emit(outL + j - kDepth, outR + j - kDepth, y);
        }
        return fed;
    }

private:
    static constexpr int kUnbounded = INT_MAX / 2;

    static void emit(Sample* l, Sample* r, __m128d v) { dsp::stereo::storePair(l, r, v); }

    // The sum rounded to the sample type, as the reference stores it.
    static V rounded(V v) {
        if constexpr (sizeof(Sample) == sizeof(float))
            return Ops::roundToFloat(v);
        else
            return v;
    }

    // The first and last steps at which vector v has a section with a frame
    // (section k has one at step j when k <= j and j - k < fed): the steps
    // that touch it. Its banks swap at each, so its newest bank at step j of
    // that span is the step's (j mod 2), and it keeps its values between them.
    static constexpr int firstStep(int v) { return v * Ops::kPairs; }
    static int lastStep(int v, int fed) { return v * Ops::kPairs + Ops::kPairs - 1 + fed - 1; }

    // One step of every section. Masked steps (filling or draining) leave the
    // memories of sections with no frame alone: a vector with none is
    // skipped, one with some of its sections idle keeps theirs by selection.
    // Vectors go from the last to the first, so each reads its predecessors'
    // outputs of the previous step before they move. Returns the last
    // section's output.
    template <bool Masked>
    __m128d step(__m128d in, int j, int fed) {
        const V offset = Ops::splat(double(dsp::kAntiDenormal));
        V* x1 = x[newest];
        V* y1 = y[newest];
        V* x2 = x[newest ^ 1];  // overwritten with the newest values
        V* y2 = y[newest ^ 1];
        __m128d last = _mm_setzero_pd();
#pragma GCC unroll 18
        for (int v = kVectors - 1; v >= 0; --v) {
            if (Masked && (j < firstStep(v) || j > lastStep(v, fed))) continue;
            const V input = v == 0 ? Ops::shiftIn(in, y1[0]) : Ops::carry(y1[v - 1], y1[v]);
            V out;
            if (v * Ops::kPairs >= ChainLanes::kFirstPeak &&
                v * Ops::kPairs < ChainLanes::kFirstHighShelf) {
                // (b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2) / a0 + offset
                V acc = Ops::mul(b0[v], input);
                acc = Ops::add(acc, Ops::mul(b1[v], x1[v]));
                acc = Ops::add(acc, Ops::mul(b2[v], x2[v]));
                acc = Ops::sub(acc, Ops::mul(a1[v], y1[v]));
                acc = Ops::sub(acc, Ops::mul(a2[v], y2[v]));
                out = rounded(Ops::add(Ops::div(acc, a0[v]), offset));
            } else {
                // b0 x + (b1 x1 + b2 x2 - a1 y1 - a2 y2 + offset)
                V acc = Ops::mul(b1[v], x1[v]);
                acc = Ops::add(acc, Ops::mul(b2[v], x2[v]));
                acc = Ops::sub(acc, Ops::mul(a1[v], y1[v]));
                acc = Ops::sub(acc, Ops::mul(a2[v], y2[v]));
                acc = Ops::add(acc, offset);
                out = rounded(Ops::add(Ops::mul(b0[v], input), acc));
            }
            const int k = v * Ops::kPairs;
            if (Masked && Ops::kPairs > 1 &&
                !(active(k, j, fed) && active(k + Ops::kPairs - 1, j, fed))) {
                const V on = Ops::mask(active(k, j, fed), active(k + Ops::kPairs - 1, j, fed));
                // The banks swap roles after the step: an idle section's last
                // values move to the newest bank, its older ones to the other.
                const V keptX1 = x1[v], keptY1 = y1[v];
                x1[v] = Ops::select(on, x1[v], x2[v]);
                y1[v] = Ops::select(on, y1[v], y2[v]);
                x2[v] = Ops::select(on, input, keptX1);
                y2[v] = Ops::select(on, out, keptY1);
            } else {
                x2[v] = input;
                y2[v] = out;
            }
            if (v == kVectors - 1) last = Ops::topPair(out);
        }
        newest ^= 1;
        return last;
    }

    static bool active(int k, int j, int fed) { return k <= j && j - k < fed; }

    V b0[kVectors], b1[kVectors], b2[kVectors], a0[kVectors], a1[kVectors], a2[kVectors];
    // Two banks of inputs and outputs per section: x[newest] and y[newest]
    // hold the last ones, the other bank the ones before, which each step
    // overwrites with its own; the roles then swap.
    V x[2][kVectors], y[2][kVectors];
    int newest = 0;
};

// One run of a kernel: the chain taken from lanes, run, and its memories put back.
template <class Ops, class Sample, class Poll>
int runWave(ChainLanes& lanes, const Sample* inL, const Sample* inR, Sample* outL,
            Sample* outR, int frames, Poll poll, const BandDesign*& newer) {
    ChainWave<Ops, Sample> wave(lanes);
    const int taken = wave.run(inL, inR, outL, outR, frames, poll, newer);
    wave.store(lanes, taken);
    return taken;
}

}  // namespace faroll

// The entry points of one kernel unit (name: runChainSse2 or runChainAvx2)
// for both sample types and both polls, each running runWave<ops>.
#define FAROLL_CHAIN_ENTRY_POINT(name, ops, Sample, Poll)                                     \
    template <>                                                                              \
    int name(ChainLanes& lanes, const Sample* inL, const Sample* inR, Sample* outL,          \
             Sample* outR, int frames, Poll poll, const BandDesign*& newer) {                \
        return runWave<ops>(lanes, inL, inR, outL, outR, frames, poll, newer);               \
    }
#define FAROLL_CHAIN_ENTRY_POINTS(name, ops)                                                  \
    FAROLL_CHAIN_ENTRY_POINT(name, ops, float, DesignPoll)                                   \
    FAROLL_CHAIN_ENTRY_POINT(name, ops, double, DesignPoll)                                  \
    FAROLL_CHAIN_ENTRY_POINT(name, ops, float, ScriptedPoll)                                 \
    FAROLL_CHAIN_ENTRY_POINT(name, ops, double, ScriptedPoll)
