// Every member of a lane type (dsp/lanes.h) against the scalar operation it
// stands for, lane by lane, on values that include signed zeros, infinities,
// NaN, denormals and values that round differently as floats. Included by one
// test unit per width, each built for its instruction set; returns what
// failed, empty when everything matched bit for bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dsp/lanes.h"

namespace lanestest {
namespace {

// Equality by bytes, so 0 and -0 differ and two NaNs match only with the same bits; callers also
// accept any pair of NaNs.
template <class T>
bool same(T a, T b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
std::vector<T> values(int n, unsigned seed) {
    // Twelve values that stress exact rounding. The modulus 12 on the next line must match this
    // count.
    const T special[] = {T(0), -T(0), std::numeric_limits<T>::infinity(),
                         -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(),
                         std::numeric_limits<T>::denorm_min(), T(1) / T(3), T(-7.25), T(1e-30),
                         T(3.4e38), T(0.1), T(-2)};
    std::vector<T> v(n);
    unsigned x = seed;
    for (int i = 0; i < n; ++i) {
        // A linear congruential step. Unsigned wrap-around is defined, so each seed gives the same
        // sequence on every run.
        x = x * 1664525u + 1013904223u;
        // When the top four bits are below 4 (a quarter of draws), one of the specials is picked.
        // Otherwise a 16-bit field is centred and divided by 97: a field of 32865 gives (32865 -
        // 32768) / 97 = 1.0, and the range is about ±337.8.
        v[i] = (x >> 28) < 4 ? special[(x >> 8) % 12] : T((int((x >> 8) & 0xFFFF) - 32768) / 97.0);
    }
    return v;
}

// The arithmetic, select, splat and zero of lanes L of element T.
template <class L, class T>
void checkCommon(const char* name, std::vector<std::string>& failed) {
    // kLanes sizes the stack arrays below, so it must be a compile-time constant.
    constexpr int n = L::kLanes;
    auto fail = [&](const char* what, int lane) {
        failed.push_back(std::string(name) + "::" + what + " lane " + std::to_string(lane));
    };
    for (unsigned seed = 1; seed < 40; ++seed) {
        // The second operand's seed, seed * 7 + 3, keeps a and b from being the same sequence.
        const std::vector<T> a = values<T>(n, seed), b = values<T>(n, seed * 7 + 3);
        alignas(64) T out[n];
        auto check = [&](const char* what, typename L::V v, auto scalar) {
            L::store(out, v);
            for (int i = 0; i < n; ++i)
                if (!same(out[i], scalar(i)) && !(std::isnan(out[i]) && std::isnan(scalar(i))))
                    fail(what, i);
        };
        const auto va = L::load(a.data()), vb = L::load(b.data());
        check("load/store", va, [&](int i) { return a[i]; });
        // The cast rounds the scalar result to T, the precision the lanes compute in.
        check("mul", L::mul(va, vb), [&](int i) { return T(a[i] * b[i]); });
        check("add", L::add(va, vb), [&](int i) { return T(a[i] + b[i]); });
        check("sub", L::sub(va, vb), [&](int i) { return T(a[i] - b[i]); });
        check("div", L::div(va, vb), [&](int i) { return T(a[i] / b[i]); });
        check("splat", L::splat(a[0]), [&](int) { return a[0]; });
        check("zero", L::zero(), [&](int) { return T(0); });
        // A comparison's mask: all ones where a < b.
        using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
        alignas(64) T mask[n];
        for (int i = 0; i < n; ++i) {
            // A comparison with NaN is false, so such lanes get mask 0 and select must give b.
            const Bits m = a[i] < b[i] ? ~Bits(0) : 0;
            std::memcpy(&mask[i], &m, sizeof m);
        }
        check("select", L::select(L::load(mask), va, vb),
              [&](int i) { return a[i] < b[i] ? a[i] : b[i]; });
        if constexpr (sizeof(T) == 8)
            check("roundToFloat", L::roundToFloat(va),
                  [&](int i) { return T(static_cast<float>(a[i])); });
    }
}

// Float lanes: between, shiftIn and pair<q>.
template <class L>
void checkFloat(const char* name, std::vector<std::string>& failed) {
    checkCommon<L, float>(name, failed);
    constexpr int n = L::kLanes;
    auto fail = [&](const char* what, int lane) {
        failed.push_back(std::string(name) + "::" + what + " lane " + std::to_string(lane));
    };
    alignas(64) float out[n];
    alignas(64) int index[n];
    // Adjacent lanes share an index: four lanes give 3, 3, 4, 4.
    for (int i = 0; i < n; ++i) index[i] = i / 2 + 3;
    // The bounds run past the indices on both sides and include below == above, an empty range, so
    // every lane must be 0 there.
    for (int above = 0; above < n / 2 + 5; ++above)
        for (int below = above; below < n / 2 + 6; ++below) {
            L::store(out, L::between(L::loadIndex(index), above, below));
            for (int i = 0; i < n; ++i) {
                std::uint32_t bits;
                std::memcpy(&bits, &out[i], 4);
                // Exclusive on both ends: an index equal to above or below gives 0.
                if (bits != (index[i] > above && index[i] < below ? ~0u : 0u)) fail("between", i);
            }
        }
    const std::vector<float> v = values<float>(n, 5), first = values<float>(4, 9);
    // The first two lanes come from the 128-bit vector's low two floats, the rest are v moved up
    // two lanes, and v's last two lanes are dropped.
    L::store(out, L::shiftIn(_mm_loadu_ps(first.data()), L::load(v.data())));
    for (int i = 0; i < n; ++i) {
        const float want = i < 2 ? first[i] : v[i - 2];
        if (!same(out[i], want) && !(std::isnan(out[i]) && std::isnan(want))) fail("shiftIn", i);
    }
    // An immediately called template lambda folds over q = 0 .. kPairs-1. Each pair<q> must hold
    // lanes 2q and 2q+1 in its low two floats; p's upper two are not checked.
    [&]<int... q>(std::integer_sequence<int, q...>) {
        (([&] {
             float p[4];
             _mm_storeu_ps(p, L::template pair<q>(L::load(v.data())));
             for (int c = 0; c < 2; ++c)
                 if (!same(p[c], v[2 * q + c]) && !(std::isnan(p[c]) && std::isnan(v[2 * q + c])))
                     fail("pair", 2 * q + c);
         }()),
         ...);
    }(std::make_integer_sequence<int, L::kPairs>());
}

// Double lanes: aligned memory, shiftIn, carry and topPair.
template <class L>
void checkDouble(const char* name, std::vector<std::string>& failed) {
    checkCommon<L, double>(name, failed);
    constexpr int n = L::kLanes;
    auto fail = [&](const char* what, int lane) {
        failed.push_back(std::string(name) + "::" + what + " lane " + std::to_string(lane));
    };
    alignas(64) double below[n], own[n], out[n];
    // Distinct finite values, so plain != is exact here.
    for (int i = 0; i < n; ++i) below[i] = 100 + i, own[i] = 200 + i;
    L::storeAligned(out, L::loadAligned(own));
    for (int i = 0; i < n; ++i)
        if (out[i] != own[i]) fail("loadAligned/storeAligned", i);
    L::store(out, L::carry(L::load(below), L::load(own)));
    for (int i = 0; i < n; ++i)
        if (out[i] != (i < 2 ? below[n - 2 + i] : own[i - 2])) fail("carry", i);
    L::store(out, L::shiftIn(_mm_setr_pd(-1, -2), L::load(own)));
    // _mm_setr_pd fills lane 0 with -1 and lane 1 with -2, hence -1.0 - i.
    for (int i = 0; i < n; ++i)
        if (out[i] != (i < 2 ? -1.0 - i : own[i - 2])) fail("shiftIn", i);
    double top[2];
    _mm_storeu_pd(top, L::topPair(L::load(own)));
    for (int c = 0; c < 2; ++c)
        if (top[c] != own[n - 2 + c]) fail("topPair", n - 2 + c);
}

}  // namespace
}  // namespace lanestest
