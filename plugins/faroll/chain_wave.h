// The chain run as a wave, written once for any vector width. Included only by
// the kernel sources, each with its own Ops (an unnamed-namespace type, so no
// code compiled for one instruction set can stand in for another's):
//
//   V                     a vector of doubles: left and right of kWidth sections
//   kWidth                sections per vector (1 or 2)
//   mul, add, sub, div    lane-wise IEEE operations
//   roundToFloat(v)       each lane rounded to a 32-bit float and widened back
//   splatValue(c)         c in every lane
//   splat(c, k)           coefficient c of sections k .. k + kWidth - 1, in both channels
//   gather(m, k)          memory m ([channel][section]) of those sections
//   scatter(v, m, k)      the reverse
//   head(in, y)           the input of vector 0: the frame pair in, then (for
//                         a second section) the lower section's output in y
//   link(lower, own)      the input of a later vector: the outputs of the
//                         sections just before its own
//   tail(v)               the last section's output pair
//   mask(lo, hi)          all ones in the lanes of the active sections
//   select(m, a, b)       a where m is set, else b
//
// At step j section k works on frame j - k of the run, taking as input the
// output its predecessor made at step j - 1. The wave fills at the start of a
// run and drains at its end: in those steps a section with no frame to work on
// keeps its memories, so no latency is added and the memories end as the
// reference leaves them.
#pragma once

#include <emmintrin.h>

#include <climits>

#include "dsp/anti_denormal.h"
#include "plugins/faroll/chain_kernels.h"

namespace faroll {

template <class Ops, class Sample>
class ChainWave {
public:
    using V = typename Ops::V;
    static constexpr int kSections = ChainLanes::kSections;
    static constexpr int kVectors = kSections / Ops::kWidth;
    static constexpr int kDepth = kSections - 1;  // steps from entering to leaving

    explicit ChainWave(const ChainLanes& lanes) {
        for (int v = 0; v < kVectors; ++v) {
            const int k = v * Ops::kWidth;
            b0[v] = Ops::splat(lanes.b0, k);
            b1[v] = Ops::splat(lanes.b1, k);
            b2[v] = Ops::splat(lanes.b2, k);
            a0[v] = Ops::splat(lanes.a0, k);
            a1[v] = Ops::splat(lanes.a1, k);
            a2[v] = Ops::splat(lanes.a2, k);
            x[0][v] = Ops::gather(lanes.x1, k);
            x[1][v] = Ops::gather(lanes.x2, k);
            y[0][v] = Ops::gather(lanes.y1, k);
            y[1][v] = Ops::gather(lanes.y2, k);
        }
    }

    void store(ChainLanes& lanes) const {
        for (int v = 0; v < kVectors; ++v) {
            const int k = v * Ops::kWidth;
            Ops::scatter(x[newest][v], lanes.x1, k);
            Ops::scatter(x[newest ^ 1][v], lanes.x2, k);
            Ops::scatter(y[newest][v], lanes.y1, k);
            Ops::scatter(y[newest ^ 1][v], lanes.y2, k);
        }
    }

    int run(const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int frames,
            DesignPoll poll) {
        int j = 0;
        for (; j < frames; ++j) {
            if (j > 0 && poll.newer(poll.context)) break;
            const __m128d in = load(inL + j, inR + j);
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

    static __m128d load(const Sample* l, const Sample* r) {
        if constexpr (sizeof(Sample) == sizeof(float))
            return _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(l), _mm_load_ss(r)));
        else
            return _mm_loadh_pd(_mm_load_sd(l), r);
    }

    static void emit(Sample* l, Sample* r, __m128d v) {
        *l = static_cast<Sample>(_mm_cvtsd_f64(v));
        *r = static_cast<Sample>(_mm_cvtsd_f64(_mm_unpackhi_pd(v, v)));
    }

    // The sum rounded to the sample type, as the reference stores it.
    static V rounded(V v) {
        if constexpr (sizeof(Sample) == sizeof(float))
            return Ops::roundToFloat(v);
        else
            return v;
    }

    // One step of every section. Masked steps (filling or draining) leave the
    // memories of sections with no frame alone: section k has one when
    // k <= j and j - k < fed. Vectors go from the last to the first, so each
    // reads its predecessors' outputs of the previous step before they move.
    // Returns the last section's output.
    template <bool Masked>
    __m128d step(__m128d in, int j, int fed) {
        const V offset = Ops::splatValue(double(dsp::kAntiDenormal));
        V* x1 = x[newest];
        V* y1 = y[newest];
        V* x2 = x[newest ^ 1];  // overwritten with the newest values
        V* y2 = y[newest ^ 1];
        __m128d last = _mm_setzero_pd();
#pragma GCC unroll 18
        for (int v = kVectors - 1; v >= 0; --v) {
            const V input = v == 0 ? Ops::head(in, y1[0]) : Ops::link(y1[v - 1], y1[v]);
            V out;
            if (v * Ops::kWidth >= ChainLanes::kFirstPeak &&
                v * Ops::kWidth < ChainLanes::kFirstHighShelf) {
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
            if constexpr (Masked) {
                const int k = v * Ops::kWidth;
                const V on = Ops::mask(active(k, j, fed), active(k + Ops::kWidth - 1, j, fed));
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
            if (v == kVectors - 1) last = Ops::tail(out);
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
template <class Ops, class Sample>
int runWave(ChainLanes& lanes, const Sample* inL, const Sample* inR, Sample* outL,
            Sample* outR, int frames, DesignPoll poll) {
    ChainWave<Ops, Sample> wave(lanes);
    const int taken = wave.run(inL, inR, outL, outR, frames, poll);
    wave.store(lanes);
    return taken;
}

}  // namespace faroll
