#include "plugins/tarn/output_limiter.h"

#include <cmath>

namespace tarn {

OutputLimiter::OutputLimiter() : gainTable(sharedTable()) { setReleaseTime(75.0f, 44100.0f); }

const float* OutputLimiter::sharedTable() {
    // The same 128 KiB in every limiter: filled once (a thread that comes
    // while another fills it waits), kept until the library is unloaded.
    static float table[kTableSize];
    static const bool filled = [] {
        for (int i = 0; i < kTableSize; ++i) table[i] = tableValue(i);
        return true;
    }();
    (void)filled;
    return table;
}

double OutputLimiter::releaseFor(float ms, float fs) {
    double samples = static_cast<double>(ms) * static_cast<double>(fs) / 1000.0;
    // At least one sample and at most a day at 192 kHz, so that 0 < release < 1.
    if (!(samples >= 1.0)) samples = 1.0;
    if (samples > 1.6e10) samples = 1.6e10;
    return 1.0 - std::pow(0.001, 1.0 / samples);
}

void OutputLimiter::resetGains() {
    gainLeft = 1.0f;
    gainRight = 1.0f;
}

}  // namespace tarn
