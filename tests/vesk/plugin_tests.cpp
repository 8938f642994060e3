// Vesk as a host sees it through the built library: parameter texts,
// programs and their names. (Identity and exports are rows of the suite table.)
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/support/loaded_plugin.h"

namespace {

// Each test gets a fresh instance from the built library.
class VeskPlugin : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vesk.create()); }
    hosting::Plugin& plugin() { return *vesk.plugin; }
    LoadedPlugin vesk{PLUGIN_PATH_Vesk};
};

// The twenty parameters are the input, the eighteen bands in rising frequency and the output.
// Every one starts at 0.5, which displays as 0 dB.
TEST_F(VeskPlugin, ParameterNamesLabelsAndDefaults) {
    const char* names[] = {"Input",  "20Hz",   "31Hz",   "63Hz",   "90Hz",    "125Hz",  "160Hz",
                           "200Hz",  "250Hz",  "375Hz",  "500Hz",  "750Hz",   "1000Hz", "1500Hz",
                           "2000Hz", "3000Hz", "4000Hz", "8000Hz", "16000Hz", "Output"};
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plugin().parameterName(i), names[i]);
        EXPECT_EQ(plugin().parameterLabel(i), "dB");
        EXPECT_EQ(plugin().getParameter(i), 0.5f);
        EXPECT_EQ(plugin().parameterDisplay(i), "0.000000");
    }
}

// The displayed value is (p − 0.5) × 24 dB, for example 0.25 gives −6 and 0.4949 gives −0.1224.
// Values from 0.495 to 0.505 snap to 0.5, while 0.506 is played as sent.
TEST_F(VeskPlugin, CentreSnapAndDisplays) {
    struct Case {
        float sent, played;
        const char* display;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "-12.0000"},     {0.25f, 0.25f, "-6.00000"},  {0.4949f, 0.4949f, "-0.12240"},
        {0.495f, 0.5f, "0.000000"},   {0.5049f, 0.5f, "0.000000"}, {0.505f, 0.5f, "0.000000"},
        {1.0f, 1.0f, "12.00000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        plugin().setParameter(5, c.sent);
        EXPECT_EQ(plugin().getParameter(5), c.played);
        EXPECT_EQ(plugin().parameterDisplay(5), c.display);
    }
    plugin().setParameter(5, 0.506f);
    EXPECT_EQ(plugin().getParameter(5), 0.506f);
    EXPECT_NEAR(std::stof(plugin().parameterDisplay(5)), 0.144f, 1e-5);
}

// For NaN, infinite and out-of-range values, the display text must touch between 1 and 9 bytes.
// Values are not clamped, so 2.0 reads back as 2.0 and displays (2.0 − 0.5) × 24 = 36 dB.
TEST_F(VeskPlugin, DisplaysOfValuesOutsideTheRangeStayBounded) {
    for (float value : {std::nanf(""), INFINITY, -INFINITY, 1e9f, -1e9f, 2.0f, -1.0f}) {
        SCOPED_TRACE(value);
        plugin().setParameter(7, value);
        const hosting::TextProbe display = plugin().probeText(effGetParamDisplay, 7);
        EXPECT_GT(display.touched, 0);
        EXPECT_LE(display.touched, 9);
    }
    plugin().setParameter(7, 2.0f);
    EXPECT_EQ(plugin().getParameter(7), 2.0f);  // used as sent
    EXPECT_EQ(plugin().parameterDisplay(7), "36.00000");
}

// Each program keeps its own values across switches. 0.8 displays as (0.8 − 0.5) × 24 = 7.2 dB.
TEST_F(VeskPlugin, ProgramsKeepTheirValues) {
    plugin().setProgram(1);
    plugin().setParameter(3, 0.8f);
    plugin().setParameter(19, 0.503f);
    plugin().setProgram(0);
    EXPECT_EQ(plugin().getParameter(3), 0.5f);
    EXPECT_EQ(plugin().getParameter(19), 0.5f);
    plugin().setParameter(3, 0.1f);
    plugin().setProgram(1);
    EXPECT_EQ(plugin().getParameter(3), 0.8f);
    EXPECT_EQ(plugin().getParameter(19), 0.5f);  // stored as 0.503, played snapped
    EXPECT_EQ(plugin().parameterDisplay(3), "7.200000");
    plugin().setProgram(0);
    EXPECT_EQ(plugin().getParameter(3), 0.1f);
}

}  // namespace
