// Faroll's parameters, programs and texts through the built library, as a
// host sees them. (Identity is a row of the suite table.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "faroll_fixture.h"

namespace {

// Indices in the host's parameter order; Reset is 9, so kReset + 1 gives the ten-entry count, and
// the loops that run to 9 cover every parameter except Reset.
enum { kLowGain, kMidGain, kHighGain, kLowCut, kMidCut, kHighCut, kLowFreq, kMidFreq, kHighFreq,
       kReset };

// Walks every index of a fresh instance and compares its value, name, label and display text
// against the table. The name and label probes also report how many bytes the effect wrote, so a
// write that is too long or has no terminator fails even when the text itself matches.
TEST(FarollParameters, FreshInstanceValuesNamesLabelsAndTexts) {
    struct Row {
        const char* name;
        const char* label;
        float value;
        const char* display;
    } rows[] = {
        {"Low Gain", "dB", 0.5f, "0.000000"}, {"Mid Gain", "dB", 0.5f, "0.000000"},
        {"High Gain", "dB", 0.5f, "0.000000"}, {"Low Cut", "", 1.0f, "1"},
        {"Mid Cut", "", 1.0f, "1"},            {"High Cut", "", 1.0f, "1"},
        {"Low Freq", "Hz", 0.5f, "249.9999"}, {"Mid Freq", "Hz", 0.5f, "1000.000"},
        {"High Freq", "Hz", 0.5f, "3000.000"}, {"Reset", "", 0.0f, ""},
    };
    FarollInstance f;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // This comparison is exact, so the gains and frequencies must start at exactly 0.5 and the
        // cut switches at exactly 1.0.
        EXPECT_EQ(f->getParameter(i), rows[i].value);
        hosting::TextProbe name = f->probeText(effGetParamName, i);
        EXPECT_EQ(name.text, rows[i].name);
        EXPECT_EQ(name.touched, int(std::strlen(rows[i].name)) + 1);  // the name and its terminator
        hosting::TextProbe label = f->probeText(effGetParamLabel, i);
        EXPECT_EQ(label.text, rows[i].label);
        EXPECT_EQ(label.touched, *rows[i].label ? 3 : 0);  // "dB", "Hz"; cuts and Reset write nothing
        EXPECT_EQ(f->probeText(effGetParamDisplay, i).text, rows[i].display);
    }
}

TEST(FarollParameters, MappingsAsTheHostShowsThem) {
    struct Row {
        VstInt32 index;
        float value;
        const char* display;
    } rows[] = {
        {kLowGain, 0.0f, "-96.0000"},  {kLowGain, 0.25f, "-19.2000"}, {kLowGain, 0.5f, "0.000000"},
        {kLowGain, 0.75f, "4.800000"}, {kLowGain, 1.0f, "6.000000"},  {kLowFreq, 0.0f, "70.00000"},
        {kLowFreq, 1.0f, "499.9999"},  {kMidFreq, 0.0f, "500.0000"},  {kMidFreq, 1.0f, "2000.000"},
        {kHighFreq, 0.0f, "2000.000"}, {kHighFreq, 1.0f, "15000.00"},
    };
    FarollInstance f;
    for (const Row& r : rows) {
        f->setParameter(r.index, r.value);
        EXPECT_EQ(f->parameterDisplay(r.index), r.display) << r.index << " at " << r.value;
        EXPECT_EQ(f->getParameter(r.index), r.value);
    }
    // The mid total follows the shelf curve exactly; so does High Gain.
    for (float x : {0.0f, 0.1f, 0.25f, 0.33f, 0.5f, 0.75f, 0.9f, 1.0f}) {
        // All three gains get the same x, so any difference in their displays can only come from
        // the mappings, including at values between the table's rows.
        f->setParameter(kLowGain, x);
        f->setParameter(kMidGain, x);
        f->setParameter(kHighGain, x);
        EXPECT_EQ(f->parameterDisplay(kMidGain), f->parameterDisplay(kLowGain)) << x;
        EXPECT_EQ(f->parameterDisplay(kHighGain), f->parameterDisplay(kLowGain)) << x;
    }
}

