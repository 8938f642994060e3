/*
 * Builds Tarn's designs and runs its chain. designTarn turns three band settings into coefficients
 * and a release coefficient. TarnChain fixes its segment kernel at construction and keeps the band
 * and limiter pairs from block to block. Within each block, run alternates between two steps:
 * taking the newest published design, which apply copies into both passes and both limiters, and
 * running a segment until the block ends or another design arrives. After the block the suite's
 * recovery check runs, and a block in which the limiters were on has its outputs read as well.
 */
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
    // The release is worked out at fs, replacing TarnDesign's 44.1 kHz default.
    d.release = OutputLimiter::releaseFor(kReleaseMs, fs);
    return d;
}

namespace wave {

int segmentSse2(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                stereo::LimiterPair& limiters, const Block& io, int start, int n,
                const Watch& changed) {
    // The SSE2 kernel steps the limiters with stereo::Sse2Limiter; segmentAvx2 is built in its own
    // unit.
    return runAny<stereo::Sse2Limiter>(limiter, accumulate, band, limiters, io, start, n, changed);
}

}  // namespace wave

// segment is fixed here from the two-entry table of kernels; both give the same bits, so the
// choice changes only speed.
TarnChain::TarnChain(dsp::Kernel kernel)
    : segment(dsp::KernelTable<wave::SegmentKernel>{wave::segmentSse2, wave::segmentAvx2}.pick(
          kernel)) {
    // Identity sections with clear memories, the limiters' default release.
    const BandSection fresh;
    for (int j = 0; j < 3; ++j) {
        band[j].load(fresh, fresh);
        // pass mirrors what the pairs hold, so section() can rebuild a section even before any
        // design has been applied.
        pass[j] = fresh;
    }
    const OutputLimiter limiter;
    limiters.load(limiter, limiter);
}

// Sets all four gain lanes, both limiters' left and right, to 1.
void TarnChain::resetGains() { limiters.gain = _mm_set1_ps(1.0f); }

void TarnChain::apply(const TarnDesign& d) {
    const BandCoefficients* designed[3] = {&d.low, &d.mid, &d.high};
    for (int j = 0; j < 3; ++j) {
        // Both passes of band j take the same coefficients; pass keeps a copy because section()
        // rebuilds sections from it.
        pass[j] = *designed[j];
        band[j].setCoefficients(pass[j]);
    }
    limiterOn = d.limiterOn;
    // Only coefficients, limiter switch and release change here; histories and gains carry over
    // into the new design.
    limiters.releaseFirst = limiters.releaseSecond = _mm_set1_pd(d.release);
}

BandSection TarnChain::section(int i) const {
    BandSection first, second;
    // i % 3 picks the band and i < 3 the pass: i = 4 gives the mid band's second pass (the pair's
    // high lanes).
    first.setCoefficients(pass[i % 3]);
    band[i % 3].store(first, second);
    return i < 3 ? first : second;
}

OutputLimiter TarnChain::limiter(int i) const {
    OutputLimiter first, second;
    // Releases are read from lane 0 of each slot, since apply writes the same value into both
    // lanes.
    first.setRelease(_mm_cvtsd_f64(limiters.releaseFirst));
    second.setRelease(_mm_cvtsd_f64(limiters.releaseSecond));
    limiters.store(first, second);
    return i == 0 ? first : second;
}

bool TarnChain::memoriesSane() const { return stereo::pairsSane(band, limiters); }

void TarnChain::clearMemories() {
    // Clears every lane, so both passes lose their history; coefficients stay.
    for (stereo::SectionPair& p : band) p.x1 = p.x2 = p.y1 = p.y2 = _mm_setzero_ps();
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
    // A design taken while a segment runs ends the segment; the next one applies it.
    const TarnDesign* newest = nullptr;
    // changed polls design against seen and leaves any newer design in newest.
    const wave::Watch changed{{&design, &seen}, &newest};
    const wave::Block io{inL, inR, outL, outR};
    bool limited = false;  // the limiters ran in some part of the block
    for (int i = 0; i < n;) {
        // Either the last segment stopped on a new design, or one is polled here, because a
        // segment never asks before its own first sample.
        if (newest || changed()) {
            apply(*newest);
            newest = nullptr;
        }
        // A design taken mid-block can switch the limiters, so any segment with them on marks the
        // whole block.
        limited |= limiterOn;
        // Each segment takes at least its first sample, so i always advances.
        i = segment(limiterOn, accumulate, band, limiters, io, i, n, changed);
    }
    if (dsp::recoverAfterBlock(*this, outL, outR, n)) return;
    // A limiter's gain multiplies after the sections' last memories, so sane
    // memories do not vouch for a limited block: it is read as well.
    if (limited && !(dsp::blockSane(outL, n) && dsp::blockSane(outR, n))) {
        // Memories are cleared before the outputs are zeroed, so the next block starts from a
        // fresh chain.
        clearMemories();
        dsp::zeroInsane(outL, n);
        dsp::zeroInsane(outR, n);
    }
}

}  // namespace tarn
