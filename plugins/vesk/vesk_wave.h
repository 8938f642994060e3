// The wave that runs Vesk's eighteen sections, written once for any width of
// float lanes (dsp/lanes.h). Include it only in the translation unit that
// builds the kernel for those lanes.
//
// Sections sit in columns: column p of kColumns holds sections p, p + kColumns,
// p + 2·kColumns, ... in its pairs 0, 1, 2, .... At each step every section
// takes what the section before it gave at the step before, so column p > 0
// reads column p − 1 as it stands, and column 0 reads the last column moved up
// one pair with the new sample in pair 0. Section k thus filters the sample
// that entered k steps earlier. Where the sections do not fill the columns the
// spare pairs run with zero coefficients and their output is never read.
//
// A step's loads (two vectors a cycle) weigh as much as its arithmetic and
// its wait for the column before, so they are kept few: both outputs of every
// column stay in registers, and a section's previous input, which is what the
// section before it gave one step earlier, is read from that section's y2
// rather than kept.
#pragma once

#include <climits>
#include <utility>

#include "dsp/anti_denormal.h"
#include "dsp/newer_design.h"
#include "dsp/stereo_io.h"
#include "plugins/vesk/vesk_chain.h"

namespace vesk::wave {

template <class Lanes>
struct Wave {
    using V = typename Lanes::V;
    using M = typename Lanes::M;
    static constexpr int kPairs = Lanes::kPairs;
    static constexpr int kColumns = (kBandCount + kPairs - 1) / kPairs;
    static constexpr int kDepth = kBandCount - 1;  // steps from entering to leaving
    static constexpr int kLastColumn = kDepth % kColumns;
    static constexpr int kLastPair = kDepth / kColumns;
    static constexpr int kUnbounded = INT_MAX / 2;

    static constexpr int section(int column, int pair) { return column + kColumns * pair; }

    // f(0), ..., f(kColumns − 1), written out.
    template <class F>
    __attribute__((always_inline)) static void forColumns(F f) {
        [&]<int... p>(std::integer_sequence<int, p...>)
            __attribute__((always_inline)) { (f(p), ...); }(
            std::make_integer_sequence<int, kColumns>());
    }

    // What a step reads of a column besides its outputs. It stays in memory
    // (see columns()), and registers are kept for the outputs, y1 and y2. x1
    // is kept in column 0 only: elsewhere it is y2 of the column before.
    struct Column {
        V b0, b1, b2, a1, a2;
        V x1, x2;
        M number;  // section number of each lane
    };
    Column memory[kColumns];
    V y1[kColumns], y2[kColumns];
    __m128 inputGain, outputGain;

    // The columns through a pointer the compiler cannot follow, so that it
    // keeps them in memory instead of spilling registers in every step.
    Column* columns() {
        Column* c = memory;
        asm("" : "+r"(c));
        return c;
    }

    template <class F>
    __attribute__((always_inline)) static V fromLanes(F f) {
        return dsp::fromLanes<Lanes>(f);
    }

    // Section number of each lane of column p, for the masks.
    struct Numbers {
        alignas(64) int lane[kColumns][2 * kPairs];
        constexpr Numbers() : lane{} {
            for (int p = 0; p < kColumns; ++p)
                for (int i = 0; i < 2 * kPairs; ++i) lane[p][i] = section(p, i / 2);
        }
    };
    static constexpr Numbers kNumbers{};

    void setDesign(const VeskDesign& d) {
        for (int p = 0; p < kColumns; ++p) {
            // The spare pairs run with zero coefficients.
            auto coefficient = [&](float BandCoefficients::*c) {
                return fromLanes([&](int i) {
                    const int k = section(p, i / 2);
                    return k < kBandCount ? d.band[k].*c : 0.0f;
                });
            };
            Column& m = memory[p];
            m.b0 = coefficient(&BandCoefficients::b0);
            m.b1 = coefficient(&BandCoefficients::b1);
            m.b2 = coefficient(&BandCoefficients::b2);
            m.a1 = coefficient(&BandCoefficients::a1);
            m.a2 = coefficient(&BandCoefficients::a2);
        }
        inputGain = _mm_set1_ps(d.inputGain);
        outputGain = _mm_set1_ps(d.outputGain);
    }

