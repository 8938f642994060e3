// The soft-clipping output limiter: a cubic soft clip, then a gain per
// channel that follows a level-to-gain table with instant attack and an
// exponential release. The channels are not linked.
#pragma once

namespace tarn {

class OutputLimiter {
public:
    static constexpr int kTableSize = 32768;
    static constexpr float kTableScale = 4096.0f;  // table entries per unit of level
    static constexpr float kMaxIndex = 32760.0f;   // the level index is clamped here
    // Entries 0 .. kUnityEntries − 1 are exactly 1 (levels up to full scale):
    // a level whose index is below kUnityEntries − 1 has the target gain 1.
    static constexpr int kUnityEntries = 4097;

    // Points at the library's one gain table, which the first limiter made
    // fills (so it is never filled on the audio thread). Not on the audio thread.
    OutputLimiter();

    // Release time in ms at the sample rate fs in Hz: after ms of release the
    // distance to the target is 0.001 of what it was. Not on the audio thread.
    void setReleaseTime(float ms, float fs) { release = releaseFor(ms, fs); }
    // The release coefficient setReleaseTime sets for ms at fs. Any thread.
    static double releaseFor(float ms, float fs);
    // Audio thread: a coefficient releaseFor gave.
    void setRelease(double coefficient) { release = coefficient; }
    // Both gains back to 1. Audio thread (or before processing starts).
    void resetGains();

    // Audio thread: limits one sample pair in place. The gains stay finite
    // whatever arrives: a NaN or infinite level reads the last table entry.
    void processStereo(float& left, float& right) {
        left = limit(left, gainLeft);
        right = limit(right, gainRight);
    }

    double releaseCoefficient() const { return release; }
    float leftGain() const { return gainLeft; }
    float rightGain() const { return gainRight; }
    // Audio thread: the gains as a block processed elsewhere left them.
    void setGains(float left, float right) {
        gainLeft = left;
        gainRight = right;
    }
    // The table entry for index i, 0 <= i < kTableSize.
    const float& tableEntry(int i) const { return gainTable[i]; }
    // The gain table every limiter of the library reads: tableValue(i) at
    // each index, filled on the first call. Any thread.
    static const float* sharedTable();
    // What the table holds at index i: 1 up to full scale, the reciprocal of
    // the level above. Any thread.
    static float tableValue(int i) {
        float x = static_cast<float>(i) * (1.0f / kTableScale);
        return x < 1.0f ? 1.0f : 1.0f / x;
    }

private:
    float limit(float x, float& gain) const {
        x = x - x * x * x * 0.16666667f;
        float e = (x < 0.0f ? -x : x) * kTableScale;
        if (!(e <= kMaxIndex)) e = kMaxIndex;  // also catches a NaN level
        int i = static_cast<int>(e);
        float r = e - static_cast<float>(i);
        float target = gainTable[i] + (gainTable[i + 1] - gainTable[i]) * r;
        if (target < gain)
            gain = target;
        else
            gain = static_cast<float>(gain + (target - gain) * release);
        return x * gain;
    }

    double release = 0.0;
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    const float* gainTable;
};

}  // namespace tarn
