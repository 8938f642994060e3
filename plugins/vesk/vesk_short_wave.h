// The kernel for short blocks: the same eighteen sections as a wave, written
// once for any width of float lanes (dsp/lanes.h), neighbouring sections in a
// vector (section k in vector k / kPairs, pair k mod kPairs), so that filling
// and draining skip the vectors none of whose sections has a sample and a
// block costs its samples' work and little more. The column wave
// (vesk_wave.h) is faster per sample once it runs, but its columns mix early
// and late sections, so it fills and drains at full cost: VeskChain runs this
// one below kShortBlock frames. Where the sections do not fill the last
// vector, its spare pairs run with zero coefficients and are never read.
// Per lane, the same operations in the same order as BandSection, so the same
// bits. Include it only in the translation unit that builds the kernel for
// those lanes; the lanes bring carry(below, own), the top pair of below then
// pairs 0 .. kPairs - 2 of own.
#pragma once

#include <emmintrin.h>

#include <climits>
#include <utility>

#include "dsp/anti_denormal.h"
#include "dsp/newer_design.h"
#include "dsp/stereo_io.h"
#include "plugins/vesk/vesk_chain.h"

namespace vesk::shortwave {
namespace {

template <class Lanes>
class ShortWave {
public:
    using V = typename Lanes::V;
    static constexpr int kPairs = Lanes::kPairs;
    static constexpr int kVectors = (kBandCount + kPairs - 1) / kPairs;
    static constexpr int kDepth = kBandCount - 1;  // steps from entering to leaving
    static constexpr int kUnbounded = INT_MAX / 2;

    // Every section's memories, each vector's newest ones in the bank its
    // first step reads (see firstStep).
    explicit ShortWave(const ChainState& s) {
        for (int v = 0; v < kVectors; ++v) {
            // Left in the even lanes, right in the odd; the spare pairs zero.
            auto history = [&](float BandHistory::*left, float BandHistory::*right) {
                return fromLanes([&](int i) {
                    const int k = v * kPairs + i / 2;
                    return k < kBandCount ? s.band[k].*(i % 2 ? right : left) : 0.0f;
                });
            };
            const int b = firstStep(v) & 1;
            x[b][v] = history(&BandHistory::x1L, &BandHistory::x1R);
            x[b ^ 1][v] = history(&BandHistory::x2L, &BandHistory::x2R);
            y[b][v] = history(&BandHistory::y1L, &BandHistory::y1R);
            y[b ^ 1][v] = history(&BandHistory::y2L, &BandHistory::y2R);
        }
        const VeskDesign& d = s.design;
        for (int v = 0; v < kVectors; ++v) {
            auto coefficient = [&](float BandCoefficients::*c) {
                return fromLanes([&](int i) {
                    const int k = v * kPairs + i / 2;
                    return k < kBandCount ? d.band[k].*c : 0.0f;
                });
            };
            b0[v] = coefficient(&BandCoefficients::b0);
            b1[v] = coefficient(&BandCoefficients::b1);
            b2[v] = coefficient(&BandCoefficients::b2);
            a1[v] = coefficient(&BandCoefficients::a1);
            a2[v] = coefficient(&BandCoefficients::a2);
        }
        inputGain = _mm_set1_ps(d.inputGain);
        outputGain = _mm_set1_ps(d.outputGain);
    }

    // After the run, which took fed samples (>= 1).
    void store(ChainState& s, int fed) const {
        for (int v = 0; v < kVectors; ++v) {
            const int b = (lastStep(v, fed) + 1) & 1;
            alignas(64) float h[4][2 * kPairs];
            Lanes::store(h[0], x[b][v]);
            Lanes::store(h[1], x[b ^ 1][v]);
            Lanes::store(h[2], y[b][v]);
            Lanes::store(h[3], y[b ^ 1][v]);
            for (int q = 0; q < kPairs && v * kPairs + q < kBandCount; ++q)
                s.band[v * kPairs + q] = {h[0][2 * q], h[1][2 * q], h[0][2 * q + 1],
                                          h[1][2 * q + 1], h[2][2 * q], h[3][2 * q],
                                          h[2][2 * q + 1], h[3][2 * q + 1]};
        }
    }

    // Runs from the start of the block or of a new design until the block
    // ends or poll answers a newer design (left in newer, else null), then
    // lets the samples in flight leave; returns the samples taken (>= 1).
    // Once: the memories are then where store() finds them.
    template <bool Accumulate>
    int run(const float* inL, const float* inR, float* outL, float* outR, int frames,
            const dsp::NewerDesign<VeskDesign> poll, const VeskDesign*& newer) {
        newer = nullptr;
        int j = 0;
        for (; j < frames; ++j) {
            if (j > 0 && (newer = poll())) break;
            const __m128 in = _mm_mul_ps(dsp::stereo::loadPair(inL + j, inR + j), inputGain);
            const __m128 out = step(in, j, kUnbounded);
            if (j >= kDepth) emit<Accumulate>(outL + j - kDepth, outR + j - kDepth, out);
        }
        const int fed = j;
        for (; j < fed + kDepth; ++j) {
            const __m128 out = step(_mm_setzero_ps(), j, fed);
            if (j >= kDepth) emit<Accumulate>(outL + j - kDepth, outR + j - kDepth, out);
        }
        return fed;
    }

private:
    template <class F>
    __attribute__((always_inline)) static V fromLanes(F f) {
        return dsp::fromLanes<Lanes>(f);
    }

