/*
 * Implements the parameter mappings over a 48-note table. The forward maps turn a normalised value
 * into a frequency, note index, offset or percentage, and toInt clamps each integer result. The
 * inverse maps return a value that selects the same unit again. Each display writer reuses its
 * forward map, so the text matches what the effect uses, and parseNote turns a typed note name
 * back into a value through fromNote.
 */
#include "plugins/gelmira/parameters.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "host/number_text.h"

namespace gelmira {

// Index i here names the same note as kFrequencies[i].
const char* const kNoteNames[kNotes] = {
    "C -1", "C# -1", "D -1", "D# -1", "E -1", "F -1", "F# -1", "G -1",
    "G# -1", "A -1", "A# -1", "B -1", "C 0", "C# 0", "D 0", "D# 0",
    "E 0", "F 0", "F# 0", "G 0", "G# 0", "A 0", "A# 0", "B 0",
    "C 1", "C# 1", "D 1", "D# 1", "E 1", "F 1", "F# 1", "G 1",
    "G# 1", "A 1", "A# 1", "B 1", "C 2", "C# 2", "D 2", "D# 2",
    "E 2", "F 2", "F# 2", "G 2", "G# 2", "A 2", "A# 2", "B 2",
};

namespace {

const float kFrequencies[kNotes] = {
    32.703f,  34.65f,   36.71f,   38.89f,   41.2f,    43.65f,   46.25f,   49.0f,
    51.91f,   55.0f,    58.27f,   61.74f,   65.406f,  69.296f,  73.416f,  77.782f,
    82.407f,  87.307f,  92.499f,  97.999f,  103.826f, 110.0f,   116.541f, 123.471f,
    130.813f, 138.591f, 146.832f, 155.563f, 164.814f, 174.614f, 184.997f, 195.998f,
    207.652f, 220.0f,   233.082f, 246.942f, 261.626f, 277.183f, 293.665f, 311.127f,
    329.628f, 349.228f, 369.994f, 391.995f, 415.305f, 440.0f,   466.164f, 493.883f,
};

// ⌊v⌋ or ⌈v⌉ as an integer, v limited first so the conversion is defined.
int toInt(float v, int lo, int hi, int nan) {
    // Only NaN compares unequal to itself.
    if (v != v) return nan;
    if (v < lo) return lo;
    if (v > hi) return hi;
    // Each caller floors or ceils first, so truncating here loses nothing.
    return static_cast<int>(v);
}

}  // namespace

const char* noteName(int index) { return index >= 0 && index < kNotes ? kNoteNames[index] : nullptr; }

float noteFrequency(int index) { return index >= 0 && index < kNotes ? kFrequencies[index] : 0.0f; }

float offsetNote(int index, int offset) {
    if (index < 0 || index >= kNotes) return 0.0f;
    // There are 24 half-semitone steps to an octave: an offset of −12 gives a factor of 2^−0.5 ≈
    // 0.707.
    float exponent = static_cast<float>(offset / 24.0);
    return kFrequencies[index] * powf(2.0f, exponent);
}

float cutoffFrequency(float x) { return static_cast<float>(20.0 * powf(1000.0f, x)); }

int noteIndex(float x) {
    float product = 47.0f * x;
    // NaN fails both comparisons. A product in [−1, 0) floors to −1, which names no note, and 1
    // gives 47, the last note.
    if (!(product >= -1.0f && product < 1000.0f)) return -1;
    return toInt(std::floor(product), -1, 1000, -1);
}

int tuneOffset(float x) {
    // 0 maps to −12, 0.5 to 0 and 1 to 12. Flooring sends 0.49 (−0.24) to −1.
    float v = (2.0f * x - 1.0f) * 12.0f;
    return toInt(std::floor(v), -1000, 1000, 0);
}

int percent(float x) {
    float product = 100.0f * x;
    // Rounding up means 0.501 gives ⌈50.1⌉ = 51.
    return toInt(std::ceil(product), -1000000, 1000000, 0);
}

float noteUnits(float x) { return static_cast<float>(noteIndex(x)); }
float tuneUnits(float x) { return static_cast<float>(tuneOffset(x)); }
float percentUnits(float x) { return 100.0f * x; }
float factorUnits(float x) { return 6.0f * x; }

float fromCutoff(float hz) { return static_cast<float>(std::log(hz / 20.0) / std::log(1000.0)); }
// The note n maps to the middle of its band: 23 gives 23.5/47 = 0.5, which noteIndex floors back
// to 23.
float fromNote(float n) { return n >= 47.0f ? 1.0f : static_cast<float>((std::floor(n) + 0.5) / 47.0); }
// For example, k = 0 gives 12.5/24 ≈ 0.521, and tuneOffset maps that back to ⌊0.5⌋ = 0.
float fromOffset(float k) { return k >= 12.0f ? 1.0f : static_cast<float>((std::floor(k) + 12.5) / 24.0); }
float fromPercent(float pc) { return static_cast<float>(pc / 100.0); }
float fromFactor(float factor) { return static_cast<float>(factor / 6.0); }

namespace {

constexpr int kLength = params::kDisplayLength;

// Compares a typed text, without the spaces around it, with a name, ignoring case.
bool sameName(const char* typed, const char* name) {
    while (std::isspace(static_cast<unsigned char>(*typed))) ++typed;
    // The trailing spaces are trimmed by shortening n, which leaves the typed text itself
    // untouched.
    std::size_t n = std::strlen(typed);
    while (n && std::isspace(static_cast<unsigned char>(typed[n - 1]))) --n;
    // The lengths are compared first, so a name that is only a prefix of the typed text fails.
    if (n != std::strlen(name)) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(typed[i])) !=
            std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

}  // namespace

void cutoffDisplay(float x, char* text) { float2string(cutoffFrequency(x), text, kLength); }
void gainDisplay(float x, char* text) { float2string(6.0f * x, text, kLength); }
void noteDisplay(float x, char* text) {
    const char* name = noteName(noteIndex(x));
    // A value that names no note shows as empty text.
    vstCopyText(text, name ? name : "", kLength);
}
void tuneDisplay(float x, char* text) { int2string(tuneOffset(x), text, kLength); }
void percentDisplay(float x, char* text) { int2string(percent(x), text, kLength); }

bool parseNote(const char* text, float& normalised) {
    // The first name that matches wins.
    for (int i = 0; i < kNotes; ++i) {
        if (sameName(text, kNoteNames[i])) {
            normalised = fromNote(static_cast<float>(i));
            return true;
        }
    }
    // On failure, normalised is left unchanged.
    return false;
}

}  // namespace gelmira
