/*
 * Maps normalised host values in 0 ... 1 to the phaser's units, back again, and to display text.
 * The unit functions clamp through mappedValue before applying the rate, octave and frequency
 * curves; the from functions invert those curves; the display functions format the clamped units.
 * One division table backs both rateDivision and kRateNames.
 */
#include "plugins/hoverin/parameters.h"

#include <algorithm>
#include <cmath>

#include "host/number_text.h"

namespace hoverin {

namespace {

// Sorted by speed, so a larger index always sweeps faster.
constexpr RateDivision kDivisions[kRateDivisions] = {
    {"1/32", 0.03125f}, {"1/16", 0.0625f}, {"1/8", 0.125f}, {"1/4", 0.25f}, {"1/2", 0.5f},
    {"1/1", 1.0f},      {"2/1", 2.0f},     {"4/1", 4.0f},   {"8/1", 8.0f},  {"16/1", 16.0f},
};

}  // namespace

const char* const kRateNames[kRateDivisions] = {
    kDivisions[0].name, kDivisions[1].name, kDivisions[2].name, kDivisions[3].name, kDivisions[4].name,
    kDivisions[5].name, kDivisions[6].name, kDivisions[7].name, kDivisions[8].name, kDivisions[9].name,
};

const RateDivision* rateDivision(int index) {
    return index >= 0 && index < kRateDivisions ? &kDivisions[index] : nullptr;
}

float mappedValue(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // also a NaN
    return value > 1.0f ? 1.0f : value;
}

// Example: x = 0.5 gives floor(4.5) = 4, the default 1/2 division.
float rateIndexFor(float x) { return std::floor(9.0f * x); }

float octavesFor(float x) { return std::trunc(5.0f * x + 1.0f); }

// Example: the default 0.8 gives 40 · 100^0.8 ≈ 1592 Hz.
float frequencyHzFor(float x) { return 40.0f * std::pow(100.0f, x); }

float outGainDbFor(float x) {
    const float floor = 0.01f;
    return 48.0f * std::log10(x < floor ? floor : x);
}

float percentUnits(float x) { return 100.0f * x; }
float rateUnits(float x) { return rateIndexFor(mappedValue(x)); }
float octaveUnits(float x) { return octavesFor(mappedValue(x)); }
float frequencyUnits(float x) { return frequencyHzFor(mappedValue(x)); }
float gainUnits(float x) { return mappedValue(x); }

float fromPercent(float pc) { return static_cast<float>(pc / 100.0); }
// Example: fromRate(4) = 4.5 / 9 = 0.5, which rateIndexFor maps back to 4.
float fromRate(float i) { return i >= 9.0f ? 1.0f : static_cast<float>((std::floor(i) + 0.5) / 9.0); }
float fromOctaves(float n) { return std::min(1.0f, static_cast<float>((std::floor(n) - 1.0) / 5.0 + 0.15)); }
float fromHz(float hz) { return static_cast<float>(std::log(hz / 40.0) / std::log(100.0)); }

void percentDisplay(float x, char* text) { float2string(100.0f * x, text, 5); }
void rateDisplay(float x, char* text) {
    // rateUnits clamps through mappedValue, so the index is 0 ... 9 and the lookup is never null.
    vstCopyText(text, rateDivision(static_cast<int>(rateUnits(x)))->name, params::kDisplayLength);
}
void rangeDisplay(float x, char* text) { int2string(static_cast<int>(octaveUnits(x)), text, 1); }
void frequencyDisplay(float x, char* text) { float2string(frequencyUnits(x), text, 6); }
void outGainDisplay(float x, char* text) { float2string(outGainDbFor(mappedValue(x)), text, 5); }

}  // namespace hoverin
