// Ilvane's panel: its size and lifecycle through the library, its controls,
// texts and gestures with the editor built in-process.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plugins/ilvane/editor.h"
#include "tests/support/editor_in_process.h"
#include "tests/support/loaded_plugin.h"

using namespace ilvane;

namespace {

// Both libraries are loaded in the same process. Each must size its editor from its own bitmap 128
// (339 versus 200 wide) and open without taking the other's pictures.
TEST(IlvaneEditorLibrary, EachLibraryFindsOnlyItsOwnBitmaps) {
    LoadedPlugin ilvane(PLUGIN_PATH_Ilvane);
    LoadedPlugin probe(PLUGIN_PATH_GuiProbe);
    ASSERT_TRUE(ilvane.create());
    ASSERT_TRUE(probe.create());
    auto a = ilvane.plugin->editorRect();
    auto b = probe.plugin->editorRect();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->right, 339);  // bitmap 128 of each library
    EXPECT_EQ(b->right, 200);
    EXPECT_EQ(ilvane.plugin->dispatch(effEditOpen), 1);
    EXPECT_EQ(probe.plugin->dispatch(effEditOpen), 1);
    ilvane.plugin->dispatch(effEditIdle);
    probe.plugin->dispatch(effEditIdle);
}

// The fixture builds Ilvane's effect and editor in-process. type() enters a string into a text
// field as a user would.
struct IlvaneEditor : ::testing::Test {
    InProcess p;
    Editor* ed() { return static_cast<Editor*>(p.editor()); }
    std::vector<std::pair<VstInt32, float>> automation() const { return p.automation(); }
    void type(CTextEdit* field, const char* s) { p.type(field, s); }
};

TEST_F(IlvaneEditor, OpenShowsHandlesAndDbTextsOfTheCurrentValues) {
    // The handle's left edge follows floor(68 + 185 × value): 0.5 gives 160, 0.75 gives 206, 0.7
    // gives 197, and 0.25 gives 114. The dB text is (value − 0.5) × 24, so 0.7 shows 4.80 dB and
    // 0.25 shows -6.00 dB.
    struct Case { float low, high; int lowX, highX; const char* lowText; const char* highText; } cases[] = {
        {1.0f, 0.0f, 253, 68, "12.00 dB", "-12.00 dB"},
        {0.5f, 0.75f, 160, 206, "0.00 dB", "6.00 dB"},
        {0.7f, 0.25f, 197, 114, "4.80 dB", "-6.00 dB"},
    };
    for (const Case& c : cases) {
        // The values are set while the panel is closed, so the open must read them from the
        // effect.
        p.effect()->setParameter(0, c.low);  // while closed
        p.effect()->setParameter(1, c.high);
        p.open();
        EXPECT_EQ(ed()->getLowSlider()->handleRect().left, c.lowX) << c.low;
        EXPECT_EQ(ed()->getLowSlider()->handleRect().top, 24);
        EXPECT_EQ(ed()->getHighSlider()->handleRect().left, c.highX) << c.high;
        EXPECT_EQ(ed()->getHighSlider()->handleRect().top, 63);
        EXPECT_STREQ(ed()->getLowText()->text(), c.lowText);
        EXPECT_STREQ(ed()->getHighText()->text(), c.highText);
        EXPECT_EQ(ed()->getLowText()->getFontColor(), (CColor{204, 102, 0, 255}));
        EXPECT_EQ(ed()->getLowText()->getBackColor(), (CColor{51, 0, 0, 255}));
        EXPECT_EQ(ed()->getLowText()->getFont(), kNormalFont);
        // Closing destroys the controls, so the next case's open builds them afresh.
        p.dispatch(effEditClose);
        EXPECT_EQ(ed()->getLowSlider(), nullptr);
    }
    // While open a host change moves the handle and rewrites the text, with no report.
    p.open();
    p.host.clearCalls();
    p.effect()->setParameter(0, 0.5f);
    EXPECT_STREQ(ed()->getLowText()->text(), "0.00 dB");
    EXPECT_EQ(ed()->getLowSlider()->handleRect().left, 160);
    EXPECT_TRUE(p.gestureCalls().empty());
}

