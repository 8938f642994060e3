// Ilvane's parameters: the two shelf gains (-12 to +12 dB) and the Reset that
// returns both to 0 dB.
#pragma once

#include <iterator>

#include "host/parameter_table.h"

namespace ilvane {

enum Parameter { kLowGain, kHighGain, kReset, kNumParams };

// Normalised gain to dB: (v * 2 - 1) * 12 in 64-bit arithmetic, rounded to float.
float gainDb(float v);
// dB to the normalised value whose gain is that dB: (dB + 12) / 24.
float gainFromDb(float db);
// Truncation toward zero of a host's value, defined for every float.
int truncateToInt(float value);

// The gain in dB with eight characters ("0.000000", "-12.0000").
void gainDisplay(float v, char* text);
// Reset's value truncated to an integer: an empty text for 0 (all it ever
// reads back), "1" for 1.
void resetDisplay(float v, char* text);
// A typed gain: "<number>", "<number> dB" or "<number>dB" (any case, spaces
// around), held to -12..+12 dB; false for anything else and for a number that
// is not finite.
bool parseGain(const char* text, float& normalised);

using params::Kind;
using params::Unit;

inline constexpr params::Row kParameters[] = {
    {"Low Gain", 9, nullptr, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -12.0f, 12.0f,
     gainDb, gainFromDb, gainDisplay, parseGain, nullptr},
    {"High Gain", 9, nullptr, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -12.0f, 12.0f,
     gainDb, gainFromDb, gainDisplay, parseGain, nullptr},
    // Any write resets both gains; no label is written.
    {"Reset", 5, nullptr, nullptr, 0, 0.0f, Kind::trigger, 0, Unit::none, false, 0.0f, 1.0f,
     params::sameValue, params::sameValue, resetDisplay, nullptr, nullptr},
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace ilvane
