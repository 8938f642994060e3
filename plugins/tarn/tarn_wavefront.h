// Tarn's chain as a wavefront, written once for any limiter step: the SSE2
// one (stereo::Sse2Limiter) and the AVX2 one. Include it only in the
// translation unit that builds the segments for one of them.
#pragma once

#include <utility>

#include "dsp/stereo_io.h"
#include "plugins/tarn/stereo_kernels.h"
#include "plugins/tarn/tarn_segments.h"

namespace tarn::wave {

// The chain as a wavefront. With K stage pairs (3 sections, and the limiters
// when on), pair j holds stage j for sample t − j in its low lanes and stage
// j + K for sample t − j − D in its high lanes at time t, D = K + kGap − 1:
// what the last pair's low lanes give (the end of the first pass) waits kGap
// steps before the second pass takes it. So the work of one time step is
// independent, and the long path through every stage of the first pass (the
// limiter's above all) has kGap steps to finish instead of one. Every sample
// still passes the stages in order with one design, so the result is that of
// running the chain a sample at a time.
//
// The running state stays in registers: what each pair handed on (a band's
// y1) and the limiters' gains, which the next step waits for. The rest of the
// pairs (coefficients, older history) is read from memory each step.
// Changed is asked before each sample but a segment's first, as Watch is
// (tests script its answers).
template <class Limiter, bool limiter, bool accumulate, class Changed = Watch>
struct Wavefront {
    static constexpr int kPairs = limiter ? 4 : 3;
    static constexpr int kGap = limiter ? 3 : 2;
    static constexpr int kSpan = kPairs + kGap - 1;         // D: low lanes to high lanes
    static constexpr int kDepth = kPairs - 1 + kSpan;       // steps from a sample's entry to its exit

    stereo::SectionPair* band;  // the three band pairs
    const Limiter* limiters;
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
    __m128 pair[kPairs];     // what each pair handed on at the last step
    __m128 gain;             // the limiters' gains
    __m128 waiting[kGap];    // the last pair's hand-overs, newest first

