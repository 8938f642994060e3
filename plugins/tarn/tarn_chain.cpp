#include "plugins/tarn/tarn_chain.h"

#include <utility>

#include "dsp/recovery.h"
#include "plugins/tarn/stereo_kernels.h"

namespace tarn {

TarnDesign designTarn(const TarnBand& low, const TarnBand& mid, const TarnBand& high,
                      bool limiterOn, float fs) {
    TarnDesign d;
    d.low.designBandPeak(low.frequencyHz, low.bandwidthHz, fs, low.gainFactor);
    d.mid.designBandPeak(mid.frequencyHz, mid.bandwidthHz, fs, mid.gainFactor);
    d.high.designBandPeak(high.frequencyHz, high.bandwidthHz, fs, high.gainFactor);
    d.limiterOn = limiterOn;
    return d;
}

void TarnChain::setReleaseTime(float ms, float fs) {
    limiterA.setReleaseTime(ms, fs);
    limiterB.setReleaseTime(ms, fs);
}

void TarnChain::resetGains() {
    limiterA.resetGains();
    limiterB.resetGains();
}

void TarnChain::apply(const TarnDesign& d) {
    const BandCoefficients* pass[3] = {&d.low, &d.mid, &d.high};
    for (int i = 0; i < kSections; ++i) sections[i].setCoefficients(*pass[i % 3]);
    limiterOn = d.limiterOn;
}

bool TarnChain::memoriesSane() const {
    bool sane = dsp::allSane({limiterA.leftGain(), limiterA.rightGain(), limiterB.leftGain(),
                              limiterB.rightGain()});
    for (const BandSection& s : sections) sane &= s.memoriesSane();
    return sane;
}

void TarnChain::clearMemories() {
    for (BandSection& s : sections) s.clearMemories();
    resetGains();
}

void TarnChain::processReplacing(const float* inL, const float* inR, float* outL, float* outR,
                                 int n) {
    run<false>(inL, inR, outL, outR, n);
}

void TarnChain::processAccumulating(const float* inL, const float* inR, float* outL,
                                    float* outR, int n) {
    run<true>(inL, inR, outL, outR, n);
}

namespace {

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
template <bool limiter, bool accumulate>
struct Wavefront {
    static constexpr int kPairs = limiter ? 4 : 3;
    static constexpr int kGap = limiter ? 3 : 2;
    static constexpr int kSpan = kPairs + kGap - 1;         // D: low lanes to high lanes
    static constexpr int kDepth = kPairs - 1 + kSpan;       // steps from a sample's entry to its exit

    stereo::SectionPair* band;  // the three band pairs
    const stereo::LimiterPair* limiters;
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
        return _mm_unpacklo_ps(_mm_load_ss(inL + j), _mm_load_ss(inR + j));
    }
    __attribute__((always_inline)) void output(int j, __m128 x) {
        const float l = _mm_cvtss_f32(_mm_movehl_ps(x, x));
        const float r = _mm_cvtss_f32(_mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 3, 3, 3)));
        if (accumulate) {
            outL[j] += l;
            outR[j] += r;
        } else {
            outL[j] = l;
            outR[j] = r;
        }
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
    // A step with every stage busy: t − kDepth >= start, t < end.
    __attribute__((always_inline)) void full(int t) {
        const __m128 first = entry(input(t));
        downwards([&]<int j>(std::integral_constant<int, j>) __attribute__((always_inline)) {
            const __m128 x = j > 0 ? pair[j > 0 ? j - 1 : 0] : first;
            if constexpr (limiter && j == 3) pair[j] = limiters->step(x, gain);
            else band[j].step(x, pair[j]);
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
    template <class Changed>
    __attribute__((noinline)) int segment(int start, int n, Changed changed) {
        Wavefront front = *this;
        int end = front.run(start, n, changed);
        *this = front;
        return end;
    }
    template <class Changed>
    __attribute__((always_inline)) int run(int start, int n, Changed changed) {
        int end = n, t = start;
        for (; t < end && t < start + kDepth; ++t) {
            if (t > start && changed()) {
                end = t;
                break;
            }
            partial(t, start, end);
        }
        for (; t < end; ++t) {
            if (changed()) {
                end = t;
                break;
            }
            full(t);
        }
        for (; t < end + kDepth; ++t) partial(t, start, end);
        return end;
    }
};

template <class Front, class Changed>
int runSegment(stereo::SectionPair (&band)[3], stereo::LimiterPair& limiters, const float* inL,
               const float* inR, float* outL, float* outR, int start, int n, Changed changed) {
    // The pairs through a pointer the compiler cannot follow: they stay in
    // memory, and the registers go to what a step waits for.
    stereo::SectionPair* pairs = band;
    asm("" : "+r"(pairs));
    Front front{pairs, &limiters, inL, inR, outL, outR, {}, limiters.gain, {}};
    for (int j = 0; j < 3; ++j) front.pair[j] = band[j].y1;
    int end = front.segment(start, n, changed);
    for (int j = 0; j < 3; ++j) band[j].y1 = front.pair[j];
    limiters.gain = front.gain;
    return end;
}

}  // namespace

template <bool accumulate>
void TarnChain::run(const float* inL, const float* inR, float* outL, float* outR, int n) {
    // Pair j: the band's pass-1 section j and its pass-2 section j + 3.
    stereo::SectionPair band[3];
    for (int j = 0; j < 3; ++j) band[j].load(sections[j], sections[j + 3]);
    stereo::LimiterPair limiters;
    limiters.load(limiterA, limiterB);
    // A design taken while a segment runs ends the segment; the next one applies it.
    const TarnDesign* newest = nullptr;
    auto changed = [this, &newest] { return (newest = design.takeNewest(seen)) != nullptr; };
    bool limited = false;  // the limiters ran in some part of the block
    for (int i = 0; i < n;) {
        if (newest || changed()) {
            apply(*newest);
            newest = nullptr;
            for (int j = 0; j < 3; ++j) band[j].setCoefficients(sections[j]);
        }
        limited |= limiterOn;
        if (limiterOn)
            i = runSegment<Wavefront<true, accumulate>>(band, limiters, inL, inR, outL, outR, i,
                                                        n, changed);
        else
            i = runSegment<Wavefront<false, accumulate>>(band, limiters, inL, inR, outL, outR, i,
                                                         n, changed);
    }
    for (int j = 0; j < 3; ++j) band[j].store(sections[j], sections[j + 3]);
    limiters.store(limiterA, limiterB);
    if (dsp::recoverAfterBlock(*this, outL, outR, n)) return;
    // A limiter's gain multiplies after the sections' last memories, so sane
    // memories do not vouch for a limited block: it is read as well.
    if (limited && !(dsp::blockSane(outL, n) && dsp::blockSane(outR, n))) {
        clearMemories();
        dsp::zeroInsane(outL, n);
        dsp::zeroInsane(outR, n);
    }
}

}  // namespace tarn
