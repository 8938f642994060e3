// What both chain kernels share: the sample conversions and the segment loop
// that feeds, steps and drains the pipeline. Included by each kernel's
// translation unit; everything here has internal linkage, so the copy built
// for AVX2 never stands in for the baseline one.
#pragma once

#include <immintrin.h>

#include "plugins/gelmira/chain_kernels.h"

namespace gelmira {
namespace {

inline __m128d narrowed(float l, float r) { return _mm_set_pd(r, l); }
inline __m128d narrowed(double l, double r) {
    return _mm_set_pd(static_cast<float>(r), static_cast<float>(l));
}

inline void store(__m128d v, float* l, float* r) {
    __m128 f = _mm_cvtpd_ps(v);
    *l = _mm_cvtss_f32(f);
    *r = _mm_cvtss_f32(_mm_shuffle_ps(f, f, 1));
}
inline void store(__m128d v, double* l, double* r) {
    __m128d f = _mm_cvtps_pd(_mm_cvtpd_ps(v));
    _mm_storel_pd(l, f);
    _mm_storeh_pd(r, f);
}

// Feeds samples until the block ends or check says a new set arrived, then
// drains. At step t stage k works on sample t − k; step(s, lo, hi, x) runs
// stages lo ... hi (each reading its predecessor's output of the previous
// step), x being stage 0's input, and returns stage hi's new output.
template <class Sample, class Step>
int runSegment(ChainState& s, const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
               int frames, NewerCheck check, Step&& step) {
    constexpr int last = ChainState::kDepth - 1;
    const __m128d wet = _mm_load_pd(s.mix);
    const __m128d keep = _mm_sub_pd(_mm_set1_pd(1.0), wet);
    auto emit = [&](int t, __m128d y) {
        const int i = t - last;
        const __m128d out = _mm_add_pd(_mm_mul_pd(wet, y),
                                       _mm_mul_pd(keep, _mm_load_pd(s.dry[i % ChainState::kRing])));
        store(out, outL + i, outR + i);
    };

    int fed = frames;
    int t = 0;
    for (; t < frames; ++t) {
        if (t > 0 && check.arrived(check.owner)) {
            fed = t;
            break;
        }
        const __m128d x = narrowed(inL[t], inR[t]);
        _mm_store_pd(s.dry[t % ChainState::kRing], x);
        const __m128d y = step(s, 0, t < last ? t : last, x);
        if (t >= last) emit(t, y);
    }
    for (; t < fed + last; ++t) {
        const __m128d y = step(s, t - fed + 1, t < last ? t : last, _mm_setzero_pd());
        if (t >= last) emit(t, y);
    }
    return fed;
}

}  // namespace
}  // namespace gelmira
