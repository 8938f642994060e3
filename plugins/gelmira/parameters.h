// Gelmira's parameters: the four cut-off frequencies, the root note (one of
// 48 notes, "C -1" at index 0 to "B 2" at 47), the banks' width, gains and
// tunings, and the dry/wet mix; with the mappings from normalised values
// (0 ... 1) to the units the filters use. Plain arithmetic in 32-bit floats.
#pragma once

#include <iterator>

#include "host/parameter_table.h"

namespace gelmira {

enum Parameter {
    kLpIn, kHpIn, kRootPitch, kFilterWidth, kRootGain, kBank2Tune, kBank2Gain,
    kBank3Tune, kBank3Gain, kLpOut, kHpOut, kDryWet, kNumParams
};

inline constexpr int kNotes = 48;
// The notes' names, index 0 ... 47.
extern const char* const kNoteNames[kNotes];

// The note's name ("C -1" ... "B 2"), or null outside 0 ... 47.
const char* noteName(int index);
// The note's frequency in Hz, or 0 outside 0 ... 47.
float noteFrequency(int index);
// The note moved by offset half-semitones: noteFrequency × 2^(offset/24),
// or 0 outside the table.
float offsetNote(int index, int offset);

// 20 · 1000^x Hz: 20 Hz at 0, 20000 Hz at 1.
float cutoffFrequency(float x);
// ⌊47·x⌋; values that are not numbers or far outside the range give -1 (no note).
int noteIndex(float x);
// ⌊(2x − 1)·12⌋: −12 ... 12, 0 at 0.5; limited to ±1000 outside the range.
int tuneOffset(float x);
// ⌈100·x⌉ for the integer displays; limited to ±1000000 outside the range.
int percent(float x);

// The same as values in units, and the other parameters' units: the width
// and the mix in percent (100·x), a gain as its linear factor (6·x).
float noteUnits(float x);
float tuneUnits(float x);
float percentUnits(float x);
float factorUnits(float x);

// Each the inverse of its mapping. A note n or an offset k gives the middle
// of the values that select it; the last (47, 12) is 1 alone.
float fromCutoff(float hz);
float fromNote(float n);
float fromOffset(float k);
float fromPercent(float pc);
float fromFactor(float factor);

// Eight characters at most: a cut-off in Hz, a gain's factor, the note's
// name (empty for a value that names no note), the offset, ⌈100·x⌉ of the
// width and of the mix (an empty text for 0).
void cutoffDisplay(float x, char* text);
void gainDisplay(float x, char* text);
void noteDisplay(float x, char* text);
void tuneDisplay(float x, char* text);
void percentDisplay(float x, char* text);
// A typed note name, without the spaces around it and in any case ("c# 1").
bool parseNote(const char* text, float& normalised);

using params::Kind;
using params::Unit;

// Names have their own limits (14, 12, 10 or 8 characters); every label is cut
// to 8, so "Semitones" reads "Semitone".
constexpr params::Row cutoffRow(const char* name, const char* title, float defaultValue) {
    return {name, 14, title, "Hz", 8, defaultValue, Kind::continuous, 0, Unit::hertz, true, 20, 20000,
            cutoffFrequency, fromCutoff, cutoffDisplay, nullptr, nullptr};
}
constexpr params::Row gainRow(const char* name, int nameLimit) {
    return {name, nameLimit, nullptr, "dB", 8, 0.0f, Kind::continuous, 0, Unit::factor, false, 0, 6,
            factorUnits, fromFactor, gainDisplay, nullptr, nullptr};
}
constexpr params::Row tuneRow(const char* name) {
    return {name, 12, nullptr, "Semitones", 8, 0.5f, Kind::stepped, 24, Unit::halfSemitones, false, -12, 12,
            tuneUnits, fromOffset, tuneDisplay, nullptr, nullptr};
}
inline constexpr params::Row kParameters[] = {
    cutoffRow("LP Cutoff In ", "LP Cutoff In", 1.0f),
    cutoffRow("HP Cutoff In", nullptr, 0.0f),
    // The host reads the name of the last value that named a note: a value
    // that names none (only outside 0 ... 1) leaves the display as it was.
    {"Root Pitch", 12, nullptr, "Root", 8, 0.5f, Kind::stepped, kNotes - 1, Unit::none, false, 0, kNotes - 1,
     noteUnits, fromNote, noteDisplay, parseNote, kNoteNames},
    {"Filter Width", 12, nullptr, "Width", 8, 0.5f, Kind::continuous, 0, Unit::percent, false, 0, 100,
     percentUnits, fromPercent, percentDisplay, nullptr, nullptr},
    gainRow("Root Gain", 10),
    tuneRow("Bank 2 Tune"),
    gainRow("Bank 2 Gain", 12),
    tuneRow("Bank 3 Tune"),
    gainRow("Bank 3 Gain", 12),
    cutoffRow("LP Cutoff Out", nullptr, 1.0f),
    cutoffRow("HP Cutoff Out", nullptr, 0.0f),
    {"Dry Wet", 8, nullptr, "%", 8, 0.0f, Kind::continuous, 0, Unit::percent, false, 0, 100,
     percentUnits, fromPercent, percentDisplay, nullptr, nullptr},
};
static_assert(std::size(kParameters) == kNumParams);

}  // namespace gelmira
