// Tarn as a host sees it: parameters, programs and processing, through the
// built library. (Identity and exports are rows of the suite table.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

// Each test loads the built library at PLUGIN_PATH_Tarn into a fresh instance, and the ASSERT in
// SetUp stops the test when creation fails.
struct TarnFixture : testing::Test {
    void SetUp() override { ASSERT_TRUE(p.create()); }
    hosting::Plugin& plugin() { return *p.plugin; }
    LoadedPlugin p{PLUGIN_PATH_Tarn};
};

using TarnParameters = TarnFixture;

TEST_F(TarnParameters, NamesLabelsAndDefaultDisplays) {
    struct Row {
        const char* name;
        const char* label;
        const char* display;
        float value;
    };
    // At the defaults the three gains sit at 0.5 (0 dB) and every other parameter at 0. The
    // Limiter label ends in a space, and every display is eight characters.
    const Row rows[10] = {
        {"Low Frequency", "Hz", "20.00000", 0.0f},  {"Mid Frequency", "Hz", "700.0000", 0.0f},
        {"High Frequency", "Hz", "5000.000", 0.0f}, {"Low Q", "Q", "0.100000", 0.0f},
        {"Mid Q", "Q", "0.100000", 0.0f},           {"High Q", "Q", "0.100000", 0.0f},
        {"Low Gain", "dB", "0.000000", 0.5f},       {"Mid Gain", "dB", "0.000000", 0.5f},
        {"High Gain", "dB", "0.000000", 0.5f},      {"Limiter", "Limiter ", "0.000000", 0.0f},
    };
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Written whole, and not a byte past the terminator.
        hosting::TextProbe name = plugin().probeText(effGetParamName, i);
        EXPECT_EQ(name.text, rows[i].name);
        // touched counts the bytes written, so the text length plus one means the string and its
        // terminator and nothing more; each display touches 9.
        EXPECT_EQ(name.touched, int(std::string(rows[i].name).size()) + 1);
        hosting::TextProbe label = plugin().probeText(effGetParamLabel, i);
        EXPECT_EQ(label.text, rows[i].label);
        EXPECT_EQ(label.touched, int(std::string(rows[i].label).size()) + 1);
        hosting::TextProbe display = plugin().probeText(effGetParamDisplay, i);
        EXPECT_EQ(display.text, rows[i].display);
        EXPECT_EQ(display.touched, 9);
        EXPECT_EQ(plugin().getParameter(i), rows[i].value);
    }
}

// The rows rest on these mappings: gain is (p − 0.5)·24 dB, so 0.25 gives −6; Q is p·9.9 + 0.1;
// Low Frequency is 20 + 780p; Mid is 700 + 6300p; High is 5000 + 15000p, so 0.7 gives 15500.
// Values outside 0 to 1 are stored and mapped as given, so −1 shows −760 Hz.
TEST_F(TarnParameters, DisplaysFollowTheMappingsInSinglePrecision) {
    struct Case {
        int index;
        float value;
        const char* display;
    };
    // Mid Q at 1.0 is 10 only when p·9.9 + 0.1 is rounded to a 32-bit float
    // (in double precision it shows 9.999999).
    for (Case c : {Case{6, 0.0f, "-12.0000"}, Case{7, 1.0f, "12.00000"}, Case{8, 0.25f, "-6.00000"},
                   Case{4, 1.0f, "10.00000"}, Case{3, 0.5f, "5.049999"}, Case{0, 1.0f, "800.0000"},
                   Case{1, 1.0f, "7000.000"}, Case{2, 1.0f, "20000.00"}, Case{2, 0.7f, "15500.00"},
                   Case{9, 0.3f, "0.300000"}, Case{0, -1.0f, "-760.000"}}) {
        plugin().setParameter(c.index, c.value);
        EXPECT_EQ(plugin().parameterDisplay(c.index), c.display) << c.index << " " << c.value;
        EXPECT_EQ(plugin().getParameter(c.index), c.value);
    }
}

using TarnPrograms = TarnFixture;

// Edits to program 2 stay with program 2 while program 0 keeps its defaults. 0.9 maps to (0.9 −
// 0.5)·24 = 9.6 dB, which single precision shows as 9.599999.
TEST_F(TarnPrograms, EachProgramKeepsItsLastEditedValues) {
    plugin().setProgram(2);
    plugin().setParameter(7, 0.9f);
    plugin().setParameter(9, 0.3f);
    plugin().setProgram(0);
    EXPECT_EQ(plugin().getParameter(7), 0.5f);
    EXPECT_EQ(plugin().getParameter(9), 0.0f);
    plugin().setProgram(2);
    EXPECT_EQ(plugin().getParameter(7), 0.9f);
    EXPECT_EQ(plugin().getParameter(9), 0.3f);
    EXPECT_EQ(plugin().parameterDisplay(7), "9.599999");
}

