// The output limiter: its table, its release and its per-channel gains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "plugins/tarn/output_limiter.h"
#include "plugins/tarn/stereo_kernels.h"

using namespace tarn;

namespace {

// Entries hold 1 up to index 4096 and 4096/i above it, so 8192 gives 0.5 and the last index,
// kTableSize − 1 = 32767, gives 4096/32767. Entry 4096 is exactly one and 4097 is the first below
// one, which makes kUnityEntries 4097.
TEST(OutputLimiter, OneSharedTableHoldsOneBelowFullScaleAndTheReciprocalAbove) {
    OutputLimiter l;
    EXPECT_EQ(l.tableEntry(0), 1.0f);
    EXPECT_EQ(l.tableEntry(4095), 1.0f);
    EXPECT_EQ(l.tableEntry(4096), 1.0f);
    EXPECT_EQ(l.tableEntry(8192), 0.5f);
    EXPECT_EQ(l.tableEntry(4097), 1.0f / (4097.0f / 4096.0f));
    EXPECT_EQ(l.tableEntry(OutputLimiter::kTableSize - 1), 4096.0f / 32767.0f);
    // The kernels skip the table where both entries read are these ones.
    for (int i = 0; i < OutputLimiter::kUnityEntries; ++i) ASSERT_EQ(l.tableEntry(i), 1.0f) << i;
    EXPECT_LT(l.tableEntry(OutputLimiter::kUnityEntries), 1.0f);
    // One table for the library, not one a limiter.
    OutputLimiter other;
    // Two limiters hand back the same address for entry 0, and that address is also sharedTable(),
    // so every instance reads one static table.
    EXPECT_EQ(&other.tableEntry(0), &l.tableEntry(0));
    EXPECT_EQ(&l.tableEntry(0), OutputLimiter::sharedTable());
}

// The chain's kernels compute the entries instead of reading them: the same
// bits at every index, four lanes at a time.
TEST(OutputLimiter, ComputedEntriesAreTheTableBitForBit) {
    OutputLimiter l;
    // The loop steps by four to match the four lanes of the SSE2 call. memcmp compares the stored
    // bits, so a difference EXPECT_EQ would hide, such as +0 against −0, still fails.
    for (int i = 0; i < OutputLimiter::kTableSize; i += 4) {
        alignas(16) float got[4];
        _mm_store_ps(got, tarn::stereo::Sse2Limiter::entries(_mm_setr_ps(
                              float(i), float(i + 1), float(i + 2), float(i + 3))));
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(std::memcmp(&got[k], &l.tableEntry(i + k), sizeof(float)), 0) << i + k;
    }
}

TEST(OutputLimiter, ReleaseIsThatOf75msAt44100Hz) {
    OutputLimiter l;
    l.setReleaseTime(75.0f, 44100.0f);
    // 75 ms at 44100 Hz is 3307.5 samples. The coefficient is the c for which (1 − c)^3307.5 =
    // 0.001, which the next check confirms.
    EXPECT_NEAR(l.releaseCoefficient(), 0.0020863331, 1e-10);
    // After n = 3307.5 samples the distance left is 0.001.
    EXPECT_NEAR(std::pow(1.0 - l.releaseCoefficient(), 3307.5), 0.001, 1e-12);
}

TEST(OutputLimiter, ReleaseStaysInsideZeroToOneForAnyTime) {
    // Zero, negative, tiny, NaN, infinite and huge times must all give a coefficient strictly
    // between 0 and 1. Under the update g += (1 − g)·c traced below, 0 would freeze the gain, and
    // 1 or more would jump to unity or past it.
    for (float ms : {0.0f, -5.0f, 1e-6f, NAN, INFINITY, 1e30f}) {
        OutputLimiter l;
        l.setReleaseTime(ms, 44100.0f);
        EXPECT_GT(l.releaseCoefficient(), 0.0) << ms;
        EXPECT_LT(l.releaseCoefficient(), 1.0) << ms;
    }
}

struct Feed {
    const char* what;
    float left, right;
    float outLeft, outRight;  // first sample out
    float gainLeft, gainRight;
};

class LimiterCase : public testing::TestWithParam<Feed> {};

// Each row feeds one stereo sample to a limiter with reset gains: the sample is shaped as x − x³/6
// and then scaled by its gain. For "loud", 4 − 64/6 = −6.6667, a level of 27307 table steps whose
// entry 4096/27307 is 0.15, giving −1. For "quiet", 0.5 − 0.125/6 = 0.47917, which is under full
// scale, so its gain stays 1.
TEST_P(LimiterCase, FirstSample) {
    const Feed& f = GetParam();
    OutputLimiter l;
    l.resetGains();
    float left = f.left, right = f.right;
    l.processStereo(left, right);
    EXPECT_NEAR(left, f.outLeft, 1e-6);
    EXPECT_NEAR(right, f.outRight, 1e-6);
    EXPECT_NEAR(l.leftGain(), f.gainLeft, 1e-6);
    EXPECT_NEAR(l.rightGain(), f.gainRight, 1e-6);
}

// 9 − 729/6 = −112.5: a level of 460800 table steps, clamped to 32760.
const float kClampedGain = 4096.0f / 32760.0f;

INSTANTIATE_TEST_SUITE_P(
    Levels, LimiterCase,
    testing::Values(Feed{"quiet", 0.5f, 0.5f, 0.47916667f, 0.47916667f, 1.0f, 1.0f},
                    Feed{"left2", 2.0f, 0.0f, 0.6666666f, 0.0f, 1.0f, 1.0f},
                    Feed{"loud", 4.0f, 4.0f, -1.0f, -1.0f, 0.15f, 0.15f},
                    Feed{"clamped", 9.0f, 0.25f, -112.5f * kClampedGain, 0.24739583f,
                         kClampedGain, 1.0f},
                    Feed{"negative", -4.0f, 0.0f, 1.0f, 0.0f, 0.15f, 1.0f}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(OutputLimiter, AttacksAtOnceAndReleasesAtItsRateOnOneChannelOnly) {
    OutputLimiter l;
    l.setReleaseTime(75.0f, 44100.0f);
    l.resetGains();
    // Only the left sample crosses full scale; 0.5 stays under it and the right gain remains
    // exactly 1, so the channels keep separate gains.
    float left = 4.0f, right = 0.5f;
    l.processStereo(left, right);
    EXPECT_NEAR(left, -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(l.leftGain(), 0.15f);
    EXPECT_EQ(l.rightGain(), 1.0f);
    // Quiet again: the gain climbs back by the release coefficient per sample.
    double expected = 0.15f;
    // 3308 quiet samples go just past the 3307.5 at which (1 − c)^n reaches 0.001, so the gain
    // sits about 0.85 · 0.001 below 1. Rounding expected to float each step keeps it in the gain's
    // single precision.
    for (int i = 0; i < 3308; ++i) {
        left = 0.1f, right = 0.1f;
        l.processStereo(left, right);
        expected = float(expected + (1.0 - expected) * l.releaseCoefficient());
    }
    EXPECT_FLOAT_EQ(l.leftGain(), float(expected));
    EXPECT_NEAR(l.leftGain(), 1.0 - 0.85 * 0.001, 1e-4);
    EXPECT_EQ(l.rightGain(), 1.0f);
}

// NaN and ±infinity on the left must leave the left gain finite and at most 1, and a finite sample
// after them must come out finite.
TEST(OutputLimiter, NonFiniteSamplesLeaveTheGainsFinite) {
    OutputLimiter l;
    for (float x : {NAN, INFINITY, -INFINITY}) {
        float left = x, right = 0.5f;
        l.processStereo(left, right);
        EXPECT_TRUE(std::isfinite(l.leftGain())) << x;
        EXPECT_LE(l.leftGain(), 1.0f);
        EXPECT_EQ(l.rightGain(), 1.0f);
    }
    float left = 0.5f, right = 0.5f;
    l.processStereo(left, right);
    EXPECT_TRUE(std::isfinite(left));
}

}  // namespace