    // The spare pairs start every block from zero: nothing reads them.
    void load(const ChainState& s) {
        for (int p = 0; p < kColumns; ++p) {
            // Left in the even lanes, right in the odd.
            auto history = [&](float BandHistory::*left, float BandHistory::*right) {
                return fromLanes([&](int i) {
                    const int k = section(p, i / 2);
                    return k < kBandCount ? s.band[k].*(i % 2 ? right : left) : 0.0f;
                });
            };
            memory[p].x1 = history(&BandHistory::x1L, &BandHistory::x1R);
            memory[p].x2 = history(&BandHistory::x2L, &BandHistory::x2R);
            y1[p] = history(&BandHistory::y1L, &BandHistory::y1R);
            y2[p] = history(&BandHistory::y2L, &BandHistory::y2R);
            memory[p].number = Lanes::loadIndex(kNumbers.lane[p]);
        }
        setDesign(s.design);
    }

    void store(ChainState& s) const {
        for (int p = 0; p < kColumns; ++p) {
            alignas(32) float h[4][2 * kPairs];
            Lanes::store(h[0], memory[p].x1);
            Lanes::store(h[1], memory[p].x2);
            Lanes::store(h[2], y1[p]);
            Lanes::store(h[3], y2[p]);
            for (int q = 0; q < kPairs; ++q) {
                const int k = section(p, q);
                if (k >= kBandCount) continue;
                s.band[k] = {h[0][2 * q], h[1][2 * q], h[0][2 * q + 1], h[1][2 * q + 1],
                             h[2][2 * q], h[3][2 * q], h[2][2 * q + 1], h[3][2 * q + 1]};
            }
        }
        // A section's last input is the last output of the one before it.
        for (int k = 1; k < kBandCount; ++k) {
            s.band[k].x1L = s.band[k - 1].y1L;
            s.band[k].x1R = s.band[k - 1].y1R;
        }
    }

    // One step of the run: section k works on the run's sample index − k.
    // Masked steps (filling or draining) leave sections with no such sample
    // alone; fed is the number of samples the run took (kUnbounded while it
    // still takes). Returns the last column: its pair kLastPair is the chain's
    // output.
    template <bool Masked>
    __attribute__((always_inline)) static V step(Column* c, V (&y1)[kColumns],
                                                 V (&y2)[kColumns], __m128 input, int index,
                                                 int fed) {
        const V offset = Lanes::splat(dsp::kAntiDenormal);
        const V first = Lanes::shiftIn(input, y1[kColumns - 1]);
        V last = Lanes::zero();
        // Downwards, so each column reads the one before as it was at the last
        // step. Unrolled as written (no loop), so the outputs stay in registers.
        auto column = [&]<int p>(std::integral_constant<int, p>) __attribute__((always_inline)) {
            Column& m = c[p];
            V x;
            if constexpr (p > 0) x = y1[p - 1];
            else x = first;
            V y = Lanes::mul(m.b0, x);
            // A section that ran at the last step took what the one before it
            // gave at the step before that. (Whether it ran matters only where
            // it runs now, and then it did.)
            V x1;
            if constexpr (p > 0) x1 = y2[p - 1];
            else x1 = m.x1;
            const V x2 = m.x2;
            y = Lanes::add(y, Lanes::mul(m.b1, x1));
            y = Lanes::add(y, Lanes::mul(m.b2, x2));
            y = Lanes::sub(y, Lanes::mul(m.a1, y1[p]));
            y = Lanes::sub(y, Lanes::mul(m.a2, y2[p]));
            y = Lanes::add(y, offset);
            if constexpr (Masked) {
                const V on = Lanes::between(m.number, index - fed, index + 1);
                m.x2 = Lanes::select(on, x1, x2);
                if constexpr (p == 0) m.x1 = Lanes::select(on, x, x1);
                y2[p] = Lanes::select(on, y1[p], y2[p]);
                y1[p] = Lanes::select(on, y, y1[p]);
            } else {
                m.x2 = x1;
                if constexpr (p == 0) m.x1 = x;
                y2[p] = y1[p];
                y1[p] = y;
            }
            if constexpr (p == kLastColumn) last = y;
        };
        [&]<int... k>(std::integer_sequence<int, k...>) __attribute__((always_inline)) {
            (column(std::integral_constant<int, kColumns - 1 - k>()), ...);
        }(std::make_integer_sequence<int, kColumns>());
        return last;
    }