// Back on program 0 the 700 Hz gain is 0 dB again, and on program 1 it is 24 dB again. Each
// program switch therefore rebuilds the filters from that program's stored values instead of
// keeping the last design.
TEST_F(TarnPrograms, ChangingProgramRedesignsTheFilters) {
    plugin().setProgram(1);
    plugin().setParameter(7, 1.0f);  // Mid Gain +12 dB, twice
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 700.0, 44100.0), 24.0, 0.1);
    plugin().setProgram(0);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 700.0, 44100.0), 0.0, 0.01);
    plugin().setProgram(1);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 700.0, 44100.0), 24.0, 0.1);
}

using TarnProcessing = TarnFixture;

// Flat defaults must pass noise bit for bit, processed in blocks of 333 frames, a size that is no
// multiple of four or eight.
TEST_F(TarnProcessing, DefaultsPassNoiseUnchanged) {
    std::vector<float> in = testsignal::noise(20000, 0.5, 5);
    std::vector<float> left = in, right = in;
    testsignal::processBlocks(plugin(), left, right, 333);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(left[i], in[i]) << i;
    EXPECT_EQ(right, in);
}

TEST_F(TarnProcessing, EachBandAtFullGainLiftsItsCentreBy24Db) {
    struct Band {
        int gain;
        double hz;
    };
    // Each band is measured at its default centre frequency. Resetting its gain to 0.5 after each
    // reading leaves only one band away from flat at a time.
    for (Band b : {Band{6, 20.0}, Band{7, 700.0}, Band{8, 5000.0}}) {
        for (float value : {1.0f, 0.0f}) {
            plugin().setParameter(b.gain, value);
            EXPECT_NEAR(testsignal::sineGainDb(plugin(), b.hz, 44100.0, 2.0, 1.0),
                        value == 1.0f ? 24.0 : -24.0, 0.1)
                << b.hz << " Hz";
            plugin().setParameter(b.gain, 0.5f);
        }
    }
}

// 0.3 switches the limiter on, and the parameter keeps 0.3 rather than being rounded to a switch
// state. 0 switches it off, and the constant input then passes unchanged again.
TEST_F(TarnProcessing, LimiterSwitchesOnForAnyValueButZero) {
    auto lastOfConstantHalf = [&] {
        std::vector<float> left(3000, 0.5f), right(3000, 0.5f);
        testsignal::processBlocks(plugin(), left, right);
        return left.back();
    };
    EXPECT_EQ(lastOfConstantHalf(), 0.5f);
    plugin().setParameter(9, 0.3f);
    EXPECT_NEAR(lastOfConstantHalf(), 0.46083f, 1e-5);
    EXPECT_EQ(plugin().getParameter(9), 0.3f);
    plugin().setParameter(9, 0.0f);
    EXPECT_EQ(lastOfConstantHalf(), 0.5f);
}

TEST_F(TarnProcessing, AccumulatingProcessAddsAndReplacingReplaces) {
    plugin().setParameter(7, 0.8f);
    plugin().setParameter(9, 1.0f);
    std::vector<float> inL = testsignal::noise(700, 0.7, 1), inR = testsignal::noise(700, 0.7, 2);
    // Two instances in step: one replacing, one accumulating onto 0.25.
    LoadedPlugin other(PLUGIN_PATH_Tarn);
    ASSERT_TRUE(other.create());
    other.plugin->setParameter(7, 0.8f);
    other.plugin->setParameter(9, 1.0f);
    std::vector<float> repL(700, 9.0f), repR(700, 9.0f), accL(700, 0.25f), accR(700, 0.25f);
    float* in[2] = {inL.data(), inR.data()};
    float* rep[2] = {repL.data(), repR.data()};
    float* acc[2] = {accL.data(), accR.data()};
    plugin().processReplacing(in, rep, 700);
    other.plugin->processAccumulating(in, acc, 700);
    for (int i = 0; i < 700; ++i) {
        ASSERT_EQ(accL[i], 0.25f + repL[i]) << i;
        ASSERT_EQ(accR[i], 0.25f + repR[i]) << i;
    }
}

