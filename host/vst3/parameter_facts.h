// The seam between the VST 3 adapter and a plug-in's parameter table: what
// the adapter needs to know about a parameter beyond what the effect's VST 2
// operations tell (those give the name, the label and the display of the
// current value only).
//
// A bundle hands its facts to the adapter by defining vst3ParameterFacts():
// the build defines it from the plug-in's parameter table (table_facts.h);
// without it the adapter falls back to the VST 2 operations (see
// adapter.cpp). Any thread; no allocation in display() and parse() beyond
// the returned text.
#pragma once

#include <optional>
#include <string>

namespace vst3adapter {

enum class ParameterKind { continuous, stepped, toggle, trigger };

class ParameterFacts {
public:
    virtual ~ParameterFacts() = default;
    // For index 0 .. numParams - 1 of the effect.
    virtual ParameterKind kind(int index) const = 0;
    // Stepped parameters: the number of steps (values - 1); 0 otherwise.
    virtual int stepCount(int index) const = 0;
    // The normalised default, as the host sees it.
    virtual double defaultValue(int index) const = 0;
    // Units for people ("dB", "Hz"); empty for none.
    virtual std::string units(int index) const = 0;
    // The text the plug-in shows for any normalised value (the host's),
    // without units.
    virtual std::string display(int index, double normalised) const = 0;
    // The normalised value of a typed text; nothing when the text is not one.
    virtual std::optional<double> parse(int index, const std::string& text) const = 0;
    // The title a host with room shows and the short one; empty: the
    // effect's own name.
    virtual std::string title(int) const { return ""; }
    virtual std::string shortTitle(int) const { return ""; }
    // The values are named (stepped): a host offers them as a list.
    virtual bool isList(int) const { return false; }
    // The effect's value for a host's normalised value, and the host's for
    // the effect's: a host puts step k of a stepped parameter at k / steps,
    // which the effect is given as the middle of its values for step k.
    // Plain arithmetic: safe on the audio thread.
    virtual float toEffect(int, double value) const { return static_cast<float>(value); }
    virtual double fromEffect(int, float value) const { return value; }
};

}  // namespace vst3adapter

// Defined by a plug-in whose parameter table is ready; weak, so a bundle
// without it links and the adapter uses the VST 2 operations alone.
extern "C" const vst3adapter::ParameterFacts* vst3ParameterFacts() __attribute__((weak));
