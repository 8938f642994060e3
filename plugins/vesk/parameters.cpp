/*
 * Maps a normalised value 0..1 to a gain of −12..+12 dB and back, snapping a small window around
 * 0.5 to exactly 0 dB.
 */
#include "plugins/vesk/parameters.h"

#include <cmath>

#include "host/number_text.h"

namespace vesk {

float gainDb(float p) { return (2.0f * p - 1.0f) * 12.0f; }

float gainFactor(float p) { return std::pow(10.0f, (2.0f * p - 1.0f) * 12.0f / 20.0f); }

float snapToCentre(float p) { return (p >= 0.495f && p <= 0.505f) ? 0.5f : p; }

float playedDb(float p) { return gainDb(snapToCentre(p)); }

// Example: 6 dB gives (6 + 12) / 24 = 0.75.
float fromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }

void gainDisplay(float p, char* text) { float2string(playedDb(p), text, params::kDisplayLength); }

}  // namespace vesk
