// The chain's inner loop works on two stereo samples at once, one in the two
// low lanes of an SSE register and one in the two high lanes: a band's pass-1
// and pass-2 sections (which share their coefficients), or limiter A and
// limiter B. Each lane rounds exactly as the scalar BandSection and
// OutputLimiter do. Everything a step runs is always inlined, so the wide
// kernel's unit builds its own copy (dsp/lanes.h).
#pragma once

#include <emmintrin.h>

#include "dsp/band_section.h"
#include "dsp/lanes.h"
#include "dsp/recovery.h"
#include "plugins/tarn/output_limiter.h"

namespace tarn {

using dsp::BandCoefficients;
using dsp::BandSection;
using dsp::kAntiDenormal;

namespace stereo {

// Lanes 0, 1: left and right of `first`; lanes 2, 3: those of `second`.
inline __m128 lanes(float firstL, float firstR, float secondL, float secondR) {
    return _mm_setr_ps(firstL, firstR, secondL, secondR);
}

// Keeps the lanes of `old` where `keep` is set, takes `now` elsewhere.
__attribute__((always_inline)) inline __m128 select(__m128 keep, __m128 old, __m128 now) {
    return dsp::F32x4::select(keep, old, now);
}

struct SectionPair {
    __m128 b0, b1, b2, a1, a2;
    __m128 x1, x2, y1, y2;

    void setCoefficients(const BandCoefficients& c) {
        b0 = _mm_set1_ps(c.b0);
        b1 = _mm_set1_ps(c.b1);
        b2 = _mm_set1_ps(c.b2);
        a1 = _mm_set1_ps(c.a1);
        a2 = _mm_set1_ps(c.a2);
    }
    void load(const BandSection& first, const BandSection& second) {
        setCoefficients(first);
        x1 = lanes(first.x1L, first.x1R, second.x1L, second.x1R);
        x2 = lanes(first.x2L, first.x2R, second.x2L, second.x2R);
        y1 = lanes(first.y1L, first.y1R, second.y1L, second.y1R);
        y2 = lanes(first.y2L, first.y2R, second.y2L, second.y2R);
    }
    void store(BandSection& first, BandSection& second) const {
        float v[4];
        _mm_storeu_ps(v, x1);
        first.x1L = v[0], first.x1R = v[1], second.x1L = v[2], second.x1R = v[3];
        _mm_storeu_ps(v, x2);
        first.x2L = v[0], first.x2R = v[1], second.x2L = v[2], second.x2R = v[3];
        _mm_storeu_ps(v, y1);
        first.y1L = v[0], first.y1R = v[1], second.y1L = v[2], second.y1R = v[3];
        _mm_storeu_ps(v, y2);
        first.y2L = v[0], first.y2R = v[1], second.y2L = v[2], second.y2R = v[3];
    }
    // b0·x + b1·x1 + b2·x2 − a1·y1 − a2·y2 + offset, in that order, with y1
    // held by the caller in `out` (in a register through a run of steps) and
    // the rest read from and written to this pair.
    __attribute__((always_inline)) void step(__m128 x, __m128& out) {
        __m128 y = _mm_add_ps(_mm_mul_ps(b0, x), _mm_mul_ps(b1, x1));
        y = _mm_add_ps(y, _mm_mul_ps(b2, x2));
        y = _mm_sub_ps(y, _mm_mul_ps(a1, out));
        y = _mm_sub_ps(y, _mm_mul_ps(a2, y2));
        y = _mm_add_ps(y, _mm_set1_ps(kAntiDenormal));
        x2 = x1;
        x1 = x;
        y2 = out;
        out = y;
    }
    // As step, but the lanes set in `keep` hold no sample: their history stays.
    __attribute__((always_inline)) void stepMasked(__m128 x, __m128& out, __m128 keep) {
        const __m128 oldX1 = x1, oldX2 = x2, oldY2 = y2, oldY1 = out;
        step(x, out);
        x1 = select(keep, oldX1, x1);
        x2 = select(keep, oldX2, x2);
        y2 = select(keep, oldY2, y2);
        out = select(keep, oldY1, out);
    }
};

// The limiters' state between blocks: release coefficients and the gains
// (lanes as in SectionPair).
struct LimiterPair {
    __m128d releaseFirst, releaseSecond;
    __m128 gain;

    void load(const OutputLimiter& first, const OutputLimiter& second) {
        releaseFirst = _mm_set1_pd(first.releaseCoefficient());
        releaseSecond = _mm_set1_pd(second.releaseCoefficient());
        gain = lanes(first.leftGain(), first.rightGain(), second.leftGain(), second.rightGain());
    }
    void store(OutputLimiter& first, OutputLimiter& second) const {
        float v[4];
        _mm_storeu_ps(v, gain);
        first.setGains(v[0], v[1]);
        second.setGains(v[2], v[3]);
    }
};

// The limiters' step on a LimiterPair's four lanes, OutputLimiter::limit lane
// by lane. Release (made from the LimiterPair) computes the release in double
// precision, gain + (target − gain)·release, for all four lanes: with two
// 128-bit vectors (PairRelease) or, in the AVX2 kernel, one 256-bit vector.
template <class Release>
struct LimiterStep {
    Release release;

