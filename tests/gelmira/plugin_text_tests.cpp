// Gelmira's parameter table and texts, through its library. (Identity is a
// row of the suite table.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/loaded_plugin.h"

namespace {

// Each test gets a freshly created instance, so every test starts from the defaults listed in
// NamesLabelsAndDefaults.
struct GelmiraTexts : testing::Test {
    void SetUp() override { ASSERT_TRUE(p.create()); }
    hosting::Plugin& plugin() { return *p.plugin; }
    LoadedPlugin p{PLUGIN_PATH_Gelmira};
};

// Rows follow parameter index 0 to 11. The first name keeps its trailing space. The centre of each
// tune, and Dry Wet at 0, expect an empty display.
TEST_F(GelmiraTexts, NamesLabelsAndDefaults) {
    struct Row {
        const char* name;
        const char* label;
        float value;
        const char* display;
    } rows[] = {
        {"LP Cutoff In ", "Hz", 1.0f, "20000.00"}, {"HP Cutoff In", "Hz", 0.0f, "20.00000"},
        {"Root Pitch", "Root", 0.5f, "B 0"},       {"Filter Width", "Width", 0.5f, "50"},
        {"Root Gain", "dB", 0.0f, "0.000000"},     {"Bank 2 Tune", "Semitone", 0.5f, ""},
        {"Bank 2 Gain", "dB", 0.0f, "0.000000"},   {"Bank 3 Tune", "Semitone", 0.5f, ""},
        {"Bank 3 Gain", "dB", 0.0f, "0.000000"},   {"LP Cutoff Out", "Hz", 1.0f, "20000.00"},
        {"HP Cutoff Out", "Hz", 0.0f, "20.00000"}, {"Dry Wet", "%", 0.0f, ""},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plugin().parameterName(i), rows[i].name);
        EXPECT_EQ(plugin().parameterLabel(i), rows[i].label);
        EXPECT_EQ(plugin().getParameter(i), rows[i].value);
        EXPECT_EQ(plugin().parameterDisplay(i), rows[i].display);
    }
    EXPECT_EQ(plugin().programName(), "Default");
}

// The rows fit these scales. Cutoffs are 20·1000^v Hz, so 0.5 gives 632.4555. Tunes are 24v − 12
// semitones rounded down, so 0.49 gives −0.24, shown as −1. Gains are 6v dB. Root Pitch is note
// floor(47v) counted from C -1, so 0.99 gives 46, which is A# 2.
TEST_F(GelmiraTexts, DisplaysFollowTheValues) {
    struct Row {
        int index;
        float value;
        const char* display;
    } rows[] = {
        {5, 0.0f, "-12"},        {5, 1.0f, "12"},          {5, 0.49f, "-1"},
        {7, 0.75f, "6"},         {11, 0.001f, "1"},        {11, 1.0f, "100"},
        {11, 0.0f, ""},          {3, 0.0f, ""},            {3, 1.0f, "100"},
        {4, 1.0f, "6.000000"},   {6, 0.5f, "3.000000"},    {0, 1.0f, "20000.00"},
        {0, 0.5f, "632.4555"},   {10, 0.0f, "20.00000"},   {2, 0.0f, "C -1"},
        {2, 0.99f, "A# 2"},      {2, 1.0f, "B 2"},         {2, 0.03f, "C# -1"},
        {2, 1.0f / 47.0f, "C -1"},  // 47 × (1/47) rounds to just below 1
    };
    for (const Row& r : rows) {
        plugin().setParameter(r.index, r.value);
        // The stored value must come back exactly, so a display mismatch points at formatting, not
        // at storage.
        EXPECT_EQ(plugin().getParameter(r.index), r.value);
        EXPECT_EQ(plugin().parameterDisplay(r.index), r.display) << r.index << " " << r.value;
    }
}

// Order matters here. Setting 0.25 first makes Root Pitch B -1, since floor(0.25·47) = 11. That
// lets the later out-of-range 3.0 and NaN be seen to leave that name in place.
TEST_F(GelmiraTexts, ValuesOutsideTheRangeAreKeptAndShownSafely) {
    plugin().setParameter(2, 0.25f);
    plugin().setParameter(2, 3.0f);  // no note: the name stays
    EXPECT_EQ(plugin().getParameter(2), 3.0f);
    EXPECT_EQ(plugin().parameterDisplay(2), "B -1");
    plugin().setParameter(2, NAN);
    EXPECT_EQ(plugin().parameterDisplay(2), "B -1");
    // Gain keeps scaling past its range: −2 × 6 dB gives −12.
    plugin().setParameter(4, -2.0f);
    EXPECT_EQ(plugin().parameterDisplay(4), "-12.0000");
    // A cutoff this far up overflows the 20·1000^v scale and is shown as a word instead of a
    // number.
    plugin().setParameter(0, 1e9f);
    EXPECT_EQ(plugin().parameterDisplay(0), "Huge!");
    plugin().setParameter(11, 1e30f);
    EXPECT_EQ(plugin().parameterDisplay(11), "1000000");
    // Infinity is set on every parameter in turn, and each display may write at most 9 bytes.
    for (int i = 0; i < 12; ++i) {
        plugin().setParameter(i, INFINITY);
        hosting::TextProbe t = plugin().probeText(effGetParamDisplay, i);
        EXPECT_LE(t.touched, 9) << i;
    }
}

TEST_F(GelmiraTexts, TextsStayWithinTheirBounds) {
    for (int i = 0; i < 12; ++i) {
        // The longest name, "LP Cutoff In " at 13 characters, fits within its bound of 14. Each
        // name may touch one byte more than its bound. Labels may touch 9 bytes, which is enough
        // for "Semitone" plus one.
        int bound = (i == 0 || i == 1 || i == 9 || i == 10) ? 14 : i == 4 ? 10 : i == 11 ? 8 : 12;
        EXPECT_LE(plugin().probeText(effGetParamName, i).touched, bound + 1) << i;
        EXPECT_LE(plugin().probeText(effGetParamLabel, i).touched, 9) << i;
    }
}

}  // namespace
