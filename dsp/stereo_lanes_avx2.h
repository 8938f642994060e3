// Stereo sample pairs in AVX registers: four pairs (left, right) to a vector,
// pair q in lanes 2q and 2q + 1. The members of Sse2Lanes, for kernels built
// in translation units compiled with -mavx2 (see dsp/cpu_features.h): include
// this only there.
#pragma once

#include <immintrin.h>

#ifndef __AVX2__
#error "stereo_lanes_avx2.h belongs to translation units compiled with -mavx2"
#endif

namespace dsp {

struct Avx2Lanes {
    using V = __m256;
    using M = __m256i;
    static constexpr int kPairs = 4;

    static V load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static M loadIndex(const int* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static V splat(float v) { return _mm256_set1_ps(v); }
    static V zero() { return _mm256_setzero_ps(); }
    static V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    static V add(V a, V b) { return _mm256_add_ps(a, b); }
    static V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V select(V mask, V chosen, V other) { return _mm256_blendv_ps(other, chosen, mask); }
    static V between(M index, int above, int below) {
        return _mm256_castsi256_ps(
            _mm256_and_si256(_mm256_cmpgt_epi32(index, _mm256_set1_epi32(above)),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(below), index)));
    }
    static V shiftIn(__m128 first, V v) {
        const V moved = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5));
        return _mm256_blend_ps(moved, _mm256_castps128_ps256(first), 0x03);
    }
    template <int q>
    static __m128 pair(V v) {
        static_assert(q >= 0 && q < kPairs);
        __m128 half;
        if constexpr (q < 2) half = _mm256_castps256_ps128(v);
        else half = _mm256_extractf128_ps(v, 1);
        if constexpr (q % 2 == 0) return half;
        else return _mm_movehl_ps(half, half);
    }
};

}  // namespace dsp
