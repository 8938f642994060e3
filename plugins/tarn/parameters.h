// Tarn's parameters: per band its frequency, its Q (as shown; the filter uses
// the band's frequency mapping for it) and its gain, and the limiter switch.
// The mappings of a normalised value p (0..1, not clamped) to the units of the
// bands are single precision throughout: the displays and the exact 0 dB at
// p = 0.5 depend on each rounding.
#pragma once

#include <cmath>
#include <iterator>

#include "host/parameter_table.h"

namespace tarn {

enum Parameter {
    kLowFrequency, kMidFrequency, kHighFrequency,
    kLowQ, kMidQ, kHighQ,
    kLowGain, kMidGain, kHighGain,
    kLimiter,
    kNumParams
};

inline float lowFrequencyHz(float p) { return p * 780.0f + 20.0f; }
inline float midFrequencyHz(float p) { return p * 6300.0f + 700.0f; }
inline float highFrequencyHz(float p) { return p * 15000.0f + 5000.0f; }
inline float gainDb(float p) { return (2.0f * p - 1.0f) * 12.0f; }
// Linear gain factor, 0.2512 to 3.981 for p in 0..1; exactly 1 at p = 0.5.
inline float gainFactor(float p) {
    float exponent = (2.0f * p - 1.0f) * 12.0f / 20.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
}
// The Q number shown to the user (0.1 to 10); the filter never uses it.
inline float qValue(float p) { return p * 9.9f + 0.1f; }
// The limiter runs for any value but 0.
inline float limiterOn(float p) { return p != 0.0f ? 1.0f : 0.0f; }

// Each the inverse of the linear mapping above, in double precision.
float lowFromHz(float hz);
float midFromHz(float hz);
float highFromHz(float hz);
float fromQ(float q);
float fromDb(float db);
// A switch value of at least 0.5 is on.
float fromSwitch(float on);

// The value in units of each mapping, or p itself for the limiter, with
// eight characters ("20.00000", "0.100000", "-12.0000").
void lowFrequencyDisplay(float p, char* text);
void midFrequencyDisplay(float p, char* text);
void highFrequencyDisplay(float p, char* text);
void qDisplay(float p, char* text);
void gainDisplay(float p, char* text);
void limiterDisplay(float p, char* text);

using params::Kind;
using params::Unit;

// Several names are longer than the eight characters the interface promises;
// they are written whole, each copy bounded to the text's own length (hosts
// hand name buffers far larger). A label buffer is only eight characters and
// a terminator, so the limiter's label is cut there ("Limiter ").
inline constexpr int kWhole = params::kWholeText;
constexpr params::Row frequencyRow(const char* name, float minimum, float maximum, float (*toUnits)(float),
                                   float (*fromUnits)(float), void (*display)(float, char*)) {
    return {name, kWhole, nullptr, "Hz", kWhole, 0.0f, Kind::continuous, 0, Unit::hertz, false, minimum, maximum,
            toUnits, fromUnits, display, nullptr, nullptr};
}
constexpr params::Row qRow(const char* name) {
    return {name, kWhole, nullptr, "Q", kWhole, 0.0f, Kind::continuous, 0, Unit::q, false, 0.1f, 10,
            qValue, fromQ, qDisplay, nullptr, nullptr};
}
constexpr params::Row gainRow(const char* name) {
    return {name, kWhole, nullptr, "dB", kWhole, 0.5f, Kind::continuous, 0, Unit::decibel, false, -12, 12,
            gainDb, fromDb, gainDisplay, nullptr, nullptr};
}
inline constexpr params::Row kParameters[] = {
    frequencyRow("Low Frequency", 20, 800, lowFrequencyHz, lowFromHz, lowFrequencyDisplay),
    frequencyRow("Mid Frequency", 700, 7000, midFrequencyHz, midFromHz, midFrequencyDisplay),
    frequencyRow("High Frequency", 5000, 20000, highFrequencyHz, highFromHz, highFrequencyDisplay),
    qRow("Low Q"),
    qRow("Mid Q"),
    qRow("High Q"),
    gainRow("Low Gain"),
    gainRow("Mid Gain"),
    gainRow("High Gain"),
    {"Limiter", kWhole, nullptr, "Limiter OnOff", 8, 0.0f, Kind::toggle, 0, Unit::none, false, 0, 1,
     limiterOn, fromSwitch, limiterDisplay, nullptr, nullptr},
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace tarn
