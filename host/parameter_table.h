// One constant row per plug-in parameter: everything a format or an editor
// needs to know about it, typed once in plugins/<name>/parameters.h. Each
// format reads what it needs: the VST 2 effect its names, labels and display
// texts; the LV2 description its title, kind, unit, range, default and the
// inverse mapping; an editor its units and the parse of typed values. Includes
// no host interface and no toolkit; every function of a row is a plain
// function of its arguments, safe on any thread.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace params {

// How a host should offer the parameter.
enum class Kind {
    continuous,  // any value from 0 to 1
    stepped,     // steps + 1 distinct values (an integer or one of named values)
    toggle,      // off or on
    trigger,     // acts when written; the value itself holds no setting
};

// The unit of a parameter's value in units, for people.
enum class Unit {
    none,
    decibel,
    hertz,
    percent,
    octaves,
    factor,          // a linear gain factor
    q,               // a Q number (bandwidth)
    halfSemitones,   // a transposition in steps of half a semitone
};

// A name or label limit that writes the text whole, bounded by its own length.
inline constexpr int kWholeText = -1;
// A display writes at most this many characters and a terminator.
inline constexpr int kDisplayLength = 8;

struct Row {
    // The name a VST 2 host reads, and the most characters copied before the
    // terminator (kWholeText: the name's own length).
    const char* name;
    int nameLimit;
    // The name where a host shows more room (LV2's port name, VST 3's title);
    // null: the name itself.
    const char* title;
    // The unit label a VST 2 host reads, and its limit as for the name; a null
    // label writes nothing, so the host's buffer stays as it was.
    const char* label;
    int labelLimit;
    // The normalised value (0 to 1) the effect starts with.
    float defaultValue;
    Kind kind;
    // Stepped: the number of steps between the first value and the last
    // (0 for the other kinds; a toggle's one step is implied by its kind).
    int steps;
    Unit unit;
    // Equal steps of the value in units are equal ratios (frequencies).
    bool logarithmic;
    // The range of the value in units, as people read it (the mapping may
    // reach the ends only to within rounding).
    float minimum;
    float maximum;
    // The normalised value to units, as the effect computes it, and the
    // inverse: the normalised value a value in units (within the range) gives.
    float (*toUnits)(float normalised);
    float (*fromUnits)(float units);
    // The text a VST 2 host reads for a normalised value (any float, not only
    // 0 to 1): at most kDisplayLength characters and a terminator, so text
    // needs kDisplayLength + 1 bytes.
    void (*display)(float normalised, char* text);
    // A typed value (as the plug-in's editor accepts it) to the normalised
    // value; false, with value untouched, for a text it does not accept.
    // Null where the plug-in accepts no typed value.
    bool (*parse)(const char* text, float& normalised);
    // Stepped parameters with named values: steps + 1 names, the value in
    // units being the index; null otherwise.
    const char* const* valueNames;
};

// The mapping of a value that is its own unit (a trigger's too: a port or
// control value of 0.5 or more presses it, anything less leaves it alone).
inline float sameValue(float value) { return value; }

// The name a host with room shows.
constexpr const char* titleOf(const Row& row) { return row.title ? row.title : row.name; }

// The parameter's default in units, as people read it: the mapping of the
// default rounded to six significant digits where that maps back to the
// default exactly (250 Hz for a mapping that gives 249.99998 Hz), otherwise
// the mapping's value itself.
inline float defaultUnits(const Row& row) {
    const float units = row.toUnits(row.defaultValue);
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(units));
    const float rounded = std::strtof(text, nullptr);
    return row.fromUnits(rounded) == row.defaultValue ? rounded : units;
}

}  // namespace params
