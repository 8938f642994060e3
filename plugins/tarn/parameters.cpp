/*
 * Inverts each band's linear mapping in double precision and writes each parameter's display text
 * with float2string, bounded to the table's display length.
 */
#include "plugins/tarn/parameters.h"

#include "host/number_text.h"

namespace tarn {

// For example lowFromHz(800) gives (800 − 20) / 780 = 1, and fromDb(0) gives 12 / 24 = 0.5, the 0
// dB default.
float lowFromHz(float hz) { return static_cast<float>((double(hz) - 20.0) / 780.0); }
float midFromHz(float hz) { return static_cast<float>((double(hz) - 700.0) / 6300.0); }
float highFromHz(float hz) { return static_cast<float>((double(hz) - 5000.0) / 15000.0); }
float fromQ(float q) { return static_cast<float>((double(q) - 0.1) / 9.9); }
float fromDb(float db) { return static_cast<float>((double(db) + 12.0) / 24.0); }
float fromSwitch(float on) { return on >= 0.5f ? 1.0f : 0.0f; }

namespace {
constexpr int kLength = params::kDisplayLength;
}

void lowFrequencyDisplay(float p, char* text) { float2string(lowFrequencyHz(p), text, kLength); }
void midFrequencyDisplay(float p, char* text) { float2string(midFrequencyHz(p), text, kLength); }
void highFrequencyDisplay(float p, char* text) { float2string(highFrequencyHz(p), text, kLength); }
void qDisplay(float p, char* text) { float2string(qValue(p), text, kLength); }
void gainDisplay(float p, char* text) { float2string(gainDb(p), text, kLength); }
// The limiter shows its raw normalised value, not a word for on or off.
void limiterDisplay(float p, char* text) { float2string(p, text, kLength); }

}  // namespace tarn
