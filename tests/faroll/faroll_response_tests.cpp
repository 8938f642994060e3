// What Faroll does to audio, through the built library's processing entries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "faroll_fixture.h"

namespace {

// This must match the effect's parameter order, like the copies in the other test files.
enum { kLowGain, kMidGain, kHighGain, kLowCut, kMidCut, kHighCut, kLowFreq, kMidFreq, kHighFreq,
       kReset };

// At x = 0 the low shelf cuts by -96 dB. Far below the edge the full cut shows. At the 250 Hz edge
// three quarters of it shows (-72 dB). At 5000 Hz nothing shows.
TEST(FarollResponse, LowBandAtMinus96AttenuatesBelowItsEdge) {
    FarollInstance f;
    f->setParameter(kLowGain, 0.0f);  // -96 dB, edge 250 Hz
    EXPECT_NEAR(farollGainDb(*f, 30.0, 44100.0, 3.0), -96.0, 1.5);
    EXPECT_NEAR(farollGainDb(*f, 250.0, 44100.0), -72.0, 0.5);
    EXPECT_NEAR(farollGainDb(*f, 5000.0, 44100.0), 0.0, 0.05);
}

TEST(FarollResponse, MidBandTotalsItsGainAtItsCentre) {
    FarollInstance f;
    f->setParameter(kMidGain, 0.0f);  // six sections at -16 dB
    EXPECT_NEAR(farollGainDb(*f, 1000.0, 44100.0), -96.0, 1.0);
    // At x = 1 each of the six sections gives 1 dB, so together they make the +6 dB checked at the
    // centre.
    f->setParameter(kMidGain, 1.0f);
    EXPECT_NEAR(farollGainDb(*f, 1000.0, 44100.0), 6.0, 0.05);
    // With the gain still at 1, cutting the band brings the centre back to -96 dB, so the switch
    // overrides the gain. 20 kHz stays at 0 dB.
    f->setParameter(kMidCut, 0.0f);
    EXPECT_NEAR(farollGainDb(*f, 1000.0, 44100.0), -96.0, 1.0);
    EXPECT_NEAR(farollGainDb(*f, 20000.0, 44100.0), 0.0, 0.2);
}

TEST(FarollResponse, HighEdgeAt15000HzAt44100Hz) {
    FarollInstance f;
    f->setParameter(kHighFreq, 1.0f);  // designed at 22050 - 15000 = 7050 Hz
    f->setParameter(kHighGain, 0.0f);
    // As at the low edge, the edge shows three quarters of the -96 dB cut, here after the design
    // at the frequency mirrored about half the rate.
    EXPECT_NEAR(farollGainDb(*f, 15000.0, 44100.0), -72.0, 0.5);
    EXPECT_NEAR(farollGainDb(*f, 4000.0, 44100.0), 0.0, 0.05);
}

TEST(FarollResponse, HighDesignFrequencyFollowsTheRate) {
    FarollInstance f;
    f->setSampleRate(48000.0f);
    f->setParameter(kHighFreq, 1.0f);  // 24000 - 15000 = 9000 Hz
    f->setParameter(kHighGain, 0.0f);
    // At 48000 Hz the mirrored design frequency is 24000 - 15000 = 9000 Hz, yet the measured edge
    // is still at 15000 Hz.
    EXPECT_NEAR(farollGainDb(*f, 15000.0, 48000.0), -72.0, 0.5);
    // A new rate alone redesigns at once: the mirrored frequency becomes
    // 48000 - 15000 Hz and the edge stays at 15000 Hz.
    f->setSampleRate(96000.0f);
    EXPECT_NEAR(farollGainDb(*f, 15000.0, 96000.0), -72.0, 0.5);
    EXPECT_NEAR(farollGainDb(*f, 4000.0, 96000.0), 0.0, 0.05);
}

TEST(FarollResponse, BelowSupportedRatesTheOutputIsTheInputAndStateWaits) {
    // 44099 is included so that any rate even just under 44100 Hz is shown to pass audio through.
    for (float rate : {22050.0f, 32000.0f, 44099.0f}) {
        SCOPED_TRACE(rate);
        FarollInstance f, fresh;
        // Both instances get the same gain, so once the rate returns to 44100 Hz the only possible
        // difference between them is filter state.
        f->setParameter(kLowGain, 0.1f);
        fresh->setParameter(kLowGain, 0.1f);
        f->setSampleRate(rate);
        std::vector<float> l = testsignal::noise(3000), r = testsignal::noise(3000, 0.5, 3);
        std::vector<float> outL(3000), outR(3000);
        float* in[2] = {l.data(), r.data()};
        float* out[2] = {outL.data(), outR.data()};
        f->processReplacing(in, out, 3000);
        // The comparison is exact: the output must be a copy of the input, not a filtered
        // near-copy.
        EXPECT_EQ(outL, l);
        EXPECT_EQ(outR, r);
        std::vector<double> dl(l.begin(), l.end()), dr(r.begin(), r.end());
        std::vector<double> dl0 = dl, dr0 = dr;
        f->processStereo(dl, dr);
        EXPECT_EQ(dl, dl0);
        EXPECT_EQ(dr, dr0);
        // The filters did not run: back at 44100 Hz they continue from silence.
        f->setSampleRate(44100.0f);
        std::vector<float> a = l, b = r, a0 = l, b0 = r;
        // f and fresh must now match sample for sample, which holds only if the pass-through calls
        // left f's filter memories at zero.
        f->processStereo(a, b);
        fresh->processStereo(a0, b0);
        EXPECT_EQ(a, a0);
        EXPECT_EQ(b, b0);
    }
}

TEST(FarollResponse, RatesThatAreNotFiniteDesignAs44100Hz) {
    // A rate that is not a number counts as supported, and so does infinity.
    for (float rate : {std::nanf(""), INFINITY}) {
        SCOPED_TRACE(rate);
        FarollInstance f;
        f->setSampleRate(rate);
        // The 30 Hz tone sits below the 250 Hz low edge, so an RMS under 1e-4 shows that a real
        // low-shelf design ran at the odd rate.
        f->setParameter(kLowGain, 0.0f);
        f->setParameter(kHighFreq, 1.0f);
        std::vector<float> l = testsignal::sine(30.0, 44100.0, 88200), r = l;
        testsignal::processBlocks(*f, l, r);
        EXPECT_LT(testsignal::rms(l, 44100), 1e-4);
    }
}

// The reference runs in 512-frame blocks. Blocks of 1, 7 and 4096 frames (4096 is more than the
// 3000 frames, so one block) must match it bit for bit, so nothing may depend on where blocks
// start.
TEST(FarollResponse, BlockSizesDoNotChangeTheOutput) {
    const int n = 3000;
    std::vector<float> l = testsignal::noise(n), r = testsignal::noise(n, 0.5, 5);
    std::vector<float> wantL = l, wantR = r;
    FarollInstance reference;
    reference->setParameter(kMidGain, 0.1f);
    testsignal::processBlocks(*reference, wantL, wantR, 512);
    for (int block : {1, 7, 4096}) {
        FarollInstance f;
        f->setParameter(kMidGain, 0.1f);
        std::vector<float> a = l, b = r;
        float* c[2] = {a.data(), b.data()};
        // Frame counts of 0 and -5 must leave the buffer untouched. Because the later output still
        // matches the reference, they must leave the filter state untouched too.
        f->processReplacing(c, c, 0);  // nothing
        f->processReplacing(c, c, -5);
        EXPECT_EQ(a, l);
        testsignal::processBlocks(*f, a, b, block);
        EXPECT_EQ(a, wantL) << block;
        EXPECT_EQ(b, wantR) << block;
    }
}

// Three instances with the same settings. f32 runs the 32-bit entry in place, f64 runs the 64-bit
// entry, and fSeparate runs the 32-bit entry with separate input and output buffers.
TEST(FarollResponse, DoubleEntryAgreesAndInPlaceEqualsSeparateBuffers) {
    FarollInstance f32, f64, fSeparate;
    for (auto* f : {&f32, &f64, &fSeparate}) {
        (*f)->setParameter(kLowGain, 0.2f);
        (*f)->setParameter(kMidGain, 0.8f);
        (*f)->setParameter(kHighGain, 0.3f);
        (*f)->setParameter(kMidFreq, 0.6f);
    }
    const int n = 8192;
    std::vector<float> l = testsignal::noise(n), r = testsignal::noise(n, 0.5, 9);
    std::vector<float> l32 = l, r32 = r;
    testsignal::processBlocks(*f32, l32, r32, 500);
    std::vector<double> l64(l.begin(), l.end()), r64(r.begin(), r.end());
    f64->processStereo(l64, r64);
    double worst = 0;
    for (int i = 0; i < n; ++i)
        worst = std::max({worst, std::fabs(l64[i] - l32[i]), std::fabs(r64[i] - r32[i])});
    // The two precisions may differ by less than 1e-4, but they must not be identical.
    EXPECT_LT(worst, 1e-4);
    EXPECT_GT(worst, 0.0);  // two precisions, two separate states

    std::vector<float> outL(n), outR(n);
    // fSeparate uses the same 500-frame blocks as f32, so exact equality isolates the effect of
    // aliasing the input and output buffers.
    for (int at = 0; at < n; at += 500) {
        int frames = std::min(500, n - at);
        float* in[2] = {l.data() + at, r.data() + at};
        float* out[2] = {outL.data() + at, outR.data() + at};
        fSeparate->processReplacing(in, out, frames);
    }
    EXPECT_EQ(outL, l32);
    EXPECT_EQ(outR, r32);
}

TEST(FarollResponse, LeftAndRightStayApart) {
    FarollInstance f;
    f->setParameter(kMidGain, 1.0f);
    // Mid Gain at 1 boosts the 1000 Hz tone on the left. The right channel is silent, and its RMS
    // must stay below 1e-15, so nothing from the left leaks into it.
    std::vector<float> l = testsignal::sine(1000.0, 44100.0, 44100), r(44100, 0.0f);
    testsignal::processBlocks(*f, l, r);
    EXPECT_LT(testsignal::rms(r), 1e-15);
    EXPECT_GT(testsignal::rms(l), 0.3);
}

TEST(FarollResponse, NonFiniteInputRecoversWithinABlock) {
    FarollInstance f;
    const float bad[] = {std::nanf(""), INFINITY, -INFINITY};
    // One instance is reused for all three bad values, so each pass also starts from whatever
    // state the previous pass left behind.
    for (float b : bad) {
        std::vector<float> l = testsignal::noise(1024), r = l;
        l[100] = b;
        r[7] = b;
        testsignal::processBlocks(*f, l, r, 256);
        std::vector<float> after = testsignal::noise(1024), afterR = after;
        testsignal::processBlocks(*f, after, afterR, 256);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_TRUE(std::isfinite(after[i]) && std::isfinite(afterR[i])) << i;
        // The 64-bit entry gets a whole right channel of the bad value. Only the last sample of
        // the clean block that follows is required to be finite.
        std::vector<double> dl(1024, 0.1), dr(1024, b);
        f->processStereo(dl, dr);
        std::vector<double> dl2(1024, 0.1), dr2(1024, 0.1);
        f->processStereo(dl2, dr2);
        EXPECT_TRUE(std::isfinite(dl2.back()) && std::isfinite(dr2.back()));
    }
}

TEST(FarollResponse, DefaultsAreNearlyButNotExactlyTransparent) {
    FarollInstance f;
    std::vector<float> l(4096, 0.0f), r(4096, 0.0f);
    testsignal::processBlocks(*f, l, r);
    // Silence going in must come out non-zero but below 1e-18, and the gains at three frequencies
    // must stay within 0.01 dB of unity.
    EXPECT_NE(l.back(), 0.0f);  // the anti-denormal offsets
    EXPECT_LT(std::fabs(l.back()), 1e-18f);
    for (double hz : {50.0, 1000.0, 10000.0})
        EXPECT_NEAR(farollGainDb(*f, hz, 44100.0), 0.0, 0.01) << hz;
}

}  // namespace