// A cut switch plays only when it reads back exactly 1.0. Setting 0.999 or 0 reads back 0 with an
// empty display. Setting 2 or -1 is stored as given and still cuts. Setting 1.5 reads back as 1.
// Every row that does not read 1 must put the 40 Hz level below -90 dB.
TEST(FarollParameters, OnlyOnePointZeroPlaysACutSwitch) {
    FarollInstance f;
    f->setParameter(kLowGain, 0.75f);
    // 40 Hz lies below the low edge, so this measures the low shelf at x = 0.75, whose mapping
    // gives 4.8 dB.
    const double playing = farollGainDb(*f, 40.0, 44100.0);
    EXPECT_NEAR(playing, 4.8, 0.1);
    struct Row {
        float value;
        float reads;
        const char* display;
    } rows[] = {{0.999f, 0.0f, ""}, {0.0f, 0.0f, ""}, {2.0f, 2.0f, "2"}, {-1.0f, -1.0f, "-1"},
                {1.5f, 1.0f, "1"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        f->setParameter(kLowCut, r.value);
        EXPECT_EQ(f->getParameter(kLowCut), r.reads);
        EXPECT_EQ(f->parameterDisplay(kLowCut), r.display);
        if (r.reads != 1.0f) {
            EXPECT_LT(farollGainDb(*f, 40.0, 44100.0), -90.0);
        }
    }
    f->setParameter(kLowCut, 1.0f);
    // Going back to 1.0 must restore the earlier level within 0.01 dB, so cutting the band keeps
    // the gain setting intact.
    EXPECT_NEAR(farollGainDb(*f, 40.0, 44100.0), playing, 0.01);
    EXPECT_EQ(f->parameterDisplay(kLowGain), "4.800000");  // the knob, even while cut
}

// Reset is a momentary trigger: a press (0.5 or more) returns the live
// values to their defaults and leaves the program record alone; a smaller
// value changes nothing. Either way it reads back 0 with an empty display.
TEST(FarollParameters, ResetIsAMomentaryTrigger) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The row 0.49999997 is the float just below 0.5, so the threshold is checked on both sides.
    // The NaN row checks that a value that compares false with everything counts as no press.
    const struct {
        float value;
        bool resets;
    } rows[] = {{1.0f, true},   {0.5f, true},    {7.0f, true},  {0.0f, false},
                {0.49999997f, false}, {-1.0f, false}, {nan, false}};
    // Every index is moved off its default, with Low Cut and High Cut at 0, so a reset has
    // something to change in each parameter.
    const float before[9] = {0.1f, 0.2f, 0.3f, 0.0f, 1.0f, 0.0f, 0.7f, 0.8f, 0.9f};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        // Each row gets a fresh instance, so a reset in one row cannot mask a failure in the next.
        FarollInstance f;
        for (int i = 0; i < 9; ++i) f->setParameter(i, before[i]);
        // The displays are captured before the trigger so the rows that do not reset can show them
        // unchanged.
        const std::string highFreq = f->parameterDisplay(kHighFreq), midGain = f->parameterDisplay(kMidGain);
        f->setParameter(kReset, r.value);
        EXPECT_EQ(f->getParameter(kReset), 0.0f);
        EXPECT_EQ(f->parameterDisplay(kReset), "");
        for (int i = 0; i < 9; ++i) {
            // The defaults are 1.0 for the three cut switches (indices 3 to 5) and 0.5 for the
            // gains and frequencies.
            const float reset = i >= kLowCut && i <= kHighCut ? 1.0f : 0.5f;
            EXPECT_EQ(f->getParameter(i), r.resets ? reset : before[i]) << i;
        }
        EXPECT_EQ(f->parameterDisplay(kHighFreq), r.resets ? "3000.000" : highFreq);
        EXPECT_EQ(f->parameterDisplay(kMidGain), r.resets ? "0.000000" : midGain);
        // Reselecting program 0 reloads its record. The edits from before the trigger come back
        // even after a press, which shows the press changed only the live values.
        f->setProgram(0);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(f->getParameter(i), before[i]) << i;
    }
}

