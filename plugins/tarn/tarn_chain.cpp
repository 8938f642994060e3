#include "plugins/tarn/tarn_chain.h"

#include "dsp/cpu_features.h"
#include "dsp/recovery.h"
#include "plugins/tarn/stereo_kernels.h"
#include "plugins/tarn/tarn_segments.h"
#include "plugins/tarn/tarn_wavefront.h"

namespace tarn {

TarnDesign designTarn(const TarnBand& low, const TarnBand& mid, const TarnBand& high,
                      bool limiterOn, float fs) {
    TarnDesign d;
    d.low.designBandPeak(low.frequencyHz, low.bandwidthHz, fs, low.gainFactor);
    d.mid.designBandPeak(mid.frequencyHz, mid.bandwidthHz, fs, mid.gainFactor);
    d.high.designBandPeak(high.frequencyHz, high.bandwidthHz, fs, high.gainFactor);
    d.limiterOn = limiterOn;
    d.release = OutputLimiter::releaseFor(kReleaseMs, fs);
    return d;
}

namespace wave {

int segmentSse2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed) {
    return runAny<stereo::Sse2Limiter>(limiter, accumulate, band, limiters, io, start, n, changed);
}

}  // namespace wave

TarnChain::TarnChain(dsp::Kernel kernel)
    : segment(dsp::KernelTable<wave::SegmentKernel>{wave::segmentSse2, wave::segmentAvx2}.pick(
          kernel)) {}

void TarnChain::resetGains() {
    limiterA.resetGains();
    limiterB.resetGains();
}

void TarnChain::apply(const TarnDesign& d) {
    const BandCoefficients* pass[3] = {&d.low, &d.mid, &d.high};
    for (int i = 0; i < kSections; ++i) sections[i].setCoefficients(*pass[i % 3]);
    limiterOn = d.limiterOn;
    limiterA.setRelease(d.release);
    limiterB.setRelease(d.release);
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

template <bool accumulate>
void TarnChain::run(const float* inL, const float* inR, float* outL, float* outR, int n) {
    // Pair j: the band's pass-1 section j and its pass-2 section j + 3.
    stereo::SectionPair band[3];
    for (int j = 0; j < 3; ++j) band[j].load(sections[j], sections[j + 3]);
    stereo::LimiterPair limiters;
    limiters.load(limiterA, limiterB);
    // A design taken while a segment runs ends the segment; the next one applies it.
    const TarnDesign* newest = nullptr;
    const wave::Watch changed{{&design, &seen}, &newest};
    const wave::Block io{inL, inR, outL, outR};
    bool limited = false;  // the limiters ran in some part of the block
    for (int i = 0; i < n;) {
        if (newest || changed()) {
            apply(*newest);
            newest = nullptr;
            for (int j = 0; j < 3; ++j) band[j].setCoefficients(sections[j]);
            // The running gains go back and return with the new release.
            limiters.store(limiterA, limiterB);
            limiters.load(limiterA, limiterB);
        }
        limited |= limiterOn;
        i = segment(limiterOn, accumulate, band, limiters, io, i, n, changed);
    }
    // The recovery rule (dsp::recoverAfterBlock), its test made on the pairs
    // before they are stored.
    const bool sane = stereo::pairsSane(band, limiters);
    for (int j = 0; j < 3; ++j) band[j].store(sections[j], sections[j + 3]);
    limiters.store(limiterA, limiterB);
    if (!sane) {
        clearMemories();
        dsp::zeroInsane(outL, n);
        dsp::zeroInsane(outR, n);
        return;
    }
    // A limiter's gain multiplies after the sections' last memories, so sane
    // memories do not vouch for a limited block: it is read as well.
    if (limited && !(dsp::blockSane(outL, n) && dsp::blockSane(outR, n))) {
        clearMemories();
        dsp::zeroInsane(outL, n);
        dsp::zeroInsane(outR, n);
    }
}

}  // namespace tarn
