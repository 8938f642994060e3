// Ilvane as a host sees it through the built library: parameter texts,
// programs, Reset and the redesign rules. (Identity is a row of the suite table.)
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/loaded_plugin.h"
#include "tests/support/signal.h"

namespace {

class IlvanePlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(p.create()); }
    hosting::Plugin& plugin() { return *p.plugin; }
    LoadedPlugin p{PLUGIN_PATH_Ilvane};
};

TEST_F(IlvanePlugin, FreshInstance) {
    EXPECT_EQ(plugin().getParameter(0), 0.5f);
    EXPECT_EQ(plugin().getParameter(1), 0.5f);
    EXPECT_EQ(plugin().getParameter(2), 0.0f);
    EXPECT_EQ(plugin().parameterDisplay(0), "0.000000");
    EXPECT_EQ(plugin().parameterDisplay(1), "0.000000");
    EXPECT_EQ(plugin().parameterDisplay(2), "");
    EXPECT_EQ(plugin().programName(), "Init 1");
}

// Names, labels and displays, with the bytes each query writes into the
// host's buffer: the text and its terminator, nothing more.
struct TextCase {
    VstInt32 opcode;
    VstInt32 index;
    const char* text;
    int touched;
};

TEST_F(IlvanePlugin, ParameterTexts) {
    const TextCase cases[] = {
        {effGetParamName, 0, "Low Gain", 9},    {effGetParamName, 1, "High Gain", 10},
        {effGetParamName, 2, "Reset", 6},       {effGetParamName, 3, "", 0},
        {effGetParamName, -1, "", 0},           {effGetParamLabel, 0, "dB", 3},
        {effGetParamLabel, 1, "dB", 3},         {effGetParamLabel, 2, "", 0},
        {effGetParamLabel, 3, "", 0},           {effGetParamDisplay, 3, "", 0},
        {effGetParamDisplay, 0, "0.000000", 9}, {effGetParamDisplay, 2, "", 1},
    };
    for (const TextCase& c : cases) {
        hosting::TextProbe probe = plugin().probeText(c.opcode, c.index);
        EXPECT_EQ(probe.text, c.text) << "opcode " << c.opcode << " index " << c.index;
        EXPECT_EQ(probe.touched, c.touched) << "opcode " << c.opcode << " index " << c.index;
    }
}

TEST_F(IlvanePlugin, GainAndResetDisplays) {
    struct Case {
        VstInt32 index;
        float value;
        const char* display;
    };
    const Case cases[] = {
        {0, 1.0f, "12.00000"}, {0, 0.0f, "-12.0000"}, {1, 0.75f, "6.000000"},
        {1, 0.25f, "-6.00000"}, {0, 0.5f, "0.000000"}, {2, 1.0f, ""},
        {2, 0.0f, ""},          {2, 3.9f, ""},         {2, -2.5f, ""},
    };
    for (const Case& c : cases) {
        plugin().setParameter(c.index, c.value);
        EXPECT_EQ(plugin().parameterDisplay(c.index), c.display) << c.index << " " << c.value;
    }
    plugin().setParameter(2, 1.0f);
    EXPECT_EQ(plugin().getParameter(2), 0.0f);  // a trigger reads released
    plugin().setParameter(7, 0.3f);
    EXPECT_EQ(plugin().getParameter(7), 0.0f);
}

TEST_F(IlvanePlugin, ProgramsKeepTheirLastEditedGains) {
    plugin().setProgram(1);
    plugin().setParameter(0, 0.9f);
    plugin().setParameter(1, 0.2f);
    plugin().setProgram(2);
    EXPECT_EQ(plugin().getParameter(0), 0.5f);
    EXPECT_EQ(plugin().getParameter(1), 0.5f);
    plugin().setProgram(1);
    EXPECT_EQ(plugin().getParameter(0), 0.9f);
    EXPECT_EQ(plugin().getParameter(1), 0.2f);
}

// Reset is a momentary trigger: a press (0.5 or more) flattens the live
// gains and leaves the program's alone; a smaller value changes nothing.
TEST_F(IlvanePlugin, ResetFlattensTheLiveGainsOnlyWhenPressed) {
    plugin().setParameter(0, 1.0f);
    plugin().setParameter(1, 0.0f);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 20.0, 44100.0), 12.0, 0.05);

    for (float released : {0.0f, 0.49999997f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        plugin().setParameter(2, released);
        EXPECT_EQ(plugin().getParameter(0), 1.0f) << released;
        EXPECT_EQ(plugin().getParameter(1), 0.0f) << released;
        EXPECT_EQ(plugin().getParameter(2), 0.0f) << released;
    }
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 20.0, 44100.0), 12.0, 0.05);

    plugin().setParameter(2, 0.5f);
    EXPECT_EQ(plugin().getParameter(0), 0.5f);
    EXPECT_EQ(plugin().getParameter(1), 0.5f);
    EXPECT_EQ(plugin().getParameter(2), 0.0f);
    EXPECT_EQ(plugin().parameterDisplay(0), "0.000000");
    // Flat within what 32-bit state allows near the low shelf's poles.
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 20.0, 44100.0), 0.0, 0.01);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 15000.0, 44100.0), 0.0, 0.01);

    // The program kept its gains: selecting it again brings them back.
    plugin().setProgram(plugin().program());
    EXPECT_EQ(plugin().getParameter(0), 1.0f);
    EXPECT_EQ(plugin().getParameter(1), 0.0f);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 20.0, 44100.0), 12.0, 0.05);
}

// A host restoring a saved session sets every parameter it saved in index
// order, Reset (saved as 0) last: both gains and both precisions come back.
TEST_F(IlvanePlugin, ARestoreInIndexOrderEndsWithTheSavedValuesAndSound) {
    plugin().setProgram(2);
    plugin().setParameter(0, 0.85f);
    plugin().setParameter(1, 0.3f);
    float state[3];
    for (int i = 0; i < 3; ++i) state[i] = plugin().getParameter(i);
    EXPECT_EQ(state[2], 0.0f);

    LoadedPlugin restored{PLUGIN_PATH_Ilvane};
    ASSERT_TRUE(restored.create());
    for (int i = 0; i < 3; ++i) restored.plugin->setParameter(i, state[i]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(restored.plugin->getParameter(i), state[i]) << i;
    EXPECT_EQ(testsignal::noiseThroughBothEntries(*restored.plugin), testsignal::noiseThroughBothEntries(plugin()));
}

TEST_F(IlvanePlugin, SampleRateRedesignsBothShelvesAtOnce) {
    plugin().setParameter(0, 1.0f);
    plugin().setParameter(1, 0.0f);
    // Redesigned for 22050 Hz, the midpoints stay at 100 Hz and 5000 Hz.
    plugin().setSampleRate(22050.0f);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 100.0, 22050.0), 6.0, 0.05);
    EXPECT_NEAR(testsignal::sineGainDb(plugin(), 5000.0, 22050.0), -6.0, 0.05);
}

}  // namespace
