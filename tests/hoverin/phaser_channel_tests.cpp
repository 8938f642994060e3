// The phaser channel's numbers: sweep constants, sweep timing, the all-pass
// loop, and what it makes of values it cannot use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plugins/hoverin/parameters.h"
#include "plugins/hoverin/phaser_channel.h"

using namespace hoverin;

namespace {

// Quiet NaN and infinity stand for unusable settings in the configure table, and kNaN is also one
// of the bad input samples in the stereo test.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds the baseline channel at the default sweep (rate 0.5, one octave, the break frequency for
// knob 0.8, 44100 Hz) with only the feedback chosen. restartSweep is called last, so the sweep
// value starts at the low bound and the next factor is the growth, as the constants test checks.
PhaserChannel defaultChannel(float feedback = 0.0f) {
    PhaserChannel c;
    c.configure(feedback, 0.5f, 1.0f, frequencyHzFor(0.8f), 44100.0f);
    c.restartSweep();
    return c;
}

// Bounds and growth are compared bit for bit with EXPECT_EQ, so any change in the precision or
// order of their computation fails here. After restartSweep the value must equal the low bound and
// the next factor must equal the growth, so a fresh sweep always starts upward from its bottom.
TEST(PhaserSweep, ConstantsCarryTheirRoundingsTo32Bits) {
    struct Case {
        float rate, octaves, fs;
        float min, max, factor;
    } const cases[] = {
        // The defaults at 44100 Hz: f = 1592.4287 Hz, one octave, half a cycle per second.
        {0.5f, 1.0f, 44100.0f, 0x1.d0a7dap-4f, 0x1.d0a7dap-3f, 0x1.000108p+0f},
        {16.0f, 3.0f, 48000.0f, 0x1.aae702p-4f, 0x1.aae702p-1f, 0x1.005aeap+0f},
    };
    for (const Case& k : cases) {
        PhaserChannel c;
        c.configure(0.0f, k.rate, k.octaves, frequencyHzFor(0.8f), k.fs);
        c.restartSweep();
        EXPECT_EQ(c.sweepLow(), k.min) << k.fs;
        EXPECT_EQ(c.sweepHigh(), k.max) << k.fs;
        EXPECT_EQ(c.sweepGrowth(), k.factor) << k.fs;
        EXPECT_EQ(c.sweepValue(), k.min);
        EXPECT_EQ(c.sweepNextFactor(), k.factor);
    }
    // The rounded values show how the constants relate. One octave doubles the bound: 2 ×
    // 0.1134413 ≈ 0.2268827. The growth raised to 44100 steps gives about 2, because 44100 × ln
    // 1.0000157 ≈ 0.692 ≈ ln 2. The rise therefore takes about one second, which is half a cycle
    // at rate 0.5.
    PhaserChannel c = defaultChannel();
    EXPECT_NEAR(c.lowestFrequency(), 1592.4287f, 1e-3);
    EXPECT_NEAR(c.sweepLow(), 0.1134413, 1e-7);
    EXPECT_NEAR(c.sweepHigh(), 0.2268827, 1e-7);
    EXPECT_NEAR(c.sweepGrowth(), 1.0000157, 1e-7);
}

// The sweep is a 32-bit value advanced by a 32-bit product at every sample;
// kept at 64 bits it would cross the top one sample earlier (after 44050).
TEST(PhaserSweep, RisesAndFallsInAboutOneSecondTurningOnePastEachBound) {
    // up and down stay -1 until found. up is the sample count of the first value above the high
    // bound. down is the count from there to the first value below the low bound.
    PhaserChannel c = defaultChannel();
    int up = -1, down = -1;
    float previous = c.sweepValue();
    // Three seconds of samples is ample for one rise and one fall, and the loop stops as soon as
    // the fall is measured.
    for (int n = 1; n <= 3 * 44100 && down < 0; ++n) {
        c.processSample(0.0);
        const float now = c.sweepValue();
        // On the very step that crosses the top, the next factor has already flipped to 1 /
        // growth, so the turn happens at the crossing and not one sample later.
        if (up < 0 && now > c.sweepHigh()) {
            up = n;
            EXPECT_GT(now, previous);
            EXPECT_EQ(c.sweepNextFactor(), 1.0f / c.sweepGrowth());
        } else if (up > 0 && now < c.sweepLow()) {
            down = n - up;
            EXPECT_LT(now, previous);
            EXPECT_EQ(c.sweepNextFactor(), c.sweepGrowth());
        }
        // While still rising, the sweep never dips under its low bound.
        if (up < 0) {
            EXPECT_GE(now, c.sweepLow());
        }
        previous = now;
    }
    // The rise is pinned exactly. The fall may differ by up to two samples, because 1 / growth is
    // its own rounded float and does not exactly undo each rising step.
    EXPECT_EQ(up, 44051);
    EXPECT_NEAR(down, 44051, 2);
    // Past each bound by a single step only.
    PhaserChannel d = defaultChannel();
    // d replays exactly up samples, so its value is the first one past the top. That value may
    // exceed the high bound by at most one growth step, and the next sample is already below that
    // limit.
    for (int n = 0; n < up; ++n) d.processSample(0.0);
    EXPECT_LE(d.sweepValue(), d.sweepHigh() * d.sweepGrowth());
    d.processSample(0.0);
    EXPECT_LT(d.sweepValue(), d.sweepHigh() * d.sweepGrowth());
}

// The 0 and 1 endpoints map to 40 and 4000 Hz exactly. The 0.8 case pins, to the last bit, the
// default break frequency that the sweep tests rely on.
TEST(PhaserMapping, FrequencyIsComputedIn32Bits) {
    // At 64 bits 0.007 would give 41.3104553 instead.
    EXPECT_EQ(frequencyHzFor(0.007f), 0x1.4a7bd2p+5f);
    EXPECT_EQ(frequencyHzFor(0.8f), 0x1.8e1b7p+10f);
    EXPECT_EQ(frequencyHzFor(0.0f), 40.0f);
    EXPECT_EQ(frequencyHzFor(1.0f), 4000.0f);
}

// The test feeds a unit impulse into channels whose memories start at zero. The first output must
// then be b⁴, one factor b = (1 − w) / (1 + w) per stage, where w is the starting sweep value.
// Feedback can only add an earlier output, so on the first sample the fed and plain channels agree
// bit for bit.
TEST(PhaserLoop, FirstSampleIsTheFourStagesAndFeedbackArrivesOneSampleLater) {
    PhaserChannel plain = defaultChannel(0.0f);
    PhaserChannel fed = defaultChannel(0.5f);
    const double w = plain.sweepValue();
    const double b = (1.0 - w) / (1.0 + w);
    const double first = plain.processSample(1.0);
    EXPECT_NEAR(first, b * b * b * b, 1e-15);
    EXPECT_EQ(fed.processSample(1.0), first);
    // On the second sample the fed channel adds half of its first output back in, so the two
    // channels must now differ.
    EXPECT_NE(fed.processSample(0.0), plain.processSample(0.0));
}

// With no feedback the four-stage loop only shifts phase. The squared impulse response, summed
// over 20000 samples, must therefore stay within 1e-3 of the unit input energy.
TEST(PhaserLoop, ImpulseEnergyIsKeptWithoutFeedback) {
    PhaserChannel c = defaultChannel();
    double energy = 0;
    for (int n = 0; n < 20000; ++n) {
        const double y = c.processSample(n == 0 ? 1.0 : 0.0);
        energy += y * y;
    }
    EXPECT_NEAR(energy, 1.0, 1e-3);
}

// A silent input still settles on a steady level, kPhaserInputOffset / (1 − g). For example,
// feedback 0.5 gives twice the offset, and feedback 1.0, held to 0.975 by configure, gives 40
// times it. Every output is checked for subnormals along the way.
TEST(PhaserLoop, SilenceSettlesOnTheOffsetThroughTheLoopWithoutDenormals) {
    for (float feedback : {0.0f, 0.5f, 0.9f, 1.0f}) {
        PhaserChannel c = defaultChannel(feedback);
        double y = 0;
        for (int n = 0; n < 20000; ++n) {
            y = c.processSample(0.0);
            ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL);
        }
        const double expected = kPhaserInputOffset / (1.0 - c.feedbackGain());
        EXPECT_NEAR(y, expected, expected * 1e-6) << feedback;
    }
}

