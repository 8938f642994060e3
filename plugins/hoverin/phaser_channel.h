// One channel of the phaser: four first-order all-pass stages with a common
// coefficient swept up and down exponentially, and a one-sample feedback loop
// from the last stage into the first.
//
// Plain C++: knows nothing of the host interface. Every operation belongs to
// the thread that processes audio (or to a single thread before audio runs).
#pragma once

#include <emmintrin.h>

#include "dsp/anti_denormal.h"

namespace hoverin {

class PhaserChannel {
public:
    // Stores the values the sweep and the loop use; computes nothing (the sweep
    // constants change only at restartSweep). feedback: gain, 1.0 or more runs
    // as 0.975. rate: sweep cycles per second (1/32 ... 16). octaves: sweep
    // width, a whole number 1 ... 6. frequency: lowest break frequency in Hz
    // (40 ... 4000). sampleRate: Hz. Values outside those ranges, or not
    // finite, are kept where the sweep stays finite and the loop stable.
    void configure(float feedback, float rate, float octaves, float frequency, float sampleRate);

    // Computes the sweep bounds and growth factor from the stored values and
    // restarts the sweep at its bottom, rising. The stage memories stay.
    void restartSweep();

    // After configure stored a new rate (previousRate was the one before):
    // computes the sweep constants for it and keeps the sweep where it stands,
    // at the same break frequency and in the same direction, so that its
    // period in seconds and its position in the cycle carry on without a
    // jump. A sweep at its start stays exactly at the start.
    void followSampleRate(float previousRate);

    // Runs one sample through the four stages, advances the sweep by one
    // sample and returns the last stage's output.
    double processSample(double input);

    // True while every stage memory is finite and within dsp::kRunawayLevel.
    bool memoriesSane() const;
    // Zeroes the stage memories; the sweep and the settings stay.
    void clearMemories();

    float feedbackGain() const { return feedback; }
    float sweepRate() const { return rate; }
    float sweepOctaves() const { return octaves; }
    float lowestFrequency() const { return frequency; }
    float designSampleRate() const { return sampleRate; }
    float sweepValue() const { return sweep; }
    float sweepLow() const { return sweepMin; }
    float sweepHigh() const { return sweepMax; }
    float sweepGrowth() const { return sweepFactor; }
    float sweepNextFactor() const { return sweepStep; }
    double lastOutput() const { return stageOut[3]; }

private:
    friend class StereoPhaser;

    float feedback = 0.0f;
    float rate = 0.5f;
    float octaves = 1.0f;
    float frequency = 1000.0f;
    float sampleRate = 44100.0f;
    double stageIn[4] = {0.0, 0.0, 0.0, 0.0};
    double stageOut[4] = {0.0, 0.0, 0.0, 0.0};
    float sweepMin = 0.0f;
    float sweepMax = 0.0f;
    float sweep = 0.0f;
    float sweepFactor = 1.0f;
    float sweepStep = 1.0f;
};

// Added to every input sample so the recursive memories never turn denormal
// on silence: the suite's 1e-24 as a 32-bit float, used at 64 bits.
inline constexpr double kPhaserInputOffset = static_cast<double>(dsp::kAntiDenormal);

inline double PhaserChannel::processSample(double input) {
    const double w = sweep;
    const double b = (1.0 - w) / (1.0 + w);
    // The loop takes the last stage's output of the previous sample.
    double u = static_cast<double>(feedback) * stageOut[3] + (input + kPhaserInputOffset);
    for (int k = 0; k < 4; ++k) {
        const double y = b * (u + stageOut[k]) - stageIn[k];
        stageIn[k] = u;
        stageOut[k] = y;
        u = y;
    }
    // The value that crossed a bound stays, so the sweep turns one sample past it.
    const float g = sweepStep * sweep;
    sweep = g;
    if (g > sweepMax)
        sweepStep = 1.0f / sweepFactor;
    else if (g < sweepMin)
        sweepStep = sweepFactor;
    return u;
}

// A left and a right channel run together for a run of samples: their stage
// memories and feedback in the two lanes of vectors, their sweeps in locals,
// so that no memory reaches the loop through a store and a load. Every lane
// performs processSample's operations in its order, so each channel gives
// the bits it gives alone. Built on the stack of the audio thread: take()
// copies the channels in, give() copies them back; between the two, nothing
// else may read or change them.
class StereoPhaser {
public:
    void take(const PhaserChannel& left, const PhaserChannel& right) {
        feedback = _mm_set_pd(right.feedback, left.feedback);
        in0 = _mm_set_pd(right.stageIn[0], left.stageIn[0]);
        in1 = _mm_set_pd(right.stageIn[1], left.stageIn[1]);
        in2 = _mm_set_pd(right.stageIn[2], left.stageIn[2]);
        in3 = _mm_set_pd(right.stageIn[3], left.stageIn[3]);
        out0 = _mm_set_pd(right.stageOut[0], left.stageOut[0]);
        out1 = _mm_set_pd(right.stageOut[1], left.stageOut[1]);
        out2 = _mm_set_pd(right.stageOut[2], left.stageOut[2]);
        out3 = _mm_set_pd(right.stageOut[3], left.stageOut[3]);
        sweepL = Sweep::of(left);
        sweepR = Sweep::of(right);
    }
    void give(PhaserChannel& left, PhaserChannel& right) const {
        give(left, 0);
        give(right, 1);
        sweepL.into(left);
        sweepR.into(right);
    }

    // One sample of each channel (left, right lanes); returns the last
    // stages' outputs.
    __m128d processSample(__m128d input) {
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d w = _mm_set_pd(sweepR.value, sweepL.value);
        const __m128d b = _mm_div_pd(_mm_sub_pd(one, w), _mm_add_pd(one, w));
        __m128d u = _mm_add_pd(_mm_mul_pd(feedback, out3),
                               _mm_add_pd(input, _mm_set1_pd(kPhaserInputOffset)));
        u = stage(b, u, in0, out0);
        u = stage(b, u, in1, out1);
        u = stage(b, u, in2, out2);
        u = stage(b, u, in3, out3);
        sweepL.advance();
        sweepR.advance();
        return u;
    }

private:
    // processSample's sweep: the same 32-bit steps.
    struct Sweep {
        float value, low, high, growth, step;
        static Sweep of(const PhaserChannel& c) {
            return {c.sweep, c.sweepMin, c.sweepMax, c.sweepFactor, c.sweepStep};
        }
        void into(PhaserChannel& c) const {
            c.sweep = value;
            c.sweepStep = step;
        }
        void advance() {
            const float g = step * value;
            value = g;
            if (g > high)
                step = 1.0f / growth;
            else if (g < low)
                step = growth;
        }
    };

    static __m128d stage(__m128d b, __m128d u, __m128d& in, __m128d& out) {
        const __m128d y = _mm_sub_pd(_mm_mul_pd(b, _mm_add_pd(u, out)), in);
        in = u;
        out = y;
        return y;
    }

    void give(PhaserChannel& c, int lane) const {
        const __m128d ins[4] = {in0, in1, in2, in3}, outs[4] = {out0, out1, out2, out3};
        for (int k = 0; k < 4; ++k) {
            alignas(16) double v[2];
            _mm_store_pd(v, ins[k]);
            c.stageIn[k] = v[lane];
            _mm_store_pd(v, outs[k]);
            c.stageOut[k] = v[lane];
        }
    }

    __m128d feedback, in0, in1, in2, in3, out0, out1, out2, out3;
    Sweep sweepL, sweepR;
};

}  // namespace hoverin