    // Section number of each lane of vector v, for the masks.
    struct Numbers {
        alignas(64) int lane[kVectors][2 * kPairs];
        constexpr Numbers() : lane{} {
            for (int v = 0; v < kVectors; ++v)
                for (int i = 0; i < 2 * kPairs; ++i) lane[v][i] = v * kPairs + i / 2;
        }
    };
    static constexpr Numbers kNumbers{};

    // Section k has a sample at step j when k <= j and j - k < fed; vector v
    // has one from its first step to its last (its spare pairs aside). Its
    // banks swap at each, so its newest bank at step j of that span is
    // j mod 2, and it keeps its values outside it.
    static constexpr int firstSection(int v) { return v * kPairs; }
    static constexpr int lastSection(int v) {
        return v * kPairs + kPairs < kBandCount ? v * kPairs + kPairs - 1 : kBandCount - 1;
    }
    static constexpr int firstStep(int v) { return firstSection(v); }
    static constexpr int lastStep(int v, int fed) { return lastSection(v) + fed - 1; }
    static bool active(int k, int j, int fed) { return k <= j && j - k < fed; }

    template <bool Accumulate>
    void emit(float* l, float* r, __m128 y) const {
        const __m128 v = _mm_mul_ps(y, outputGain);
        if constexpr (Accumulate) dsp::stereo::addPair(l, r, v);
        else dsp::stereo::storePair(l, r, v);
    }

    // One step of the sections with a sample; returns the last section's
    // output in lanes 0 and 1. Vectors go from the last to the first, so each
    // reads its predecessor's output of the step before.
    __attribute__((always_inline)) __m128 step(__m128 in, int j, int fed) {
        const V offset = Lanes::splat(dsp::kAntiDenormal);
        V* x1 = x[newest];
        V* y1 = y[newest];
        V* x2 = x[newest ^ 1];  // overwritten with the newest values
        V* y2 = y[newest ^ 1];
        __m128 last = _mm_setzero_ps();
        [&]<int... n>(std::integer_sequence<int, n...>) __attribute__((always_inline)) {
            (vector<kVectors - 1 - n>(in, j, fed, x1, y1, x2, y2, offset, last), ...);
        }(std::make_integer_sequence<int, kVectors>());
        newest ^= 1;
        return last;
    }

    template <int v>
    __attribute__((always_inline)) void vector(__m128 in, int j, int fed, V* x1, V* y1, V* x2,
                                               V* y2, V offset, __m128& last) {
        if (j < firstStep(v) || j > lastStep(v, fed)) return;
        // Pair 0 takes what the last pair of the vector below gave, pair q the
        // pair q - 1 of its own.
        V input;
        if constexpr (v == 0) input = Lanes::shiftIn(in, y1[0]);
        else input = Lanes::carry(y1[v - 1], y1[v]);
        V out = Lanes::mul(b0[v], input);
        out = Lanes::add(out, Lanes::mul(b1[v], x1[v]));
        out = Lanes::add(out, Lanes::mul(b2[v], x2[v]));
        out = Lanes::sub(out, Lanes::mul(a1[v], y1[v]));
        out = Lanes::sub(out, Lanes::mul(a2[v], y2[v]));
        out = Lanes::add(out, offset);
        if (active(firstSection(v), j, fed) && active(lastSection(v), j, fed)) {
            x2[v] = input;
            y2[v] = out;
        } else {
            // The banks swap roles after the step: an idle section's last
            // values move to the newest bank, its older ones to the other.
            const V on = Lanes::between(Lanes::loadIndex(kNumbers.lane[v]), j - fed, j + 1);
            const V keptX1 = x1[v], keptY1 = y1[v];
            x1[v] = Lanes::select(on, x1[v], x2[v]);
            y1[v] = Lanes::select(on, y1[v], y2[v]);
            x2[v] = Lanes::select(on, input, keptX1);
            y2[v] = Lanes::select(on, out, keptY1);
        }
        if constexpr (v == kDepth / kPairs)
            last = Lanes::template pair<kDepth % kPairs>(out);
    }

    V b0[kVectors], b1[kVectors], b2[kVectors], a1[kVectors], a2[kVectors];
    // Two banks of inputs and outputs per vector: the newest in x[newest],
    // y[newest], the ones before in the other, which each step overwrites.
    V x[2][kVectors], y[2][kVectors];
    __m128 inputGain, outputGain;
    int newest = 0;
};

// The kernel: see ChainKernel.
template <class Lanes, bool Accumulate>
__attribute__((always_inline)) inline float run(ChainState& state, const float* inL,
                                                const float* inR, float* outL, float* outR,
                                                int frames, Published<VeskDesign>& design) {
    if (const VeskDesign* newest = design.takeNewest(state.seen)) state.design = *newest;
    ShortWave<Lanes> wave(state);
    float largestOutputGain = state.design.outputGain;
    const dsp::NewerDesign<VeskDesign> poll{&design, &state.seen};
    // A run ends early only when a newer design waits (newer is then set).
    for (int done = 0; done < frames;) {
        const VeskDesign* newer = nullptr;
        const int fed = wave.template run<Accumulate>(inL + done, inR + done, outL + done,
                                                      outR + done, frames - done, poll, newer);
        done += fed;
        wave.store(state, fed);
        if (done == frames) break;
        state.design = *newer;
        wave = ShortWave<Lanes>(state);
        if (state.design.outputGain > largestOutputGain)
            largestOutputGain = state.design.outputGain;
    }
    return largestOutputGain;
}

}  // namespace
}  // namespace vesk::shortwave
