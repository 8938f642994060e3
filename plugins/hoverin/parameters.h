// The phaser's parameters, and how their normalised values map to the units
// its channels use. Plain functions of their argument: safe on any thread.
#pragma once

#include <iterator>

#include "host/parameter_table.h"

namespace hoverin {

enum Parameter { kDryWet, kFeedback, kRate, kRange, kFrequency, kOutGain, kNumParams };

// One entry of the Rate table: its name and its speed in sweep cycles per second.
struct RateDivision {
    const char* name;
    float value;
};

inline constexpr int kRateDivisions = 10;

// The division of index 0 ... 9 ("1/32" ... "16/1"); null for any other index.
const RateDivision* rateDivision(int index);
// The divisions' names, index 0 ... 9.
extern const char* const kRateNames[kRateDivisions];

// A host value as the mappings take it: within 0 ... 1, a NaN taken as 0. The
// stored parameter keeps the value as sent; only what reaches the sound is kept here.
float mappedValue(float value);

// ⌊9·x⌋ in 32-bit float: 0 ... 8 in ninths of x, 9 only for x = 1.
float rateIndexFor(float x);
// Whole octaves: the integer part of 5·x + 1 (1 ... 6; 6 only for x = 1).
float octavesFor(float x);
// Lowest sweep frequency in Hz: 40 · 100^x in 32-bit float (40 ... 4000).
float frequencyHzFor(float x);
// The Out Gain display figure: 48 · log10(max(x, 0.01)) in 32-bit float (-96 ... 0).
float outGainDbFor(float x);

// Values in units as the effect computes them from a host value: percent
// (100·x as sent), the division index, whole octaves, Hz and the linear gain.
float percentUnits(float x);
float rateUnits(float x);
float octaveUnits(float x);
float frequencyUnits(float x);
float gainUnits(float x);

// Each the inverse of its mapping. Division i gives the middle of the values
// whose ⌊9·x⌋ is i (the last division is 1 alone); n octaves a value whose
// integer part of 5·x + 1 is n (1 octave: the default, 0.15).
float fromPercent(float pc);
float fromRate(float i);
float fromOctaves(float n);
float fromHz(float hz);

// Texts of 5 characters for the percentages and the Out Gain figure, 6 for
// the frequency, 1 for the octaves, and the division's name.
void percentDisplay(float x, char* text);
void rateDisplay(float x, char* text);
void rangeDisplay(float x, char* text);
void frequencyDisplay(float x, char* text);
void outGainDisplay(float x, char* text);

using params::Kind;
using params::Unit;

// Names are cut at 9 characters, labels at 8 (Rate's is empty).
inline constexpr params::Row kParameters[] = {
    {"Dry Wet", 9, nullptr, "%", 8, 0.5f, Kind::continuous, 0, Unit::percent, false, 0, 100,
     percentUnits, fromPercent, percentDisplay, nullptr, nullptr},
    {"Feedback", 9, nullptr, "%", 8, 0.0f, Kind::continuous, 0, Unit::percent, false, 0, 100,
     percentUnits, fromPercent, percentDisplay, nullptr, nullptr},
    {"Rate", 9, nullptr, "", 8, 0.5f, Kind::stepped, kRateDivisions - 1, Unit::none, false, 0, kRateDivisions - 1,
     rateUnits, fromRate, rateDisplay, nullptr, kRateNames},
    {"Range", 9, nullptr, "Octaves", 8, 0.15f, Kind::stepped, 5, Unit::octaves, false, 1, 6,
     octaveUnits, fromOctaves, rangeDisplay, nullptr, nullptr},
    {"Frequency", 9, nullptr, "Hz", 8, 0.8f, Kind::continuous, 0, Unit::hertz, true, 40, 4000,
     frequencyUnits, fromHz, frequencyDisplay, nullptr, nullptr},
    // The display is 48 · log10 of the gain, not its decibels.
    {"Out Gain", 9, nullptr, "dB", 8, 1.0f, Kind::continuous, 0, Unit::factor, false, 0, 1,
     gainUnits, params::sameValue, outGainDisplay, nullptr, nullptr},
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace hoverin
