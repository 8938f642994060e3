// Vectors of floats and doubles at 128, 256 and 512 bits, one family with the
// same members at every width, so that a kernel is written once as a template
// on its lanes and built once per width. Every operation is the plain per-lane
// IEEE one (never a fused multiply-add, which rounds once where the scalar
// reference rounds twice), so a kernel performs its scalar reference's
// operations lane by lane, in the same order, and gives the same bits.
//
// Stereo layout: a vector holds stereo pairs (left, right), pair q in lanes
// 2q and 2q + 1 (a stage, section or sample per pair, as the kernel chooses).
//
// Keeping wide instructions out of the baseline (the one rule):
//  * The plug-in is built for baseline x86-64 (SSE2). A kernel for 256 or 512
//    bits lives in a translation unit of its own, whose name ends in _avx2 or
//    _avx512, listed in the plug-in's CMake with wide_kernel_sources()
//    (cmake/WideKernels.cmake), which gives it -mavx2 or -mavx512f
//    -mavx512vl -mavx512dq. The 256- and 512-bit types below exist only
//    there.
//  * A wide translation unit defines no vector code the linker could merge
//    with a baseline copy: the lane types are in an unnamed namespace, so
//    every template instantiated on them is the unit's own, and the shared
//    code it runs is in an unnamed namespace too (dsp/stereo_io.h) or always
//    inlined (dsp/newer_design.h, the plug-ins' step helpers). Its kernel
//    entry points are plain functions. The test wide_kernels_stay_apart
//    checks each wide object file: no weak (mergeable) symbol with AVX code.
//  * Which kernel runs is decided once, at construction (dsp/cpu_features.h).
#pragma once

#include <immintrin.h>

#include <utility>

namespace dsp {
namespace {

#define DSP_LANE __attribute__((always_inline)) static inline

// 4 floats: two stereo pairs.
struct F32x4 {
    using V = __m128;
    using M = __m128i;  // one 32-bit integer a lane
    static constexpr int kLanes = 4;
    static constexpr int kPairs = 2;

