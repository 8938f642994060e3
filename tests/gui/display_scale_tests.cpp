// The scale a display asks for, from the Xft.dpi resource the test writes to
// its own Xvfb's root window (as xrdb or a desktop's settings daemon do), and
// the VST 2 rule on it: the editor of a library loaded as a host loads it
// keeps its panel size below 2 and takes whole multiples from there on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gui/display_scale.h"
#include "tests/support/loaded_plugin.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include "tests/support/xvfb_suite.h"
#include "tests/support/xft_dpi.h"

namespace {

struct DpiRow {
    const char* label;
    const char* resources;  // the root window's RESOURCE_MANAGER, or null for none
    double scale;           // what the display asks for
    double vst2;            // what a VST 2 editor draws at without a host's hint
};

void PrintTo(const DpiRow& row, std::ostream* os) { *os << row.label; }

const DpiRow kRows[] = {
    {"None", nullptr, 1, 1},
    {"Dpi96", "Xft.dpi:\t96\n", 1, 1},
    {"Dpi120", "Xft.dpi:\t120\n", 1.25, 1},
    {"Dpi144", "Xft.dpi:\t144\n", 1.5, 1},
    {"Dpi192", "Xft.dpi:\t192\n", 2, 2},
    {"Dpi240", "Xft.dpi:\t240\n", 2.5, 2},
    {"Dpi288", "Xft.dpi:\t288\n", 3, 3},
    {"Dpi960", "Xft.dpi:\t960\n", 4, 4},
    {"Dpi72", "Xft.dpi:\t72\n", 1, 1},
    {"AmongOthers", "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2, 2},
    {"Wildcard", "*dpi:\t144\n", 1.5, 1},
    {"OtherProgramsOnly", "XTerm*dpi:\t192\nXcursor.size:\t48\n", 1, 1},
    {"Garbage", "Xft.dpi:\tlarge\n", 1, 1},
    {"TrailingGarbage", "Xft.dpi:\t192dpi\n", 1, 1},
    {"Negative", "Xft.dpi:\t-192\n", 1, 1},
    {"Infinite", "Xft.dpi:\tinf\n", 1, 1},
    {"NotANumber", "Xft.dpi:\tnan\n", 1, 1},
    {"Empty", "", 1, 1},
};

class DisplayScale : public XvfbSuite<DpiRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server) << startError;
        resources = std::make_unique<xftdpi::Resources>(GetParam().resources);
        ASSERT_TRUE(resources->ok());
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(display);
    }
    void TearDown() override {
        if (display) XCloseDisplay(display);
        resources.reset();
    }
    std::unique_ptr<xftdpi::Resources> resources;
    Display* display = nullptr;
};

TEST_P(DisplayScale, XftDpiOver96ClampedAndTheVst2Rule) {
    const DpiRow& row = GetParam();
    EXPECT_EQ(gui::displayScale(display), row.scale);
    EXPECT_EQ(gui::displayScale(nullptr), row.scale);  // the display DISPLAY names
    EXPECT_EQ(gui::wholeDisplayScale(gui::displayScale(display)), row.vst2);
}

TEST_P(DisplayScale, AVst2EditorWithoutAHintSizesItselfByTheRule) {
    const DpiRow& row = GetParam();
    LoadedPlugin p{PLUGIN_PATH_GuiProbe};
    ASSERT_TRUE(p.create());
    const auto rect = p.plugin->editorRect();
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right - rect->left, std::lround(200 * row.vst2));
    EXPECT_EQ(rect->bottom - rect->top, std::lround(120 * row.vst2));
    // The host's own hint wins over the display.
    EXPECT_EQ(p.plugin->dispatch(effVendorSpecific, fourCharCode('P', 'r', 'e', 'S'),
                                 fourCharCode('A', 'e', 'C', 's'), nullptr, 1.5f),
              1);
    const auto hinted = p.plugin->editorRect();
    ASSERT_TRUE(hinted);
    EXPECT_EQ(hinted->right, 300);
    EXPECT_EQ(hinted->bottom, 180);
}

INSTANTIATE_TEST_SUITE_P(Resources, DisplayScale, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DisplayScaleWithoutServer, NoDisplayAsksForNothing) {
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous ? previous : "";
    setenv("DISPLAY", ":9999", 1);  // nothing listens there
    EXPECT_EQ(gui::displayScale(nullptr), 1.0);
    unsetenv("DISPLAY");
    EXPECT_EQ(gui::displayScale(nullptr), 1.0);
    if (previous) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
