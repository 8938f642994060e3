// Tarn's signal chain: low, mid and high band twice in series, each pass
// followed by a limiter when the limiter is on.
//
// Threads: the design is changed from any thread (changeDesign) and reaches
// the audio thread whole, at the next sample it processes. The section
// memories and limiter gains belong to the audio thread, kept from block to
// block in the kernels' vectors (a band's two passes side by side); every
// block ends with the suite's recovery rule (dsp/recovery.h).
#pragma once

#include "dsp/band_section.h"
#include "dsp/cpu_features.h"
#include "dsp/newer_design.h"
#include "plugins/tarn/output_limiter.h"
#include "plugins/tarn/stereo_kernels.h"
#include "realtime/published.h"

namespace tarn {

using dsp::BandCoefficients;
using dsp::BandSection;

// What one band is designed from.
struct TarnBand {
    float frequencyHz = 1000.0f;
    float bandwidthHz = 100.0f;
    float gainFactor = 1.0f;
};

// The limiters' release time, at any rate.
constexpr float kReleaseMs = 75.0f;

// Everything the audio thread takes over at once.
struct TarnDesign {
    BandCoefficients low, mid, high;  // both passes use the same three
    bool limiterOn = false;
    // Both limiters' release coefficient (OutputLimiter::releaseFor).
    double release = OutputLimiter::releaseFor(kReleaseMs, 44100.0f);
};

// Designs the three bands and the release at the sample rate fs (Hz). Any thread.
TarnDesign designTarn(const TarnBand& low, const TarnBand& mid, const TarnBand& high,
                      bool limiterOn, float fs);

namespace wave {
struct Block;
struct Watch;
// A segment kernel (tarn_segments.h).
using SegmentKernel = int(bool limiter, bool accumulate, stereo::SectionPair (&band)[3],
                          stereo::LimiterPair& limiters, const Block& io, int start, int n,
                          const Watch& changed);
}  // namespace wave

class TarnChain {
public:
    static constexpr int kSections = 6;  // low 1, mid 1, high 1, low 2, mid 2, high 2

    // The given kernel (one the processor runs, dsp::runs()), by default the
    // widest it runs. Every kernel gives the same bits.
    explicit TarnChain(dsp::Kernel kernel = dsp::fastestKernel(dsp::Kernel::kAvx2));
    TarnChain(const TarnChain&) = delete;
    TarnChain& operator=(const TarnChain&) = delete;
    // Any thread: replaces the design, or changes it in place under the
    // writers' lock (so concurrent writers never lose each other's changes).
    void setDesign(const TarnDesign& d) { design.publish(d); }
    template <class Change>
    void changeDesign(Change&& change) {
        design.update(change);
    }

    // Before processing starts: both limiters' gains back to 1.
    void resetGains();

    // Audio thread. n >= 0 samples per channel; inputs may be the outputs.
    // processReplacing stores the result, processAccumulating adds it.
    void processReplacing(const float* inL, const float* inR, float* outL, float* outR, int n);
    void processAccumulating(const float* inL, const float* inR, float* outL, float* outR, int n);

    // Audio thread (or a quiet one, in tests): the state as it stands, section
    // i (0 ... 5) and limiter i (0, 1) as copies.
    BandSection section(int i) const;
    OutputLimiter limiter(int i) const;

    // The recovery rule's view of the chain: every section's history and both
    // limiters' gains. Clearing zeroes the histories and returns the gains to
    // 1, as in a fresh chain; the design stays.
    bool memoriesSane() const;
    void clearMemories();

private:
    template <bool accumulate>
    void run(const float* inL, const float* inR, float* outL, float* outR, int n);
    void apply(const TarnDesign& d);

    // Audio thread. Pair j: band j's pass-1 section (low lanes) and its pass-2
    // section (high lanes); the limiters' gains likewise.
    stereo::SectionPair band[3];
    stereo::LimiterPair limiters;
    BandCoefficients pass[3];  // band j's coefficients, as the pairs hold them
    bool limiterOn = false;
    wave::SegmentKernel* segment;  // picked at construction
    unsigned long seen = Published<TarnDesign>::kNothingSeen;  // design last taken
    Published<TarnDesign> design;
};

}  // namespace tarn