// Low starts at 0, so its handle sits at 68 and the press at 75 lands on it. The move to 112 is 37
// pixels, giving 37 / 185. The move to 112, 33 changes only y and sends no report. The move to 149
// gives 74 / 185, which is 0.4, and (0.4 − 0.5) × 24 = -2.40 dB.
TEST_F(IlvaneEditor, DraggingTheLowHandleAutomatesIndexZeroInsideItsBracket) {
    p.effect()->setParameter(0, 0.0f);
    p.open();
    p.host.clearCalls();
    p.drag(CPoint(75, 30), {CPoint(112, 30), CPoint(112, 33), CPoint(149, 30)});
    const auto calls = p.gestureCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[3].opcode, audioMasterEndEdit);
    EXPECT_EQ(automation(), (std::vector<std::pair<VstInt32, float>>{{0, 37.0f / 185.0f}, {0, 74.0f / 185.0f}}));
    for (const auto& c : calls) EXPECT_EQ(c.index, 0);
    EXPECT_FLOAT_EQ(p.effect()->getParameter(0), 74.0f / 185.0f);
    EXPECT_STREQ(ed()->getLowText()->text(), "-2.40 dB");
    // A click beside the handle (now at 68 + 74) does nothing.
    p.host.clearCalls();
    // The handle now sits at 142, so a press at 240 misses it. A press at (100, 70) on the high
    // track also misses that handle, which sits at 160.
    p.drag(CPoint(240, 30), {CPoint(250, 30)});
    p.drag(CPoint(100, 70), {CPoint(120, 70)});  // the high slider's track, away from its handle
    EXPECT_TRUE(p.gestureCalls().empty());
    EXPECT_FLOAT_EQ(p.effect()->getParameter(0), 74.0f / 185.0f);
}

// A press on the Reset button at (300, 100) flattens both gains straight away. The press reports
// gains 0.5 and Reset 1, and the release reports the gains again and Reset 0, all inside one
// bracket opened for index 2.
TEST_F(IlvaneEditor, ResetClickAutomatesBothGainsAndTheButtonPerReport) {
    p.effect()->setParameter(0, 1.0f);
    p.effect()->setParameter(1, 0.0f);
    p.open();
    p.host.clearCalls();
    p.press(300, 100);
    // The press resets; the button shows pressed while the effect's Reset,
    // a trigger, reads released.
    EXPECT_EQ(p.effect()->getParameter(0), 0.5f);
    EXPECT_EQ(p.effect()->getParameter(1), 0.5f);
    EXPECT_EQ(p.effect()->getParameter(2), 0.0f);
    EXPECT_EQ(ed()->getResetButton()->getValue(), 1.0f);
    p.release(300, 100);
    EXPECT_EQ(automation(), (std::vector<std::pair<VstInt32, float>>{
                                {0, 0.5f}, {1, 0.5f}, {2, 1.0f}, {0, 0.5f}, {1, 0.5f}, {2, 0.0f}}));
    const auto calls = p.gestureCalls();
    EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls.front().index, 2);
    EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
    EXPECT_STREQ(ed()->getLowText()->text(), "0.00 dB");
    EXPECT_STREQ(ed()->getHighText()->text(), "0.00 dB");
    EXPECT_EQ(ed()->getLowSlider()->handleRect().left, 160);
    EXPECT_EQ(ed()->getHighSlider()->handleRect().left, 160);
    EXPECT_EQ(p.effect()->getParameter(2), 0.0f);
    EXPECT_EQ(ed()->getResetButton()->getValue(), 0.0f);
}

// The typed text is read as dB, with spaces and a dB suffix allowed, and mapped to value 0.5 + dB
// / 24. For example, -3 gives 0.375. Values beyond ±12 dB are held at 1 or 0.
TEST_F(IlvaneEditor, TypedDbSetsThatGainAndOtherTextRestoresTheOldOne) {
    p.open();
    struct Case { const char* typed; float value; const char* shown; } cases[] = {
        {"4.8", 0.7f, "4.80 dB"},
        {"-3 dB", 0.375f, "-3.00 dB"},
        {" 6dB ", 0.75f, "6.00 dB"},
        {"20", 1.0f, "12.00 dB"},
        {"-40 dB", 0.0f, "-12.00 dB"},
    };
    for (const Case& c : cases) {
        p.host.clearCalls();
        type(ed()->getHighText(), c.typed);
        EXPECT_EQ(automation(), (std::vector<std::pair<VstInt32, float>>{{1, c.value}})) << c.typed;
        EXPECT_FLOAT_EQ(p.effect()->getParameter(1), c.value);
        EXPECT_STREQ(ed()->getHighText()->text(), c.shown);
        EXPECT_FLOAT_EQ(ed()->getHighSlider()->getValue(), c.value);
    }
    // Text that is rejected sends no report, and the field shows the unchanged low gain again,
    // here 0.00 dB.
    for (const char* junk : {"loud", "nan", "inf", "3 Hz", ""}) {
        p.host.clearCalls();
        type(ed()->getLowText(), junk);
        EXPECT_TRUE(automation().empty()) << junk;
        EXPECT_STREQ(ed()->getLowText()->text(), "0.00 dB") << junk;
        EXPECT_EQ(p.effect()->getParameter(0), 0.5f);
    }
}

// The snapshot only has to be written successfully. The PNG is left on disk for inspection.
TEST_F(IlvaneEditor, SnapshotOfTheOpenPanel) {
    p.effect()->setParameter(0, 0.7f);
    p.effect()->setParameter(1, 0.25f);
    p.open();
    p.dispatch(effEditIdle);
    ASSERT_EQ(cairo_surface_write_to_png(p.frame()->getSurface(), "ilvane_editor.png"), CAIRO_STATUS_SUCCESS);
}

}  // namespace
