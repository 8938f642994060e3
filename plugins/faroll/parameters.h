// Faroll's parameters: three band gains, three cut switches, three band
// frequencies and Reset. The mappings take normalised values (0 to 1) to the
// units of the band designs; constants are 32-bit floats used as doubles, and
// the results are rounded to float where the displays and exact values (0 dB
// at 0.5) depend on it. Values outside 0 to 1 are mapped by the same curves.
#pragma once

#include <iterator>

#include "host/parameter_table.h"

namespace faroll {

enum Parameter {
    kLowGain,
    kMidGain,
    kHighGain,
    kLowCut,
    kMidCut,
    kHighCut,
    kLowFreq,
    kMidFreq,
    kHighFreq,
    kReset,
    kNumParams
};

// Shelf gain in dB: 6.4 - 102.4 * 256^-x (-96 dB at 0, 0 dB at 0.5, +6 dB at 1).
float gainDbFromNormalized(float x);

// The mid band's gains in dB: each of its six sections carries sectionDb, and
// totalDb (six times that, as displayed) equals gainDbFromNormalized(x).
struct MidGains {
    float sectionDb;
    float totalDb;
};
MidGains midSectionGainDb(float x);
// The mid band's total gain in dB, midSectionGainDb(x).totalDb.
float midGainDb(float x);

// Low shelf edge in Hz: 70 Hz at 0, 250 Hz at 0.5, 500 Hz at 1.
float lowFreqFromNormalized(float x);
// Mid centre in Hz: 500 * 4^x.
float midFreqFromNormalized(float x);
// High shelf edge in Hz: 2000 Hz at 0, 3000 Hz at 0.5, 15000 Hz at 1.
float highFreqFromNormalized(float x);
// The frequency handed to designHighShelf for an edge at highFreqHz (Hz).
float highDesignFrequency(float sampleRate, float highFreqHz);

// A value truncated towards zero; values outside the integer range (and NaN)
// give 0, so they cut a band like any value below 1.
int truncated(float value);
// A cut switch in units: 1 when the band is cut (any value but 1), 0 when it plays.
float cutOn(float x);

// Each the inverse of its mapping above, with the 32-bit constants it uses.
float gainFromDb(float db);
float lowFromHz(float hz);
float midFromHz(float hz);
float highFromHz(float hz);
// A cut switch that is on cuts its band: the effect plays a band at 1 only.
float fromCut(float cut);

// Eight characters of the value in units ("0.000000", "249.9999"), or, for a
// cut switch and Reset, of the value truncated to an integer ("1" or empty).
void gainDisplay(float x, char* text);
void midGainDisplay(float x, char* text);
void lowFreqDisplay(float x, char* text);
void midFreqDisplay(float x, char* text);
void highFreqDisplay(float x, char* text);
void integerDisplay(float x, char* text);

using params::Kind;
using params::Unit;

// Names are cut at 9 characters ("Reset" at 5), labels at 8; the cut
// switches and Reset have no label and write none.
constexpr params::Row cutRow(const char* name) {
    return {name, 9, nullptr, nullptr, 0, 1.0f, Kind::toggle, 0, Unit::none, false, 0, 1,
            cutOn, fromCut, integerDisplay, nullptr, nullptr};
}
inline constexpr params::Row kParameters[] = {
    {"Low Gain", 9, nullptr, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -96, 6,
     gainDbFromNormalized, gainFromDb, gainDisplay, nullptr, nullptr},
    {"Mid Gain", 9, nullptr, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -96, 6,
     midGainDb, gainFromDb, midGainDisplay, nullptr, nullptr},
    {"High Gain", 9, nullptr, "dB", 8, 0.5f, Kind::continuous, 0, Unit::decibel, false, -96, 6,
     gainDbFromNormalized, gainFromDb, gainDisplay, nullptr, nullptr},
    cutRow("Low Cut"),
    cutRow("Mid Cut"),
    cutRow("High Cut"),
    {"Low Freq", 9, nullptr, "Hz", 8, 0.5f, Kind::continuous, 0, Unit::hertz, true, 70, 500,
     lowFreqFromNormalized, lowFromHz, lowFreqDisplay, nullptr, nullptr},
    {"Mid Freq", 9, nullptr, "Hz", 8, 0.5f, Kind::continuous, 0, Unit::hertz, true, 500, 2000,
     midFreqFromNormalized, midFromHz, midFreqDisplay, nullptr, nullptr},
    {"High Freq", 9, nullptr, "Hz", 8, 0.5f, Kind::continuous, 0, Unit::hertz, true, 2000, 15000,
     highFreqFromNormalized, highFromHz, highFreqDisplay, nullptr, nullptr},
    // A press (0.5 or more) resets parameters 0 to 8; it always reads back 0,
    // an empty display.
    {"Reset", 5, nullptr, nullptr, 0, 0.0f, Kind::trigger, 0, Unit::none, false, 0, 1,
     params::sameValue, params::sameValue, integerDisplay, nullptr, nullptr},
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace faroll