TEST_F(TarnProcessing, ARateChangeRedesignsAtOnce) {
    plugin().setParameter(7, 1.0f);  // designed at 44100 Hz: 700 Hz lifted
    // Changing the rate alone, with no parameter change, redesigns the filters: 700 Hz is still
    // lifted by 24 dB at 22050 Hz.
    plugin().setSampleRate(22050.0f);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 700.0, 22050.0), 24.0, 0.1);
}

// Hostile values a host may send: the output stays finite and bounded, and
// a non-finite value is not taken at all.
TEST_F(TarnProcessing, HostileParametersAndRatesKeepTheOutputFinite) {
    const float values[] = {NAN, INFINITY, -INFINITY, -5.0f, 1e9f, 0.3746f, 2.0f};
    for (int index = 0; index < 10; ++index) {
        for (float v : values) {
            const float before = plugin().getParameter(index);
            plugin().setParameter(index, v);
            std::vector<float> left = testsignal::noise(2048, 0.5, 3), right = left;
            testsignal::processBlocks(plugin(), left, right, 256);
            for (float x : left) ASSERT_TRUE(std::isfinite(x)) << index << " " << v;
            // Finite values, even −5 or 1e9, are stored as sent, while NaN and the infinities
            // leave the value read before the call.
            EXPECT_EQ(plugin().getParameter(index), std::isfinite(v) ? v : before) << index << " " << v;
        }
        // Each parameter goes back to its default (gains 0.5, the rest 0) before the next index,
        // so each one's hostile values meet an otherwise default equaliser.
        plugin().setParameter(index, index >= 6 && index < 9 ? 0.5f : 0.0f);
    }
    // Bandwidths at and above half the rate; rates a host should never send.
    plugin().setParameter(2, 1.0f);
    plugin().setParameter(5, 1.0f);
    for (float rate : {40000.0f, 32000.0f, 8000.0f, 0.0f, -44100.0f, NAN, INFINITY}) {
        plugin().setSampleRate(rate);
        plugin().setParameter(8, 0.9f);
        std::vector<float> left = testsignal::noise(8192, 0.5, 4), right = left;
        testsignal::processBlocks(plugin(), left, right);
        double peak = 0;
        for (float x : left) {
            ASSERT_TRUE(std::isfinite(x)) << rate;
            peak = std::max(peak, double(std::fabs(x)));
        }
        // Only finiteness and a peak under 100 are required here, not any particular response.
        EXPECT_LT(peak, 100.0) << rate;
    }
}

TEST_F(TarnProcessing, NonFiniteSamplesDoNotSilenceLaterBlocks) {
    // Low Gain 0.9 lifts the 20 Hz band. After the NaN and infinite samples, a 1000 Hz sine must
    // come through within 1 dB of unity.
    plugin().setParameter(6, 0.9f);
    std::vector<float> left = {NAN, INFINITY, 0.5f}, right = {0.5f, -INFINITY, NAN};
    testsignal::processBlocks(plugin(), left, right);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 1000.0, 44100.0), 0.0, 1.0);
}

// Automation jumping across the whole range every few samples can drive the
// bands past any audio level; the host still gets only finite samples, and
// once the values hold still the equaliser sounds as a fresh one would.
TEST_F(TarnProcessing, WildAutomationNeverReachesTheHostAsNonFinite) {
    hosting::Plugin& q = *p.plugin;
    for (int n = 0; n < 20000; ++n) {
        std::vector<float> l = testsignal::sine(100.0, 44100.0, 16), r = l;
        testsignal::processBlocks(q, l, r, 16);
        for (float s : l) ASSERT_TRUE(std::isfinite(s)) << "step " << n;
        // After each of the 20000 16-frame blocks, parameter n % 9, one of the nine band
        // parameters and never the limiter, gets ((n·37) % 101)/100, a value from 0 to 1 in steps
        // of 0.01. For example, n = 3 sets Low Q to 0.10.
        q.setParameter(n % 9, static_cast<float>((n * 37) % 101) / 100.0f);
    }
    LoadedPlugin fresh(PLUGIN_PATH_Tarn);
    ASSERT_TRUE(fresh.create());
    // A fresh instance with the same ten values serves as the reference, and the RMS levels of the
    // two outputs must agree within 0.1 dB.
    for (int index = 0; index < 10; ++index) fresh.plugin->setParameter(index, q.getParameter(index));
    std::vector<float> l = testsignal::sine(100.0, 44100.0, 44100), r = l, fl = l, fr = l;
    testsignal::processBlocks(q, l, r);
    testsignal::processBlocks(*fresh.plugin, fl, fr);
    EXPECT_NEAR(20 * std::log10(testsignal::rms(l, 22050) / testsignal::rms(fl, 22050)), 0.0, 0.1);
}

}  // namespace
