/*
 * Filters a stereo pair through a low shelf and then a high shelf, one sample at a time, with both
 * channels packed into a single SSE2 register. Coefficients and filter state are loaded from the
 * ShelfPair at the start of a block and stored back at its end. A newly published design is picked
 * up before any sample. The float path rounds each stage's output to float before it feeds state
 * or the next stage.
 */
#include "shelf_pair.h"

#include "dsp/peak_section_sse2.h"
#include "dsp/recovery.h"
#include "dsp/stereo_io.h"

namespace ilvane {

namespace {

// Loading, rounding and storing a stereo pair of each sample type.
struct FloatSamples {
    using Narrow = __m128;
    static __m128d load(const float* l, const float* r) { return dsp::stereo::loadPairWide(l, r); }
    // y rounded to float: kept as floats for the store, widened for the state.
    static __m128d round(__m128d y, __m128& narrow) {
        // Rounding to float and widening again keeps the double state equal to what a float filter
        // would hold.
        narrow = _mm_cvtpd_ps(y);
        return _mm_cvtps_pd(narrow);
    }
    static void store(float* l, float* r, __m128 narrow) { dsp::stereo::storePair(l, r, narrow); }
};

struct DoubleSamples {
    using Narrow = __m128d;
    static __m128d load(const double* l, const double* r) {
        return dsp::stereo::loadPairWide(l, r);
    }
    // Doubles need no rounding, so narrow is simply y.
    static __m128d round(__m128d y, __m128d& narrow) { return narrow = y; }
    static void store(double* l, double* r, __m128d v) { dsp::stereo::storePair(l, r, v); }
};

template <class Samples, class Sample>
void run(Published<ShelfDesign>& designs, ShelfPair<Sample>& pair, const Sample* inL,
         const Sample* inR, Sample* outL, Sample* outR, int frames) {
    dsp::PackedPeakSection low, high;
    low.setCoefficients(pair.low);
    high.setCoefficients(pair.high);
    low.loadState(pair.low);
    high.loadState(pair.high);
    for (int i = 0; i < frames; ++i) {
        // Checking on every sample lets a new design apply from the very next sample. Copying it
        // into the pair means the next block starts from the same coefficients.
        if (const ShelfDesign* d = designs.takeNewest(pair.seen)) {
            static_cast<dsp::PeakCoefficients&>(pair.low) = d->low;
            static_cast<dsp::PeakCoefficients&>(pair.high) = d->high;
            low.setCoefficients(d->low);
            high.setCoefficients(d->high);
        }
        typename Samples::Narrow narrow;
        const __m128d x = Samples::load(inL + i, inR + i);
        const __m128d y = Samples::round(low.output(x), narrow);
        low.push(x, y);
        // The high shelf is fed the low shelf's rounded output. This second round overwrites
        // narrow, so only the final result is stored.
        const __m128d z = Samples::round(high.output(y), narrow);
        high.push(y, z);
        Samples::store(outL + i, outR + i, narrow);
    }
    low.storeState(pair.low);
    high.storeState(pair.high);
    dsp::recoverAfterBlock(pair, outL, outR, frames);
}

}  // namespace

void processShelfPair(Published<ShelfDesign>& designs, ShelfPair<float>& pair, const float* inL,
                      const float* inR, float* outL, float* outR, int frames) {
    run<FloatSamples>(designs, pair, inL, inR, outL, outR, frames);
}

void processShelfPair(Published<ShelfDesign>& designs, ShelfPair<double>& pair,
                      const double* inL, const double* inR, double* outL, double* outR,
                      int frames) {
    run<DoubleSamples>(designs, pair, inL, inR, outL, outR, frames);
}

}  // namespace ilvane
