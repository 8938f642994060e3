// A stereo frame between the host's two channel buffers and the low pair of a
// vector (left in lane 0, right in lane 1): the loads and stores every kernel
// shares. Internal linkage and always inlined, so a wide kernel's unit builds
// its own copy (dsp/lanes.h).
#pragma once

#include <emmintrin.h>

namespace dsp::stereo {
namespace {

#define DSP_STEREO_IO __attribute__((always_inline)) inline

// Two floats in lanes 0 and 1 (lanes 2 and 3 zero).
DSP_STEREO_IO __m128 loadPair(const float* l, const float* r) {
    return _mm_unpacklo_ps(_mm_load_ss(l), _mm_load_ss(r));
}
// The frame as two doubles: floats widened exactly.
DSP_STEREO_IO __m128d loadPairWide(const float* l, const float* r) {
    return _mm_cvtps_pd(loadPair(l, r));
}
DSP_STEREO_IO __m128d loadPairWide(const double* l, const double* r) {
    return _mm_loadh_pd(_mm_load_sd(l), r);
}
// The frame as two doubles holding 32-bit values: doubles are rounded to
// float first (for filters that compute on 32-bit samples in either precision).
DSP_STEREO_IO __m128d loadPairAsFloat(const float* l, const float* r) {
    return loadPairWide(l, r);
}
DSP_STEREO_IO __m128d loadPairAsFloat(const double* l, const double* r) {
    return _mm_cvtps_pd(_mm_cvtpd_ps(loadPairWide(l, r)));
}

// Lanes 0 and 1 to the two buffers, replacing or adding.
DSP_STEREO_IO void storePair(float* l, float* r, __m128 v) {
    *l = _mm_cvtss_f32(v);
    *r = _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}
DSP_STEREO_IO void addPair(float* l, float* r, __m128 v) {
    *l += _mm_cvtss_f32(v);
    *r += _mm_cvtss_f32(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
}
// Two doubles to float buffers (rounded) or to double buffers (as they are).
DSP_STEREO_IO void storePair(float* l, float* r, __m128d v) { storePair(l, r, _mm_cvtpd_ps(v)); }
DSP_STEREO_IO void storePair(double* l, double* r, __m128d v) {
    _mm_storel_pd(l, v);
    _mm_storeh_pd(r, v);
}

#undef DSP_STEREO_IO

}  // namespace
}  // namespace dsp::stereo