    // Runs from the start of the block or of a new design until the block ends
    // or poll answers a newer design (left in newer, else null); returns the
    // frames taken.
    // Not inlined: the outputs a step waits for stay in registers only in a
    // function that makes no calls.
    template <bool Accumulate>
    __attribute__((noinline)) int segment(const float* inL, const float* inR, float* outL,
                                          float* outR, int frames,
                                          const dsp::NewerDesign<VeskDesign> poll,
                                          const VeskDesign*& newer) {
        const __m128 inGain = inputGain, outGain = outputGain;
        auto input = [&](int j) {
            return _mm_mul_ps(dsp::stereo::loadPair(inL + j, inR + j), inGain);
        };
        auto emit = [&](int at, V y) {
            const __m128 v = _mm_mul_ps(Lanes::template pair<kLastPair>(y), outGain);
            if constexpr (Accumulate) dsp::stereo::addPair(outL + at, outR + at, v);
            else dsp::stereo::storePair(outL + at, outR + at, v);
        };
        Column* const c = columns();
        V y[kColumns], yy[kColumns];
        forColumns([&](int p) { y[p] = y1[p], yy[p] = y2[p]; });
        newer = nullptr;
        int j = 0;
        for (; j < frames && j < kDepth; ++j) {
            if (j > 0 && (newer = poll())) break;
            step<true>(c, y, yy, input(j), j, kUnbounded);
        }
        if (!newer)
            for (; j < frames; ++j) {
                if ((newer = poll())) break;
                emit(j - kDepth, step<false>(c, y, yy, input(j), j, 0));
            }
        const int fed = j;
        for (; j < fed + kDepth; ++j) {
            const V out = step<true>(c, y, yy, _mm_setzero_ps(), j, fed);
            if (j >= kDepth) emit(j - kDepth, out);
        }
        forColumns([&](int p) { y1[p] = y[p], y2[p] = yy[p]; });
        return fed;
    }
};

// The kernel for these lanes: see ChainKernel.
template <class Lanes, bool Accumulate>
__attribute__((always_inline)) inline float run(ChainState& state, const float* inL,
                                                const float* inR, float* outL, float* outR,
                                                int frames, Published<VeskDesign>& design) {
    if (const VeskDesign* newest = design.takeNewest(state.seen)) state.design = *newest;
    Wave<Lanes> wave;
    wave.load(state);
    float largestOutputGain = state.design.outputGain;
    const dsp::NewerDesign<VeskDesign> poll{&design, &state.seen};
    int done = 0;
    while (done < frames) {
        const VeskDesign* newer = nullptr;
        done += wave.template segment<Accumulate>(inL + done, inR + done, outL + done,
                                                  outR + done, frames - done, poll, newer);
        if (newer) {
            state.design = *newer;
            wave.setDesign(state.design);
            if (state.design.outputGain > largestOutputGain)
                largestOutputGain = state.design.outputGain;
        }
    }
    wave.store(state);
    return largestOutputGain;
}

}  // namespace vesk::wave