    template <class F>
    __attribute__((always_inline)) static void downwards(F f) {
        [&]<int... k>(std::integer_sequence<int, k...>) __attribute__((always_inline)) {
            (f(std::integral_constant<int, kPairs - 1 - k>()), ...);
        }(std::make_integer_sequence<int, kPairs>());
    }
    __attribute__((always_inline)) __m128 input(int j) const {
        return dsp::stereo::loadPair(inL + j, inR + j);
    }
    // The high lanes (the end of the second pass) to the outputs.
    __attribute__((always_inline)) void output(int j, __m128 x) {
        const __m128 last = dsp::F32x4::pair<1>(x);
        if (accumulate) dsp::stereo::addPair(outL + j, outR + j, last);
        else dsp::stereo::storePair(outL + j, outR + j, last);
    }
    // The first pair's input: a new sample low, the end of the first pass high.
    __attribute__((always_inline)) __m128 entry(__m128 sample) {
        // waiting[g]: what the last pair gave g + 1 steps ago.
        [&]<int... g>(std::integer_sequence<int, g...>) __attribute__((always_inline)) {
            ((waiting[kGap - 1 - g] = waiting[kGap - 2 - g]), ...);
        }(std::make_integer_sequence<int, kGap - 1>());
        waiting[0] = pair[kPairs - 1];
        return _mm_movelh_ps(sample, waiting[kGap - 1]);
    }
    // Pair j's step, its low and high lanes busy or not as known when the
    // code is built: both, one half (the other's history stays) or none.
    template <int j, bool low, bool high>
    __attribute__((always_inline)) void stage(__m128 first) {
        if constexpr (low || high) {
            const __m128 x = j > 0 ? pair[j > 0 ? j - 1 : 0] : first;
            if constexpr (low && high) {
                if constexpr (limiter && j == 3) pair[j] = limiters->step(x, gain);
                else band[j].step(x, pair[j]);
            } else {
                const __m128 keep = _mm_castsi128_ps(low ? _mm_setr_epi32(0, 0, -1, -1)
                                                         : _mm_setr_epi32(-1, -1, 0, 0));
                if constexpr (limiter && j == 3) pair[j] = limiters->stepMasked(x, gain, keep);
                else band[j].stepMasked(x, pair[j], keep);
            }
        }
    }
    // A step with every stage busy: t − kDepth >= start, t < end.
    __attribute__((always_inline)) void full(int t) {
        const __m128 first = entry(input(t));
        downwards([&]<int j>(std::integral_constant<int, j>) __attribute__((always_inline)) {
            stage<j, true, true>(first);
        });
        output(t - kDepth, pair[kPairs - 1]);
    }
    // Fill step s (t = start + s, s < kDepth) of a segment at least kDepth
    // long: stage j has a sample in its low lanes from step j on, in its high
    // lanes from step j + kSpan on. The masks partial() would build, known
    // when the code is built.
    template <int s>
    __attribute__((always_inline)) void filling(int t) {
        const __m128 first = entry(input(t));
        downwards([&]<int j>(std::integral_constant<int, j>) __attribute__((always_inline)) {
            stage<j, s >= j, s >= j + kSpan>(first);
        });
    }
    // Drain step d (t = end + d, d < kDepth) of a segment at least kDepth
    // long: stage j's low lanes are busy until step j, its high lanes until
    // step j + kSpan; every drain step writes an output.
    template <int d>
    __attribute__((always_inline)) void draining(int t) {
        const __m128 first = entry(_mm_setzero_ps());
        downwards([&]<int j>(std::integral_constant<int, j>) __attribute__((always_inline)) {
            stage<j, d < j, d < j + kSpan>(first);
        });
        output(t - kDepth, pair[kPairs - 1]);
    }
    // A step while the wavefront fills or drains: only samples in [start, end)
    // are taken in, the lanes of other samples leave the history alone.
    __attribute__((always_inline)) void partial(int t, int start, int end) {
        auto busy = [&](int s) { return s >= start && s < end; };
        const __m128 first = entry(busy(t) ? input(t) : _mm_setzero_ps());
        downwards([&]<int j>(std::integral_constant<int, j>) __attribute__((always_inline)) {
            const bool low = busy(t - j), high = busy(t - j - kSpan);
            if (!low && !high) return;
            const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(
                low ? 0 : -1, low ? 0 : -1, high ? 0 : -1, high ? 0 : -1));
            const __m128 x = j > 0 ? pair[j > 0 ? j - 1 : 0] : first;
            if constexpr (limiter && j == 3) pair[j] = limiters->stepMasked(x, gain, keep);
            else band[j].stepMasked(x, pair[j], keep);
        });
        if (busy(t - kDepth)) output(t - kDepth, pair[kPairs - 1]);
    }
    // Runs samples from start while the design stays; returns where it
    // stopped: n, or the first sample that must see a new design.
    // Runs on a copy of the front, whose address is never taken, so that the
    // compiler keeps it in registers (not inlined: a function without calls).
    __attribute__((noinline)) int segment(int start, int n, const Changed& changed) {
        Wavefront front = *this;
        int end = front.run(start, n, changed);
        *this = front;
        return end;
    }
    // A segment at least kDepth long fills and drains with the masks known
    // when the code is built (filling, draining): at short blocks the fill and
    // drain are much of the work. A shorter one, or one a new design cuts
    // short while it fills, works them out step by step (partial).
    __attribute__((always_inline)) int run(int start, int n, const Changed& changed) {
        int end = n, t = start;
        if (n - start >= kDepth) {
            [&]<int... s>(std::integer_sequence<int, s...>) __attribute__((always_inline)) {
                // Stops at the first step whose sample must see a new design.
                (void)((((s == 0 || !changed()) ? (filling<s>(t), ++t, true)
                                                : (end = t, false))) && ...);
            }(std::make_integer_sequence<int, kDepth>());
        } else {
            for (; t < end && t < start + kDepth; ++t) {
                if (t > start && changed()) {
                    end = t;
                    break;
                }
                partial(t, start, end);
            }
        }
        for (; t < end; ++t) {
            if (changed()) {
                end = t;
                break;
            }
            full(t);
        }
        if (end - start >= kDepth) {
            [&]<int... d>(std::integer_sequence<int, d...>) __attribute__((always_inline)) {
                (draining<d>(end + d), ...);
            }(std::make_integer_sequence<int, kDepth>());
            return end;
        }
        for (; t < end + kDepth; ++t) partial(t, start, end);
        return end;
    }
};

// Runs one segment (see Wavefront::segment) with the limiters stepped by a
// Limiter made from the pair's state; returns where the segment stopped.
template <class Limiter, bool limiter, bool accumulate, class Changed>
int runSegment(stereo::SectionPair (&band)[3], stereo::LimiterPair& limiters, const Block& io,
               int start, int n, const Changed& changed) {
    // The pairs through a pointer the compiler cannot follow: they stay in
    // memory, and the registers go to what a step waits for.
    stereo::SectionPair* pairs = band;
    asm("" : "+r"(pairs));
    const Limiter kernel(limiters);
    Wavefront<Limiter, limiter, accumulate, Changed> front{
        pairs, &kernel, io.inL, io.inR, io.outL, io.outR, {}, limiters.gain, {}};
    for (int j = 0; j < 3; ++j) front.pair[j] = band[j].y1;
    int end = front.segment(start, n, changed);
    for (int j = 0; j < 3; ++j) band[j].y1 = front.pair[j];
    limiters.gain = front.gain;
    return end;
}

// The four kinds of segment (limiter off or on, replacing or adding).
template <class Limiter, class Changed>
int runAny(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
           stereo::LimiterPair& limiters, const Block& io, int start, int n,
           const Changed& changed) {
    if (limiter)
        return accumulate
                   ? runSegment<Limiter, true, true>(band, limiters, io, start, n, changed)
                   : runSegment<Limiter, true, false>(band, limiters, io, start, n, changed);
    return accumulate ? runSegment<Limiter, false, true>(band, limiters, io, start, n, changed)
                      : runSegment<Limiter, false, false>(band, limiters, io, start, n, changed);
}

}  // namespace tarn::wave
