/*
 * Maps Faroll's normalised parameter values to dB and Hz, back again, and to display text. Each
 * forward mapping evaluates exp on a float product and rounds through single() after each step, so
 * results match the 32-bit curves the header describes; the inverses use the same constants in
 * double. The display functions format the mapped value into params::kDisplayLength characters.
 */
#include "plugins/faroll/parameters.h"

#include <cmath>

#include "host/number_text.h"

namespace faroll {
namespace {

inline float single(double v) { return static_cast<float>(v); }

// 256^-x, rounded to float.
float gainCurve(float x) { return single(std::exp(single(x * double(-5.545177459716797f)))); }

}  // namespace

float gainDbFromNormalized(float x) {
    return single(double(6.4f) - double(102.4f) * gainCurve(x));
}

MidGains midSectionGainDb(float x) {
    // Half the full gain curve: at x = 1 the curve is 1/256, so y = 3.2 - 0.2 = 3.0, giving 1.0 dB
    // per section and 6.0 dB in total; at x = 0.5, y is exactly 0.
    const double y = single(double(3.2f) - double(51.2f) * gainCurve(x));
    return {single(y / 3.0), single(y + y)};
}

float midGainDb(float x) { return midSectionGainDb(x).totalDb; }

float lowFreqFromNormalized(float x) {
    const double e = single(std::exp(single(x * double(0.6570081114768982f))));
    return single(e * double(462.8571472167969f) - double(392.8571472167969f));
}

float midFreqFromNormalized(float x) {
    const double e = single(std::exp(single(x * double(1.3862943649291992f))));
    return single(e * 500.0 + 0.0);
}

float highFreqFromNormalized(float x) {
    const double e = single(std::exp(single(x * double(4.969813346862793f))));
    return single(21000.0 - single(double(19090.908203125f) - e * double(90.90908813476562f)));
}

// designHighShelf mirrors its frequency about Nyquist, so the edge is subtracted from half the
// rate: 48000 Hz with a 3000 Hz edge gives 21000.
float highDesignFrequency(float sampleRate, float highFreqHz) {
    return single(double(sampleRate) * 0.5 - highFreqHz);
}

int truncated(float value) {
    // Written as a negated range test so NaN, which fails both comparisons, also returns 0 and
    // never reaches the cast.
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return 0;
    return static_cast<int>(value);
}

// 1.0 truncates to 1 and the band plays (0); 0.7 truncates to 0 and cuts it (1).
float cutOn(float x) { return truncated(x) == 1 ? 0.0f : 1.0f; }

float gainFromDb(float db) {
    return static_cast<float>(-std::log((6.400000095367432 - db) / 102.4000015258789) / 5.545177459716797);
}
// Low edge: 462.857 * e^(0.657 x) - 392.857 Hz (70 to 500 Hz).
float lowFromHz(float hz) {
    return static_cast<float>(std::log((hz + 392.8571472167969) / 462.8571472167969) / 0.6570081114768982);
}
// Mid centre: 500 * 4^x Hz (500 to 2000 Hz).
float midFromHz(float hz) { return static_cast<float>(std::log(hz / 500.0) / 1.3862943649291992); }
// High edge: 21000 - (19090.908 - 90.909 * e^(4.97 x)) Hz (2000 to 15000 Hz).
float highFromHz(float hz) {
    return static_cast<float>(std::log((hz - (21000.0 - 19090.908203125)) / 90.90908813476562) /
                              4.969813346862793);
}
// Threshold at 0.5: a cut reading 1 maps back to 0, a playing band's 0 maps back to 1.
float fromCut(float cut) { return cut >= 0.5f ? 0.0f : 1.0f; }

namespace {
constexpr int kLength = params::kDisplayLength;
}

void gainDisplay(float x, char* text) { float2string(gainDbFromNormalized(x), text, kLength); }
void midGainDisplay(float x, char* text) { float2string(midGainDb(x), text, kLength); }
void lowFreqDisplay(float x, char* text) { float2string(lowFreqFromNormalized(x), text, kLength); }
void midFreqDisplay(float x, char* text) { float2string(midFreqFromNormalized(x), text, kLength); }
void highFreqDisplay(float x, char* text) { float2string(highFreqFromNormalized(x), text, kLength); }
void integerDisplay(float x, char* text) { int2string(truncated(x), text, kLength); }

}  // namespace faroll