    DSP_LANE V load(const float* p) { return _mm_loadu_ps(p); }
    DSP_LANE void store(float* p, V v) { _mm_storeu_ps(p, v); }
    DSP_LANE M loadIndex(const int* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    DSP_LANE V splat(float v) { return _mm_set1_ps(v); }
    DSP_LANE V zero() { return _mm_setzero_ps(); }
    DSP_LANE V mul(V a, V b) { return _mm_mul_ps(a, b); }
    DSP_LANE V add(V a, V b) { return _mm_add_ps(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm_sub_ps(a, b); }
    DSP_LANE V div(V a, V b) { return _mm_div_ps(a, b); }
    // The lanes of `chosen` where mask is all ones, those of `other` where it
    // is zero (a mask from a comparison: every lane all ones or zero).
    DSP_LANE V select(V mask, V chosen, V other) {
#ifdef __SSE4_1__
        return _mm_blendv_ps(other, chosen, mask);
#else
        return _mm_or_ps(_mm_and_ps(mask, chosen), _mm_andnot_ps(mask, other));
#endif
    }
    // All ones in the lanes whose index lies in (above, below), exclusive.
    DSP_LANE V between(M index, int above, int below) {
        return _mm_castsi128_ps(_mm_and_si128(_mm_cmpgt_epi32(index, _mm_set1_epi32(above)),
                                              _mm_cmpgt_epi32(_mm_set1_epi32(below), index)));
    }
    // Pair 0 of `first`, then pairs 0 .. kPairs − 2 of v: v moved up one pair.
    DSP_LANE V shiftIn(__m128 first, V v) { return _mm_movelh_ps(first, v); }
    // Pair q of v in lanes 0 and 1.
    template <int q>
    DSP_LANE __m128 pair(V v) {
        static_assert(q >= 0 && q < kPairs);
        if constexpr (q == 0) return v;
        else return _mm_movehl_ps(v, v);
    }
};

// 2 doubles: one stereo pair.
struct F64x2 {
    using V = __m128d;
    static constexpr int kLanes = 2;
    static constexpr int kPairs = 1;

    DSP_LANE V load(const double* p) { return _mm_loadu_pd(p); }
    DSP_LANE void store(double* p, V v) { _mm_storeu_pd(p, v); }
    // At an address aligned to the vector's size.
    DSP_LANE V loadAligned(const double* p) { return _mm_load_pd(p); }
    DSP_LANE void storeAligned(double* p, V v) { _mm_store_pd(p, v); }
    DSP_LANE V splat(double v) { return _mm_set1_pd(v); }
    DSP_LANE V zero() { return _mm_setzero_pd(); }
    DSP_LANE V mul(V a, V b) { return _mm_mul_pd(a, b); }
    DSP_LANE V add(V a, V b) { return _mm_add_pd(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm_sub_pd(a, b); }
    DSP_LANE V div(V a, V b) { return _mm_div_pd(a, b); }
    // Each lane rounded to a 32-bit float and widened back.
    DSP_LANE V roundToFloat(V v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    DSP_LANE V select(V mask, V chosen, V other) {
#ifdef __SSE4_1__
        return _mm_blendv_pd(other, chosen, mask);
#else
        return _mm_or_pd(_mm_and_pd(mask, chosen), _mm_andnot_pd(mask, other));
#endif
    }
    // `first`, then pairs 0 .. kPairs − 2 of v: v moved up one pair.
    DSP_LANE V shiftIn(__m128d first, V) { return first; }
    // The top pair of below, then pairs 0 .. kPairs − 2 of own: what a chain of
    // pairs hands on, when below holds the pairs just before own's.
    DSP_LANE V carry(V below, V) { return below; }
    DSP_LANE __m128d topPair(V v) { return v; }
};

#ifdef __AVX2__

// 8 floats: four stereo pairs.
struct F32x8 {
    using V = __m256;
    using M = __m256i;
    static constexpr int kLanes = 8;
    static constexpr int kPairs = 4;

    DSP_LANE V load(const float* p) { return _mm256_loadu_ps(p); }
    DSP_LANE void store(float* p, V v) { _mm256_storeu_ps(p, v); }
    DSP_LANE M loadIndex(const int* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    DSP_LANE V splat(float v) { return _mm256_set1_ps(v); }
    DSP_LANE V zero() { return _mm256_setzero_ps(); }
    DSP_LANE V mul(V a, V b) { return _mm256_mul_ps(a, b); }
    DSP_LANE V add(V a, V b) { return _mm256_add_ps(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm256_sub_ps(a, b); }
    DSP_LANE V div(V a, V b) { return _mm256_div_ps(a, b); }
    DSP_LANE V select(V mask, V chosen, V other) { return _mm256_blendv_ps(other, chosen, mask); }
    DSP_LANE V between(M index, int above, int below) {
        return _mm256_castsi256_ps(
            _mm256_and_si256(_mm256_cmpgt_epi32(index, _mm256_set1_epi32(above)),
                             _mm256_cmpgt_epi32(_mm256_set1_epi32(below), index)));
    }
    DSP_LANE V shiftIn(__m128 first, V v) {
        const V moved = _mm256_permutevar8x32_ps(v, _mm256_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5));
        return _mm256_blend_ps(moved, _mm256_castps128_ps256(first), 0x03);
    }
    template <int q>
    DSP_LANE __m128 pair(V v) {
        static_assert(q >= 0 && q < kPairs);
        __m128 half;
        if constexpr (q < 2) half = _mm256_castps256_ps128(v);
        else half = _mm256_extractf128_ps(v, 1);
        if constexpr (q % 2 == 0) return half;
        else return _mm_movehl_ps(half, half);
    }
};

// 4 doubles: two stereo pairs.
struct F64x4 {
    using V = __m256d;
    static constexpr int kLanes = 4;
    static constexpr int kPairs = 2;

    DSP_LANE V load(const double* p) { return _mm256_loadu_pd(p); }
    DSP_LANE void store(double* p, V v) { _mm256_storeu_pd(p, v); }
    DSP_LANE V loadAligned(const double* p) { return _mm256_load_pd(p); }
    DSP_LANE void storeAligned(double* p, V v) { _mm256_store_pd(p, v); }
    DSP_LANE V splat(double v) { return _mm256_set1_pd(v); }
    DSP_LANE V zero() { return _mm256_setzero_pd(); }
    DSP_LANE V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    DSP_LANE V add(V a, V b) { return _mm256_add_pd(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm256_sub_pd(a, b); }
    DSP_LANE V div(V a, V b) { return _mm256_div_pd(a, b); }
    DSP_LANE V roundToFloat(V v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    DSP_LANE V select(V mask, V chosen, V other) { return _mm256_blendv_pd(other, chosen, mask); }
    DSP_LANE V shiftIn(__m128d first, V v) {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(first), _mm256_castpd256_pd128(v), 1);
    }
    DSP_LANE V carry(V below, V own) { return _mm256_permute2f128_pd(below, own, 0x21); }
    DSP_LANE __m128d topPair(V v) { return _mm256_extractf128_pd(v, 1); }
};

#endif  // __AVX2__

#if defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512DQ__)

// 16 floats: eight stereo pairs.
struct F32x16 {
    using V = __m512;
    using M = __m512i;
    static constexpr int kLanes = 16;
    static constexpr int kPairs = 8;

    DSP_LANE V load(const float* p) { return _mm512_loadu_ps(p); }
    DSP_LANE void store(float* p, V v) { _mm512_storeu_ps(p, v); }
    DSP_LANE M loadIndex(const int* p) { return _mm512_loadu_si512(p); }
    DSP_LANE V splat(float v) { return _mm512_set1_ps(v); }
    DSP_LANE V zero() { return _mm512_setzero_ps(); }
    DSP_LANE V mul(V a, V b) { return _mm512_mul_ps(a, b); }
    DSP_LANE V add(V a, V b) { return _mm512_add_ps(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm512_sub_ps(a, b); }
    DSP_LANE V div(V a, V b) { return _mm512_div_ps(a, b); }
    DSP_LANE V select(V mask, V chosen, V other) {
        const __mmask16 m = _mm512_movepi32_mask(_mm512_castps_si512(mask));
        return _mm512_mask_blend_ps(m, other, chosen);
    }
    DSP_LANE V between(M index, int above, int below) {
        const __mmask16 m = _mm512_cmpgt_epi32_mask(index, _mm512_set1_epi32(above)) &
                            _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(below), index);
        return _mm512_castsi512_ps(_mm512_movm_epi32(m));
    }
    DSP_LANE V shiftIn(__m128 first, V v) {
        const V moved = _mm512_permutexvar_ps(
            _mm512_setr_epi32(0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13), v);
        return _mm512_mask_blend_ps(0x0003, moved, _mm512_castps128_ps512(first));
    }
    template <int q>
    DSP_LANE __m128 pair(V v) {
        static_assert(q >= 0 && q < kPairs);
        const __m128 quarter = _mm512_extractf32x4_ps(v, q / 2);
        if constexpr (q % 2 == 0) return quarter;
        else return _mm_movehl_ps(quarter, quarter);
    }
};

// 8 doubles: four stereo pairs.
struct F64x8 {
    using V = __m512d;
    static constexpr int kLanes = 8;
    static constexpr int kPairs = 4;

    DSP_LANE V load(const double* p) { return _mm512_loadu_pd(p); }
    DSP_LANE void store(double* p, V v) { _mm512_storeu_pd(p, v); }
    DSP_LANE V loadAligned(const double* p) { return _mm512_load_pd(p); }
    DSP_LANE void storeAligned(double* p, V v) { _mm512_store_pd(p, v); }
    DSP_LANE V splat(double v) { return _mm512_set1_pd(v); }
    DSP_LANE V zero() { return _mm512_setzero_pd(); }
    DSP_LANE V mul(V a, V b) { return _mm512_mul_pd(a, b); }
    DSP_LANE V add(V a, V b) { return _mm512_add_pd(a, b); }
    DSP_LANE V sub(V a, V b) { return _mm512_sub_pd(a, b); }
    DSP_LANE V div(V a, V b) { return _mm512_div_pd(a, b); }
    DSP_LANE V roundToFloat(V v) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(v)); }
    DSP_LANE V select(V mask, V chosen, V other) {
        const __mmask8 m = _mm512_movepi64_mask(_mm512_castpd_si512(mask));
        return _mm512_mask_blend_pd(m, other, chosen);
    }
    DSP_LANE V shiftIn(__m128d first, V v) { return carry(_mm512_broadcast_f64x2(first), v); }
    DSP_LANE V carry(V below, V own) {
        return _mm512_castsi512_pd(
            _mm512_alignr_epi64(_mm512_castpd_si512(own), _mm512_castpd_si512(below), 6));
    }
    DSP_LANE __m128d topPair(V v) { return _mm512_extractf64x2_pd(v, 3); }
};

#endif  // AVX-512 F, VL, DQ

// A vector of L with lane i holding f(i), built from the values themselves:
// a vector loaded from scalars just stored would wait for the stores to
// retire (a failed store-to-load forward), a cost that shows in every short
// block's set-up.
template <class L, class F>
DSP_LANE typename L::V fromLanes(F f) {
    return [&]<int... i>(std::integer_sequence<int, i...>) __attribute__((always_inline)) {
        return typename L::V{f(i)...};
    }(std::make_integer_sequence<int, L::kLanes>());
}

#undef DSP_LANE

}  // namespace
}  // namespace dsp
