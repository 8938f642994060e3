// Stereo sample pairs in SSE2 registers: two pairs (left, right) to a vector,
// pair q in lanes 2q and 2q + 1. Every operation is the plain per-lane IEEE
// one (no fused multiply-add), so a kernel written with these rounds as its
// scalar reference does. The AVX2 counterpart (stereo_lanes_avx2.h) has the
// same members for four pairs to a vector.
#pragma once

#include <emmintrin.h>

namespace dsp {

struct Sse2Lanes {
    using V = __m128;   // pairs of floats
    using M = __m128i;  // one 32-bit integer a lane
    static constexpr int kPairs = 2;

    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static M loadIndex(const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V splat(float v) { return _mm_set1_ps(v); }
    static V zero() { return _mm_setzero_ps(); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    // The lanes of `chosen` where mask is set, those of `other` elsewhere.
    static V select(V mask, V chosen, V other) {
        return _mm_or_ps(_mm_and_ps(mask, chosen), _mm_andnot_ps(mask, other));
    }
    // All ones in the lanes whose index lies in (above, below), exclusive.
    static V between(M index, int above, int below) {
        return _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(index, _mm_set1_epi32(above)),
                                              _mm_cmpgt_epi32(_mm_set1_epi32(below), index)));
    }
    // Pair 0 of `first`, then pairs 0 .. kPairs − 2 of v: v moved up one pair.
    static V shiftIn(__m128 first, V v) { return _mm_movelh_ps(first, v); }
    // Pair q of v in lanes 0 and 1.
    template <int q>
    static __m128 pair(V v) {
        static_assert(q >= 0 && q < kPairs);
        if constexpr (q == 0) return v;
        else return _mm_movehl_ps(v, v);
    }
};

}  // namespace dsp
