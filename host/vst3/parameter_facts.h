// The seam between the VST 3 adapter and a plug-in's parameter table: what
// the adapter needs to know about a parameter beyond what the effect's VST 2
// operations tell (those give the name, the label and the display of the
// current value only).
//
// A plug-in hands its facts to the adapter by defining vst3ParameterFacts()
// in a source of its VST 3 bundle; without it the adapter falls back to the
// VST 2 operations (see adapter.cpp). Any thread; no allocation in display()
// and parse() beyond the returned text.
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
    // The normalised default.
    virtual double defaultValue(int index) const = 0;
    // Units for people ("dB", "Hz"); empty for none.
    virtual std::string units(int index) const = 0;
    // The text the plug-in shows for any normalised value, without units.
    virtual std::string display(int index, double normalised) const = 0;
    // The normalised value of a typed text; nothing when the text is not one.
    virtual std::optional<double> parse(int index, const std::string& text) const = 0;
};

}  // namespace vst3adapter

// Defined by a plug-in whose parameter table is ready; weak, so a bundle
// without it links and the adapter uses the VST 2 operations alone.
extern "C" const vst3adapter::ParameterFacts* vst3ParameterFacts() __attribute__((weak));
