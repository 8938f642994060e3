/*
 * Converts between normalised values and dB for the two shelf gains, formats parameter values as
 * text, and parses typed gains. These are the functions that the parameter table's rows call.
 */
#include "plugins/ilvane/parameters.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "host/number_text.h"

namespace ilvane {

// For example, 0.75 gives (1.5 - 1) * 12 = 6 dB, and 0 gives -12 dB.
float gainDb(float v) { return static_cast<float>((double(v) * 2.0 - 1.0) * 12.0); }

float gainFromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }

int truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return 2147483647;
    // Values outside int's range are saturated, so the cast below only ever sees values that fit.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

void gainDisplay(float v, char* text) { float2string(gainDb(v), text, params::kDisplayLength); }

void resetDisplay(float v, char* text) { int2string(truncateToInt(v), text, params::kDisplayLength); }

bool parseGain(const char* s, float& normalised) {
    char* end = nullptr;
    const double value = std::strtod(s, &end);
    if (end == s || !std::isfinite(value)) return false;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    // The dB suffix is optional and may be in any case. Spaces are allowed before and after it.
    if ((end[0] == 'd' || end[0] == 'D') && (end[1] == 'b' || end[1] == 'B')) end += 2;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end) return false;
    // The clamp comes before the conversion, so "-20" is held to -12 dB and becomes 0.
    normalised = gainFromDb(static_cast<float>(value < -12.0 ? -12.0 : value > 12.0 ? 12.0 : value));
    return true;
}

}  // namespace ilvane