// Each row gives configure's inputs and what the getters must return. Feedback is held within
// ±0.975, and NaN becomes 0. Rate runs from 0.03125 to 16, octaves from 1 to 6 (2.5 comes back as
// 2 in the last row), and frequency from 40 to 4000. A non-finite or non-positive sample rate
// becomes 44100, and 10 becomes 1000. Each row then runs a square wave to prove the loop stays
// finite and bounded.
TEST(PhaserConfigure, KeepsFeedbackBelowOneAndTheSweepFinite) {
    struct Case {
        float feedback, rate, octaves, frequency, fs;
        float expectFeedback, expectRate, expectOctaves, expectFrequency, expectFs;
    } const cases[] = {
        {1.0f, 0.5f, 1.0f, 1000.0f, 44100.0f, 0.975f, 0.5f, 1.0f, 1000.0f, 44100.0f},
        {0.99f, 0.5f, 1.0f, 1000.0f, 44100.0f, 0.99f, 0.5f, 1.0f, 1000.0f, 44100.0f},
        {7.0f, 16.0f, 6.0f, 4000.0f, 96000.0f, 0.975f, 16.0f, 6.0f, 4000.0f, 96000.0f},
        {-3.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.975f, 0.03125f, 1.0f, 40.0f, 44100.0f},
        {kNaN, kNaN, kNaN, kNaN, kNaN, 0.0f, 0.03125f, 1.0f, 40.0f, 44100.0f},
        {0.3f, kInf, kInf, kInf, kInf, 0.3f, 16.0f, 6.0f, 4000.0f, 44100.0f},
        {0.3f, -kInf, 11.0f, -kInf, -48000.0f, 0.3f, 0.03125f, 6.0f, 40.0f, 44100.0f},
        // The lowest break frequency stays under half the sample rate.
        {0.3f, 1e9f, 2.5f, 1e9f, 10.0f, 0.3f, 16.0f, 2.0f, std::nextafter(500.0f, 0.0f), 1000.0f},
    };
    for (const Case& k : cases) {
        PhaserChannel c;
        c.configure(k.feedback, k.rate, k.octaves, k.frequency, k.fs);
        EXPECT_EQ(c.feedbackGain(), k.expectFeedback) << k.feedback;
        EXPECT_EQ(c.sweepRate(), k.expectRate) << k.rate;
        EXPECT_EQ(c.sweepOctaves(), k.expectOctaves) << k.octaves;
        EXPECT_EQ(c.designSampleRate(), k.expectFs) << k.fs;
        EXPECT_EQ(c.lowestFrequency(), k.expectFrequency) << k.frequency;
        c.restartSweep();
        // The square wave switches sign every 100 samples for 50000 samples. The peak must stay
        // under 200 and the sweep must stay finite and above zero, even with feedback held at its
        // limit.
        double peak = 0;
        for (int n = 0; n < 50000; ++n) {
            const double y = c.processSample(n % 200 < 100 ? 1.0 : -1.0);
            ASSERT_TRUE(std::isfinite(y));
            peak = std::fmax(peak, std::fabs(y));
        }
        EXPECT_TRUE(std::isfinite(c.sweepValue()));
        EXPECT_GT(c.sweepValue(), 0.0f);
        EXPECT_LT(peak, 200.0);
    }
    // Here 4000 Hz is exactly half of 8000 Hz, so the lowest frequency is pulled just under 4000,
    // landing between 3999.99 and 4000.
    PhaserChannel low;
    low.configure(0.0f, 0.5f, 1.0f, 4000.0f, 8000.0f);
    EXPECT_LT(low.lowestFrequency(), 4000.0f);
    EXPECT_GT(low.lowestFrequency(), 3999.99f);
}

