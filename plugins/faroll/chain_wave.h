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

    // Works in place on lanes, whose memories x1, y1 and x2, y2 serve as the
    // two banks; a vector whose first step reads bank 1 has its memories
    // swapped into place first.
    explicit ChainWave(ChainLanes& lanes) : m(lanes) {
        for (int v = 0; v < kVectors; ++v)
            if (firstStep(v) & 1) swapBanks(v);
    }

    // After a run that took fed frames (>= 1): the newest memories back in x1
    // and y1.
    void store(int fed) {
        for (int v = 0; v < kVectors; ++v)
            if ((lastStep(v, fed) + 1) & 1) swapBanks(v);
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
        Pairs x1 = bank(0, newest), y1 = bank(1, newest);
        Pairs x2 = bank(0, newest ^ 1), y2 = bank(1, newest ^ 1);  // overwritten with the newest
        __m128d last = _mm_setzero_pd();
#pragma GCC unroll 18
        for (int v = kVectors - 1; v >= 0; --v) {
            if (Masked && (j < firstStep(v) || j > lastStep(v, fed))) continue;
            const int k = v * Ops::kPairs;
            const V px1 = Ops::load(x1[k]), px2 = Ops::load(x2[k]);
            const V py1 = Ops::load(y1[k]), py2 = Ops::load(y2[k]);
            const V input =
                v == 0 ? Ops::shiftIn(in, py1) : Ops::carry(Ops::load(y1[k - Ops::kPairs]), py1);
            V out;
            if (k >= ChainLanes::kFirstPeak && k < ChainLanes::kFirstHighShelf) {
                // (b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2) / a0 + offset
                V acc = Ops::mul(Ops::load(m.b0[k]), input);
                acc = Ops::add(acc, Ops::mul(Ops::load(m.b1[k]), px1));
                acc = Ops::add(acc, Ops::mul(Ops::load(m.b2[k]), px2));
                acc = Ops::sub(acc, Ops::mul(Ops::load(m.a1[k]), py1));
                acc = Ops::sub(acc, Ops::mul(Ops::load(m.a2[k]), py2));
                out = rounded(Ops::add(Ops::div(acc, Ops::load(m.a0[k])), offset));
            } else {
                // b0 x + (b1 x1 + b2 x2 - a1 y1 - a2 y2 + offset)
                V acc = Ops::mul(Ops::load(m.b1[k]), px1);
                acc = Ops::add(acc, Ops::mul(Ops::load(m.b2[k]), px2));
                acc = Ops::sub(acc, Ops::mul(Ops::load(m.a1[k]), py1));
                acc = Ops::sub(acc, Ops::mul(Ops::load(m.a2[k]), py2));
                acc = Ops::add(acc, offset);
                out = rounded(Ops::add(Ops::mul(Ops::load(m.b0[k]), input), acc));
            }
            if (Masked && Ops::kPairs > 1 &&
                !(active(k, j, fed) && active(k + Ops::kPairs - 1, j, fed))) {
                const V on = Ops::mask(active(k, j, fed), active(k + Ops::kPairs - 1, j, fed));
                // The banks swap roles after the step: an idle section's last
                // values move to the newest bank, its older ones to the other.
                Ops::store(x1[k], Ops::select(on, px1, px2));
                Ops::store(y1[k], Ops::select(on, py1, py2));
                Ops::store(x2[k], Ops::select(on, input, px1));
                Ops::store(y2[k], Ops::select(on, out, py1));
            } else {
                Ops::store(x2[k], input);
                Ops::store(y2[k], out);
            }
            if (v == kVectors - 1) last = Ops::topPair(out);
        }
        newest ^= 1;
        return last;
    }

    static bool active(int k, int j, int fed) { return k <= j && j - k < fed; }

    // Memories [section][channel] of bank b (0: x1 or y1, 1: x2 or y2) of
    // the inputs (which 0) or outputs (1).
    using Pairs = double (*)[2];
    Pairs bank(int which, int b) const {
        return which == 0 ? (b == 0 ? m.x1 : m.x2) : (b == 0 ? m.y1 : m.y2);
    }

    // (Written out: std::swap built here would be a mergeable copy with wide
    // instructions, dsp/lanes.h.)
    void swapBanks(int v) {
        for (int k = v * Ops::kPairs; k < (v + 1) * Ops::kPairs; ++k)
            for (int c = 0; c < 2; ++c) {
                const double x = m.x1[k][c], y = m.y1[k][c];
                m.x1[k][c] = m.x2[k][c], m.y1[k][c] = m.y2[k][c];
                m.x2[k][c] = x, m.y2[k][c] = y;
            }
    }

    // The chain's coefficients and memories, worked on in place. Two banks of
    // inputs and outputs per section: bank `newest` holds the last ones, the
    // other the ones before, which each step overwrites with its own; the
    // roles then swap.
    ChainLanes& m;
    int newest = 0;
};

// One run of a kernel: the chain taken from lanes, run, and its memories put back.
template <class Ops, class Sample, class Poll>
int runWave(ChainLanes& lanes, const Sample* inL, const Sample* inR, Sample* outL,
            Sample* outR, int frames, Poll poll, const BandDesign*& newer) {
    ChainWave<Ops, Sample> wave(lanes);
    const int taken = wave.run(inL, inR, outL, outR, frames, poll, newer);
    wave.store(taken);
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
