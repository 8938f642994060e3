// An effect's LV2 face, declared once as data: its ports (symbols, names,
// units, ranges, defaults, kinds) and how a port's value becomes the
// normalised parameter value the effect takes. The adapter reads it to drive
// the effect; the build reads it to write the bundle's Turtle, so the two
// cannot drift apart. Every port but its symbol comes from the plug-in's
// parameter table. Knows nothing of LV2's headers or of the effect class.
#pragma once

#include "host/parameter_table.h"

namespace lv2desc {

// What a control port is, as a host shows it.
enum class ControlKind {
    continuous,   // a knob over [minimum, maximum]
    logarithmic,  // a knob whose equal steps are equal ratios (frequencies)
    integer,      // whole numbers only
    enumeration,  // one of the scale points, whole numbers 0..n-1
    toggle,       // 0 or 1
    trigger,      // fires the parameter when set away from its default; hosts reset it
};

struct ControlPort {
    const char* symbol;  // lower case, [a-z0-9_]
    const char* name;
    ControlKind kind;
    float minimum;
    float maximum;
    float defaultValue;
    // A term of the LV2 units vocabulary ("db", "hz", "pc", "oct", "coef"),
    // or null; customUnit names a unit of our own (its symbol) when there is
    // no such term ("Q"). At most one of the two.
    const char* unit;
    const char* customUnit;
    int parameter;  // the effect's parameter index
    // The control value, within [minimum, maximum], to the normalised value a
    // VST 2 host would send for the same setting.
    float (*toNormalised)(float control);
    // Enumeration only: numPoints labels, the value of label k being k.
    const char* const* pointLabels = nullptr;
    int numPoints = 0;
    // The inverse of toNormalised: the control value of a normalised value
    // (0 to 1), for a user interface that sets the port from the editor; and
    // the normalised value the effect starts with.
    float (*toControl)(float normalised) = nullptr;
    float normalisedDefault = 0.0f;
};

// The LV2 term of a unit, or null when the vocabulary has none.
constexpr const char* unitTerm(params::Unit unit) {
    switch (unit) {
        case params::Unit::decibel: return "db";
        case params::Unit::hertz: return "hz";
        case params::Unit::percent: return "pc";
        case params::Unit::octaves: return "oct";
        case params::Unit::factor: return "coef";
        default: return nullptr;
    }
}

// The symbol of a unit of our own, for units the vocabulary lacks; else null.
constexpr const char* customUnitSymbol(params::Unit unit) {
    switch (unit) {
        case params::Unit::q: return "Q";
        case params::Unit::halfSemitones: return "half-semitones";
        default: return nullptr;
    }
}

constexpr ControlKind controlKind(const params::Row& row) {
    switch (row.kind) {
        case params::Kind::stepped: return row.valueNames ? ControlKind::enumeration : ControlKind::integer;
        case params::Kind::toggle: return ControlKind::toggle;
        case params::Kind::trigger: return ControlKind::trigger;
        default: return row.logarithmic ? ControlKind::logarithmic : ControlKind::continuous;
    }
}

// The port of parameter index of a plug-in's table, under symbol (which
// never changes once released): the row's title, kind, range, unit, inverse
// mapping and value names, and its default in units.
inline ControlPort controlPort(const char* symbol, const params::Row* rows, int index) {
    const params::Row& row = rows[index];
    return {symbol, params::titleOf(row), controlKind(row), row.minimum, row.maximum, params::defaultUnits(row),
            unitTerm(row.unit), customUnitSymbol(row.unit), index, row.fromUnits, row.valueNames,
            row.valueNames ? row.steps + 1 : 0, row.toUnits, row.defaultValue};
}

// A plug-in's control ports: one per row of its parameter table, in the
// table's order, port i under symbols[i].
template <int N>
struct ControlPorts {
    ControlPort port[N];
    ControlPorts(const char* const (&symbols)[N], const params::Row* rows) {
        for (int i = 0; i < N; ++i) port[i] = controlPort(symbols[i], rows, i);
    }
};

struct PluginDescription {
    const char* name;      // "Ilvane": the bundle, the binary and the name hosts show
    const char* uriName;   // "ilvane": the last part of the plug-in's URI
    const char* lv2Class;  // a class of the LV2 core vocabulary: "EQPlugin", "PhaserPlugin", ...
    const char* vendor;    // the maintainer's name
    int version;           // the vendor version, 1000 for 1.0.0
    const ControlPort* ports;
    int numPorts;
    // The programs as presets, each holding every control port's default:
    // presetCount presets named "<presetName> <n>" (n from 1), or, for a
    // single program, one named presetName.
    int presetCount;
    const char* presetName;
};

// The normalised value a port's control value gives: the value clamped to the
// port's range, mapped, and kept within 0..1 (the mappings reach the ends to
// within rounding). The control value must be finite.
inline float normalisedValue(const ControlPort& port, float control) {
    const float c = control < port.minimum ? port.minimum : control > port.maximum ? port.maximum : control;
    const float v = port.toNormalised(c);
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Where every URI of ours lives.
inline constexpr const char* kUriBase = "http://joralt.audio/lv2/";

// Audio ports come first: inputs 0 and 1, outputs 2 and 3; the control ports
// follow, then the enabled port. Every symbol never changes once released.
inline constexpr int kAudioPorts = 4;

struct AudioPort {
    const char* symbol;
    const char* name;
    bool input;
    bool left;  // the left channel of its stereo group, else the right
};

inline constexpr AudioPort kAudio[kAudioPorts] = {
    {"in_l", "Left In", true, true},
    {"in_r", "Right In", true, false},
    {"out_l", "Left Out", false, true},
    {"out_r", "Right Out", false, false},
};

// The stereo groups the audio ports form: the plug-in's main input and main
// output. Group symbols share the ports' namespace.
inline constexpr const char* kInputGroupSymbol = "in";
inline constexpr const char* kOutputGroupSymbol = "out";

// The last port, after the control ports: the host's bypass (lv2:enabled
// designation). Above 0 the effect plays; 0 or below its input passes
// through; a change crossfades between the two. Not a parameter of the effect.
inline constexpr const char* kEnabledSymbol = "enabled";
inline constexpr const char* kEnabledName = "Enabled";
inline constexpr int enabledPortIndex(const PluginDescription& d) { return kAudioPorts + d.numPorts; }

}  // namespace lv2desc

// Provided once per LV2 build of a plug-in: its description.
const lv2desc::PluginDescription& lv2PluginDescription();