    explicit LimiterStep(const LimiterPair& pair) : release(pair) {}

    // The limiters' table entries for indexes i (given as floats, exact), as
    // OutputLimiter::tableValue computes them: the same bits as reading the
    // tables, without reading them (a random read per lane and step).
    __attribute__((always_inline)) static __m128 entries(__m128 i) {
        const __m128 x = _mm_mul_ps(i, _mm_set1_ps(1.0f / OutputLimiter::kTableScale));
        const __m128 one = _mm_set1_ps(1.0f);
        return select(_mm_cmplt_ps(x, one), one, _mm_div_ps(one, x));
    }
    // t(i) + (t(i + 1) − t(i))·r. Where every index is below
    // kUnityEntries − 1 both entries are 1, and so is the result for the r in
    // [0, 1) every level gives: the divisions are left out.
    __attribute__((always_inline)) static __m128 target(__m128i i, __m128 index, __m128 r) {
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmplt_epi32(
                i, _mm_set1_epi32(OutputLimiter::kUnityEntries - 1)))) == 0xF)
            return _mm_set1_ps(1.0f);
        const __m128 t0 = entries(index);
        const __m128 t1 = entries(_mm_add_ps(index, _mm_set1_ps(1.0f)));
        return _mm_add_ps(t0, _mm_mul_ps(_mm_sub_ps(t1, t0), r));
    }
    // As step, but the lanes set in `keep` hold no sample: their gains stay.
    __attribute__((always_inline)) __m128 stepMasked(__m128 x, __m128& gain, __m128 keep) const {
        const __m128 old = gain;
        const __m128 y = step(x, gain);
        gain = select(keep, old, gain);
        return y;
    }
    // The step with the gains held by the caller (in a register through a run of steps).
    __attribute__((always_inline)) __m128 step(__m128 x, __m128& gain) const {
        const __m128 sign = _mm_set1_ps(-0.0f);
        // x − x·x·x·(1/6). Below 1e-10 the cubic term is far under half an ulp
        // of x, so it is left out there: the same result without the slow
        // underflow of x·x·x on the offsets that silence leaves.
        __m128 audible = _mm_cmpge_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(1e-10f));
        __m128 c = _mm_and_ps(x, audible);
        x = _mm_sub_ps(x, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(c, c), c), _mm_set1_ps(0.16666667f)));
        __m128 e = _mm_mul_ps(_mm_andnot_ps(sign, x), _mm_set1_ps(OutputLimiter::kTableScale));
        // minps answers its second operand for a NaN level: the clamped index.
        e = _mm_min_ps(e, _mm_set1_ps(OutputLimiter::kMaxIndex));
        const __m128i i = _mm_cvttps_epi32(e);
        const __m128 index = _mm_cvtepi32_ps(i);
        const __m128 r = _mm_sub_ps(e, index);
        const __m128 target = LimiterStep::target(i, index, r);
        const __m128 follow = release(gain, _mm_sub_ps(target, gain));
        const __m128 attack = _mm_cmplt_ps(target, gain);
        gain = select(attack, target, follow);
        return _mm_mul_ps(x, gain);
    }
};

// The release with two 128-bit vectors of doubles: limiter A's lanes, then B's.
struct PairRelease {
    __m128d first, second;

    explicit PairRelease(const LimiterPair& pair)
        : first(pair.releaseFirst), second(pair.releaseSecond) {}

    __attribute__((always_inline)) __m128 operator()(__m128 gain, __m128 distance) const {
        const __m128d followFirst =
            _mm_add_pd(_mm_cvtps_pd(gain), _mm_mul_pd(_mm_cvtps_pd(distance), first));
        const __m128d followSecond =
            _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(gain, gain)),
                       _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(distance, distance)), second));
        return _mm_movelh_ps(_mm_cvtpd_ps(followFirst), _mm_cvtpd_ps(followSecond));
    }
};

using Sse2Limiter = LimiterStep<PairRelease>;

// The recovery rule's test on the kernels' layout: true when every memory of
// the pairs and every limiter gain is finite and within dsp::kRunawayLevel, as
// TarnChain::memoriesSane judges the sections and limiters once stored. A
// compare a vector: at short blocks the test weighs as much as the samples.
__attribute__((always_inline)) inline bool pairsSane(const SectionPair (&band)[3],
                                                     const LimiterPair& limiters) {
    const __m128 level = _mm_set1_ps(static_cast<float>(dsp::kRunawayLevel));
    const __m128 sign = _mm_set1_ps(-0.0f);
    // !(|v| <= level): past the level, or NaN.
    auto bad = [&](__m128 v) { return _mm_cmpnle_ps(_mm_andnot_ps(sign, v), level); };
    __m128 any = bad(limiters.gain);
    for (const SectionPair& p : band)
        any = _mm_or_ps(any, _mm_or_ps(_mm_or_ps(bad(p.x1), bad(p.x2)),
                                       _mm_or_ps(bad(p.y1), bad(p.y2))));
    return _mm_movemask_ps(any) == 0;
}

}  // namespace stereo

}  // namespace tarn