// The channel first runs 1000 samples so its sweep value is away from the low bound. configure
// must leave the value and bounds untouched, and only restartSweep applies the new bounds and
// returns the value to the low one.
TEST(PhaserConfigure, LeavesTheSweepAloneUntilRestart) {
    PhaserChannel c = defaultChannel();
    for (int n = 0; n < 1000; ++n) c.processSample(0.0);
    const float sweep = c.sweepValue(), low = c.sweepLow();
    c.configure(0.5f, 16.0f, 6.0f, 40.0f, 48000.0f);
    EXPECT_EQ(c.sweepLow(), low);
    EXPECT_EQ(c.sweepValue(), sweep);
    c.restartSweep();
    EXPECT_EQ(c.sweepValue(), c.sweepLow());
    EXPECT_NE(c.sweepLow(), low);
}

// Memories count as sane while finite and within the suite's runaway level;
// clearing them lets the loop run on from silence.
TEST(PhaserLoop, MemoriesAreSaneUntilNonFiniteOrRunawayAndClearedRecover) {
    // The three bad samples are NaN, infinity, and 2e7, which is finite but above the runaway
    // level. Feedback 0.5 keeps each bad value circulating in the loop memories.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       2e7}) {
        PhaserChannel c = defaultChannel(0.5f);
        // One ordinary sample first proves the memories were sane before the bad one arrives.
        c.processSample(0.25);
        EXPECT_TRUE(c.memoriesSane());
        c.processSample(bad);
        EXPECT_FALSE(c.memoriesSane()) << bad;
        const float sweep = c.sweepValue();
        // clearMemories zeroes the filter memories and the last output but keeps the sweep where
        // it was. Afterwards, 100 ordinary samples must run finite again.
        c.clearMemories();
        EXPECT_TRUE(c.memoriesSane());
        EXPECT_EQ(c.sweepValue(), sweep);  // the sweep is no filter memory
        EXPECT_EQ(c.lastOutput(), 0.0);
        for (int n = 0; n < 100; ++n) ASSERT_TRUE(std::isfinite(c.processSample(0.25)));
    }
}