// A host restoring a saved session sets every parameter it saved in index
// order, Reset (saved as 0) last. Both precisions come back bit for bit.
TEST(FarollParameters, ARestoreInIndexOrderEndsWithTheSavedValuesAndSound) {
    // The saved instance works in program 4 while the restored one stays in program 0, so matching
    // output cannot come from a shared program record.
    FarollInstance saved;
    saved->setProgram(4);
    // Low band cut, the rest moved off their defaults.
    const float settings[9] = {0.8f, 0.3f, 0.65f, 0.0f, 1.0f, 1.0f, 0.2f, 0.9f, 0.4f};
    for (int i = 0; i < 9; ++i) saved->setParameter(i, settings[i]);
    // All ten values are read, Reset included, the way a host saving every parameter would read
    // them.
    float state[kReset + 1];
    for (int i = 0; i <= kReset; ++i) state[i] = saved->getParameter(i);
    EXPECT_EQ(state[kReset], 0.0f);

    FarollInstance restored;
    // The restore ends with Reset at 0, which is below the press threshold, so it must not undo
    // the nine values set before it.
    for (int i = 0; i <= kReset; ++i) restored->setParameter(i, state[i]);
    for (int i = 0; i <= kReset; ++i) EXPECT_EQ(restored->getParameter(i), state[i]) << i;
    EXPECT_EQ(testsignal::noiseThroughBothEntries(*restored), testsignal::noiseThroughBothEntries(*saved));
    // The current program took the values, as any edit does.
    restored->setProgram(1);
    // Leaving for program 1 and coming back reloads program 0's record, so the restored values
    // must have been written into it.
    restored->setProgram(0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(restored->getParameter(i), settings[i]) << i;
}

// Edits go to the current program's record. Program 1 starts at the defaults. Program 0's edits,
// including a cut switch at 0 with its empty display, return when it is selected again.
TEST(FarollPrograms, EachProgramKeepsItsLastEditedValues) {
    FarollInstance f;
    f->setParameter(kMidFreq, 0.9f);
    f->setParameter(kHighCut, 0.0f);
    f->setProgram(1);
    EXPECT_EQ(f->getParameter(kMidFreq), 0.5f);
    EXPECT_EQ(f->getParameter(kHighCut), 1.0f);
    f->setParameter(kMidFreq, 0.1f);
    f->setProgram(0);
    EXPECT_EQ(f->getParameter(kMidFreq), 0.9f);
    EXPECT_EQ(f->getParameter(kHighCut), 0.0f);
    EXPECT_EQ(f->parameterDisplay(kHighCut), "");
    f->setProgram(1);
    EXPECT_EQ(f->getParameter(kMidFreq), 0.1f);
}

// Each case uses a fresh instance with one parameter at a hostile value and the rest at their
// defaults, so the trace names the parameter that caused any failure.
TEST(FarollParameters, HostileValuesKeepTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {nan, inf, -inf, -1.0f, -10.0f, 2.0f, 40.0f, 1e30f, -1e30f};
    for (float v : values) {
        for (VstInt32 index = 0; index < 9; ++index) {
            SCOPED_TRACE(testing::Message() << "parameter " << index << " at " << v);
            FarollInstance f;
            f->setParameter(index, v);
            std::vector<float> l = testsignal::noise(4096), r = testsignal::noise(4096, 0.5, 7);
            testsignal::processBlocks(*f, l, r);
            bool finite = true;
            // The flag collects every sample of both channels, so a single expectation covers the
            // whole run.
            for (size_t i = 0; i < l.size(); ++i) finite &= std::isfinite(l[i]) && std::isfinite(r[i]);
            EXPECT_TRUE(finite);
            EXPECT_LT(testsignal::rms(l, 2048), 10.0);  // stable: no growth
        }
    }
}

}  // namespace
