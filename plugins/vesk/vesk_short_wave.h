// The kernel for short blocks: the same eighteen sections as a wave, two
// neighbouring sections to a 128-bit vector (section k in vector k / 2, pair
// k mod 2), so that filling and draining skip the vectors none of whose
// sections has a sample and a block costs its samples' work and little more.
// The column wave (vesk_wave.h) is faster per sample once it runs, but its
// columns mix early and late sections, so it fills and drains at full cost:
// VeskChain runs this one below kShortBlock frames. Per lane, the same
// operations in the same order as BandSection, so the same bits. Include it
// only in the translation unit that builds the kernel.
#pragma once

#include <emmintrin.h>

#include <climits>

#include "dsp/anti_denormal.h"
#include "dsp/newer_design.h"
#include "dsp/stereo_io.h"
#include "plugins/vesk/vesk_chain.h"

namespace vesk::shortwave {
namespace {

class ShortWave {
public:
    static constexpr int kVectors = kBandCount / 2;
    static_assert(kBandCount % 2 == 0, "two sections to a vector");
    static constexpr int kDepth = kBandCount - 1;  // steps from entering to leaving
    static constexpr int kUnbounded = INT_MAX / 2;

    // Every section's memories, each vector's newest ones in the bank its
    // first step reads (see firstStep).
    explicit ShortWave(const ChainState& s) {
        for (int v = 0; v < kVectors; ++v) {
            const BandHistory& a = s.band[2 * v];
            const BandHistory& c = s.band[2 * v + 1];
            const int b = firstStep(v) & 1;
            x[b][v] = _mm_setr_ps(a.x1L, a.x1R, c.x1L, c.x1R);
            x[b ^ 1][v] = _mm_setr_ps(a.x2L, a.x2R, c.x2L, c.x2R);
            y[b][v] = _mm_setr_ps(a.y1L, a.y1R, c.y1L, c.y1R);
            y[b ^ 1][v] = _mm_setr_ps(a.y2L, a.y2R, c.y2L, c.y2R);
        }
        setDesign(s.design);
    }

    void setDesign(const VeskDesign& d) {
        for (int v = 0; v < kVectors; ++v) {
            const BandCoefficients& a = d.band[2 * v];
            const BandCoefficients& c = d.band[2 * v + 1];
            b0[v] = _mm_setr_ps(a.b0, a.b0, c.b0, c.b0);
            b1[v] = _mm_setr_ps(a.b1, a.b1, c.b1, c.b1);
            b2[v] = _mm_setr_ps(a.b2, a.b2, c.b2, c.b2);
            a1[v] = _mm_setr_ps(a.a1, a.a1, c.a1, c.a1);
            a2[v] = _mm_setr_ps(a.a2, a.a2, c.a2, c.a2);
        }
        inputGain = _mm_set1_ps(d.inputGain);
        outputGain = _mm_set1_ps(d.outputGain);
    }

    // After the run, which took fed samples (>= 1).
    void store(ChainState& s, int fed) const {
        for (int v = 0; v < kVectors; ++v) {
            const int b = (lastStep(v, fed) + 1) & 1;
            alignas(16) float h[4][4];
            _mm_store_ps(h[0], x[b][v]);
            _mm_store_ps(h[1], x[b ^ 1][v]);
            _mm_store_ps(h[2], y[b][v]);
            _mm_store_ps(h[3], y[b ^ 1][v]);
            for (int q = 0; q < 2; ++q)
                s.band[2 * v + q] = {h[0][2 * q], h[1][2 * q], h[0][2 * q + 1], h[1][2 * q + 1],
                                     h[2][2 * q], h[3][2 * q], h[2][2 * q + 1], h[3][2 * q + 1]};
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
    // Section k has a sample at step j when k <= j and j - k < fed; vector v
    // has one from its first step to its last. Its banks swap at each, so its
    // newest bank at step j of that span is j mod 2, and it keeps its values
    // outside it.
    static constexpr int firstStep(int v) { return 2 * v; }
    static constexpr int lastStep(int v, int fed) { return 2 * v + 1 + fed - 1; }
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
        const __m128 offset = _mm_set1_ps(dsp::kAntiDenormal);
        __m128* x1 = x[newest];
        __m128* y1 = y[newest];
        __m128* x2 = x[newest ^ 1];  // overwritten with the newest values
        __m128* y2 = y[newest ^ 1];
        __m128 last = _mm_setzero_ps();
#pragma GCC unroll 9
        for (int v = kVectors - 1; v >= 0; --v) {
            if (j < firstStep(v) || j > lastStep(v, fed)) continue;
            // Section 2v takes what 2v - 1 (pair 1 of the vector below) gave,
            // section 2v + 1 what 2v gave.
            const __m128 input = v == 0 ? _mm_movelh_ps(in, y1[0])
                                        : _mm_shuffle_ps(y1[v - 1], y1[v], _MM_SHUFFLE(1, 0, 3, 2));
            __m128 out = _mm_mul_ps(b0[v], input);
            out = _mm_add_ps(out, _mm_mul_ps(b1[v], x1[v]));
            out = _mm_add_ps(out, _mm_mul_ps(b2[v], x2[v]));
            out = _mm_sub_ps(out, _mm_mul_ps(a1[v], y1[v]));
            out = _mm_sub_ps(out, _mm_mul_ps(a2[v], y2[v]));
            out = _mm_add_ps(out, offset);
            const bool lo = active(2 * v, j, fed), hi = active(2 * v + 1, j, fed);
            if (lo && hi) {
                x2[v] = input;
                y2[v] = out;
            } else {
                // The banks swap roles after the step: an idle section's last
                // values move to the newest bank, its older ones to the other.
                const __m128 on = _mm_castsi128_ps(_mm_setr_epi32(-lo, -lo, -hi, -hi));
                auto select = [on](__m128 a, __m128 b) {
                    return _mm_or_ps(_mm_and_ps(on, a), _mm_andnot_ps(on, b));
                };
                const __m128 keptX1 = x1[v], keptY1 = y1[v];
                x1[v] = select(x1[v], x2[v]);
                y1[v] = select(y1[v], y2[v]);
                x2[v] = select(input, keptX1);
                y2[v] = select(out, keptY1);
            }
            if (v == kVectors - 1) last = _mm_movehl_ps(out, out);
        }
        newest ^= 1;
        return last;
    }

    __m128 b0[kVectors], b1[kVectors], b2[kVectors], a1[kVectors], a2[kVectors];
    // Two banks of inputs and outputs per vector: the newest in x[newest],
    // y[newest], the ones before in the other, which each step overwrites.
    __m128 x[2][kVectors], y[2][kVectors];
    __m128 inputGain, outputGain;
    int newest = 0;
};

// The kernel: see ChainKernel.
template <bool Accumulate>
float run(ChainState& state, const float* inL, const float* inR, float* outL, float* outR,
          int frames, Published<VeskDesign>& design) {
    if (const VeskDesign* newest = design.takeNewest(state.seen)) state.design = *newest;
    ShortWave wave(state);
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
        wave = ShortWave(state);
        if (state.design.outputGain > largestOutputGain)
            largestOutputGain = state.design.outputGain;
    }
    return largestOutputGain;
}

}  // namespace
}  // namespace vesk::shortwave