// The two channels run together in vector lanes against each run alone,
// bit for bit: over runs of many lengths, with the channels handed back and
// changed (new feedback, a restart) mid-run as the block loop does, with
// channels that differ, and through a non-finite sample.
TEST(StereoPhaser, EachLaneGivesTheBitsOfItsChannelAlone) {
    struct Case {
        int frames, changeAt;
        double bad;  // put into the left input at sample frames / 2 (0: none)
    };
    // The lengths include 1, 2, 3, 17 and 511, so both even and odd frame counts are covered. A
    // changeAt of -1 never matches, because i starts at 0. The last three rows put NaN, infinity
    // or 2e7 into the left input.
    const Case cases[] = {{1, -1, 0},    {2, 1, 0},    {3, -1, 0},      {17, 16, 0},
                          {64, 20, 0},   {511, -1, 0}, {4096, 3000, 0}, {300, 100, kNaN},
                          {300, -1, kInf}, {300, 200, 2e7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frames << " frames, change at " << c.changeAt
                                          << ", bad " << c.bad);
        // The right channel starts elsewhere in its sweep, with other memories.
        PhaserChannel left = defaultChannel(0.6f), right = defaultChannel(0.6f);
        // The right channel gets other settings and 50 ramp samples, so its bounds, sweep position
        // and memories all differ from the left's.
        right.configure(-0.3f, 16.0f, 3.0f, 500.0f, 48000.0f);
        right.restartSweep();
        for (int n = 0; n < 50; ++n) right.processSample(0.1 * n);
        // The solo copies are taken before either lane runs, so they start from exactly the states
        // handed to take.
        PhaserChannel soloL = left, soloR = right;

        std::vector<double> wantL(c.frames), wantR(c.frames), gotL(c.frames), gotR(c.frames);
        // Each side gets its own sine, at 3 and 7 times 0.01 radians per sample. Only the left
        // input receives the bad value, at frame frames / 2.
        auto input = [&](int i, bool isLeft) {
            if (isLeft && c.bad != 0 && i == c.frames / 2) return c.bad;
            return std::sin(0.01 * i * (isLeft ? 3 : 7)) * 0.5;
        };
        auto change = [](PhaserChannel& ch) {
            ch.configure(0.9f, 8.0f, 2.0f, 200.0f, 44100.0f);
            ch.restartSweep();
        };
        // This reference pass runs each copy alone, one sample at a time, with the same change at
        // the same frame.
        for (int i = 0; i < c.frames; ++i) {
            if (i == c.changeAt) change(soloL), change(soloR);
            wantL[i] = soloL.processSample(input(i, true));
            wantR[i] = soloR.processSample(input(i, false));
        }
        StereoPhaser both;
        // take loads both channels into the vector lanes, and give writes their states back. In
        // between, the PhaserChannel objects are not used.
        both.take(left, right);
        for (int i = 0; i < c.frames; ++i) {
            // This mirrors the block loop: the state is handed back, each channel is changed on
            // its own, and then it is taken again.
            if (i == c.changeAt) {
                both.give(left, right);
                change(left), change(right);
                both.take(left, right);
            }
            alignas(16) double out[2];
            // _mm_set_pd puts its second argument in the low lane, so the left input is lane 0 and
            // out[0] is the left output.
            _mm_store_pd(out, both.processSample(_mm_set_pd(input(i, false), input(i, true))));
            gotL[i] = out[0];
            gotR[i] = out[1];
        }
        both.give(left, right);
        // memcmp compares raw bits, so NaN outputs must match too. EXPECT_EQ on doubles would
        // reject NaN as unequal to itself.
        ASSERT_EQ(0, std::memcmp(gotL.data(), wantL.data(), c.frames * sizeof(double)));
        ASSERT_EQ(0, std::memcmp(gotR.data(), wantR.data(), c.frames * sizeof(double)));
        // What was handed back is each channel's state: both go on alike.
        EXPECT_EQ(left.sweepValue(), soloL.sweepValue());
        EXPECT_EQ(right.sweepNextFactor(), soloR.sweepNextFactor());
        EXPECT_EQ(left.memoriesSane(), soloL.memoriesSane());
        // After give, each channel must continue exactly like its solo copy for three more
        // samples.
        for (int n = 0; n < 3; ++n) {
            const double l = left.processSample(0.2), r = right.processSample(0.2);
            const double sl = soloL.processSample(0.2), sr = soloR.processSample(0.2);
            ASSERT_EQ(0, std::memcmp(&l, &sl, sizeof l));
            ASSERT_EQ(0, std::memcmp(&r, &sr, sizeof r));
        }
    }
}

