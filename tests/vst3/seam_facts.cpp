// Parameter facts for a test build of Ilvane's VST 3 bundle: stand-ins that
// show the adapter reading the seam (not Ilvane's own mappings).
#include <cstdio>
#include <cstdlib>

#include "host/vst3/parameter_facts.h"

namespace {

// Index 2 is a trigger with no units and default 0; every other index is a continuous dB value
// defaulting to 0.5.
class StandInFacts final : public vst3adapter::ParameterFacts {
public:
    vst3adapter::ParameterKind kind(int index) const override {
        return index == 2 ? vst3adapter::ParameterKind::trigger : vst3adapter::ParameterKind::continuous;
    }
    int stepCount(int) const override { return 0; }
    double defaultValue(int index) const override { return index == 2 ? 0.0 : 0.5; }
    std::string units(int index) const override { return index == 2 ? "" : "dB"; }
    // Maps 0..1 linearly onto -12..+12 with a sign and one decimal: 0.75 gives "+6.0".
    std::string display(int, double normalised) const override {
        char text[32];
        std::snprintf(text, sizeof text, "%+.1f", normalised * 24.0 - 12.0);
        return text;
    }
    // Inverse of display: empty text, trailing characters or values outside ±12 give nothing; "-6"
    // gives 0.25.
    std::optional<double> parse(int, const std::string& text) const override {
        char* end = nullptr;
        double db = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end || db < -12.0 || db > 12.0) return std::nullopt;
        return (db + 12.0) / 24.0;
    }
};

}  // namespace

// An unmangled C name so it can be found by symbol; returns one function-local static built on the
// first call.
extern "C" const vst3adapter::ParameterFacts* vst3ParameterFacts() {
    static const StandInFacts facts;
    return &facts;
}