// A new rate keeps the sweep at the break frequency it has reached, in the
// direction it runs; a sweep at its start stays exactly at the start.
TEST(PhaserSweep, NewRateKeepsTheSweepWhereItStands) {
    // From the one-second rise, 20000 samples is still rising. 44101 is just past the top turn, at
    // 44051, and falling. 60000 is falling. 0 is the untouched start.
    struct Case {
        int samples;  // run at 44100 Hz first
        bool rising;
    } const cases[] = {{0, true}, {20000, true}, {60000, false}, {44101, false}};
    for (const Case& k : cases) {
        PhaserChannel c = defaultChannel();
        for (int i = 0; i < k.samples; ++i) c.processSample(0.0);
        // The break frequency is taken as the sweep value times the old rate. After the switch,
        // the value times 96000 must give the same frequency to within a millionth.
        const double breakHz = double(c.sweepValue()) * 44100.0;
        c.configure(0.0f, 0.5f, 1.0f, frequencyHzFor(0.8f), 96000.0f);
        // followSampleRate is given 44100, the rate at which the current sweep value was reached.
        c.followSampleRate(44100.0f);

        // A channel configured and restarted at 96000 Hz from scratch supplies the bounds and
        // growth that the followed sweep must match exactly.
        PhaserChannel fresh;
        fresh.configure(0.0f, 0.5f, 1.0f, frequencyHzFor(0.8f), 96000.0f);
        fresh.restartSweep();
        EXPECT_EQ(c.sweepLow(), fresh.sweepLow()) << k.samples;
        EXPECT_EQ(c.sweepHigh(), fresh.sweepHigh()) << k.samples;
        EXPECT_EQ(c.sweepGrowth(), fresh.sweepGrowth()) << k.samples;
        // At the start, rescaling must land exactly on the new low bound, not merely near it.
        if (k.samples == 0) {
            EXPECT_EQ(c.sweepValue(), fresh.sweepValue());
        } else {
            EXPECT_NEAR(double(c.sweepValue()) * 96000.0, breakHz, breakHz * 1e-6) << k.samples;
        }
        EXPECT_GE(c.sweepValue(), c.sweepLow());
        EXPECT_LE(c.sweepValue(), c.sweepHigh());
        // The direction survives the switch: a rising sweep keeps the growth as its next factor,
        // and a falling one keeps 1 / growth.
        EXPECT_EQ(c.sweepNextFactor(),
                  k.rising ? c.sweepGrowth() : 1.0f / c.sweepGrowth()) << k.samples;
    }
}

}  // namespace
