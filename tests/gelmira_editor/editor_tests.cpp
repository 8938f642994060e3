// Gelmira's panel: its size and lifecycle through the library, its knobs,
// displays, the typed note and the gestures with the editor built in-process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "plugins/gelmira/editor.h"
#include "plugins/gelmira/layout.h"
#include "plugins/gelmira/parameters.h"
#include "tests/support/editor_in_process.h"
#include "tests/support/loaded_plugin.h"

using namespace gelmira;

namespace {

// These are parameter indices in the plugin's order, so the cases below read by name instead of by
// number.
enum { kLpIn = 0, kHpIn, kRoot, kWidth, kRootGain, kTune2, kGain2, kTune3, kGain3, kLpOut,
       kHpOut, kDryWet };

// Compares the four edges one by one, because view and layout rectangles must match exactly.
bool same(const CRect& a, const CRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// p hosts the editor in-process with a host that records gesture and automation calls. ed() is
// used before open too, so the formatters run on a closed panel.
struct GelmiraEditor : ::testing::Test {
    InProcess p;
    Editor* ed() { return static_cast<Editor*>(p.editor()); }
    // Each entry is a parameter index and the value the editor reported to the host for it.
    std::vector<std::pair<VstInt32, float>> automation() const { return p.automation(); }
    // What a display shows: the text of a text field, the value of a number
    // display as the toolkit renders it ("%2.2f").
    std::string shown(VstInt32 index) {
        if (index == kRoot) return ed()->getRootText()->text();
        if (index == kDryWet) return ed()->getDryWetText()->text();
        char s[64];
        std::snprintf(s, sizeof s, "%2.2f", ed()->display(index)->getValue());
        return s;
    }
    void type(CTextEdit* field, const char* s) { p.type(field, s); }
};

TEST_F(GelmiraEditor, OpenShowsTheDefaultsWithTheirViewsSettings) {
    p.open();
    // Dry Wet's "  0 %" is the integer padded to three places plus " %", the same rule
    // formatInteger shows below.
    const char* want[12] = {"20000.00", "20.00", "B 0",  "50.00", "0.00",     "0.00",
                            "0.00",     "0.00",  "0.00", "20000.00", "20.00", "  0 %"};
    for (VstInt32 i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown(i), want[i]);
        ASSERT_NE(ed()->knob(i), nullptr);
        // Each knob opens on the effect's stored value, compared exactly.
        EXPECT_EQ(ed()->knob(i)->getValue(), p.effect()->getParameter(i));
        EXPECT_TRUE(same(ed()->knob(i)->getViewSize(), layout::knobOf(i).size));
        const CParamDisplay* d = i == kRoot     ? ed()->getRootText()
                                 : i == kDryWet ? ed()->getDryWetText()
                                                : ed()->display(i);
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(same(d->getViewSize(), layout::displayOf(i).size));
        // All twelve displays share one font and yellow text on black. Only the two text fields
        // use style 0.
        EXPECT_EQ(d->getFont(), 5);
        EXPECT_EQ(d->getFontColor(), (CColor{255, 255, 0, 255}));
        EXPECT_EQ(d->getBackColor(), (CColor{0, 0, 0, 255}));
        EXPECT_EQ(d->getFrameColor(), (CColor{0, 0, 0, 255}));
        EXPECT_EQ(d->getStyle(), (i == kRoot || i == kDryWet) ? 0 : 1);
    }
    // Only the note field takes typing; Dry Wet is shown but not edited.
    EXPECT_TRUE(ed()->getRootText()->getMouseEnabled());
    EXPECT_FALSE(ed()->getDryWetText()->getMouseEnabled());
    EXPECT_EQ(ed()->display(kRoot), nullptr);  // the note is a text field, not a number
}

TEST_F(GelmiraEditor, DisplaysFollowTheValuesWithoutReports) {
    // Dry Wet truncates: 0.999 gives 99 and 0.001 gives 0. A value of 1e6 becomes 100000000
    // percent, which formatInteger turns into "Huge!". Cutoffs fit 20·1000^v, so 0.25 gives
    // 112.47. The Root Pitch value 3.0 follows the 0.99 row, so the A# 2 left by that row stays.
    struct Case { VstInt32 index; float value; const char* text; } cases[] = {
        {kDryWet, 0.5f, " 50 %"},   {kDryWet, 1.0f, "100 %"},   {kDryWet, 0.999f, " 99 %"},
        {kDryWet, 0.001f, "  0 %"}, {kDryWet, -0.05f, " -5 %"}, {kDryWet, 1e6f, "Huge! %"},
        {kRoot, 1.0f, "B 2"},       {kRoot, 0.0f, "C -1"},      {kRoot, 0.99f, "A# 2"},
        {kRoot, 3.0f, "A# 2"},      // no note: the name stays
        {kTune3, 0.0f, "-12.00"},   {kTune2, 1.0f, "12.00"},    {kTune2, 0.49f, "-1.00"},
        {kWidth, 1.0f, "100.00"},   {kRootGain, 0.5f, "3.00"},  {kGain3, 1.0f, "6.00"},
        {kLpIn, 0.5f, "632.46"},    {kHpOut, 0.0f, "20.00"},    {kLpOut, 0.25f, "112.47"},
    };
    p.open();
    for (const Case& c : cases) {
        // Calls are cleared for each case, so the gesture check sees only what this setParameter
        // caused.
        p.host.clearCalls();
        p.effect()->setParameter(c.index, c.value);
        EXPECT_EQ(shown(c.index), c.text) << c.index << " " << c.value;
        EXPECT_EQ(ed()->knob(c.index)->getValue(), c.value);
        EXPECT_TRUE(p.gestureCalls().empty());  // host changes never echo back
    }
}

// After close the views are gone, so setParameter may only store values. The next open must build
// its views from those stored values.
TEST_F(GelmiraEditor, AChangeWhileClosedTouchesNoViewAndShowsAtTheNextOpen) {
    p.open();
    p.dispatch(effEditClose);
    EXPECT_EQ(ed()->knob(kDryWet), nullptr);
    EXPECT_EQ(ed()->getDryWetText(), nullptr);
    p.effect()->setParameter(kDryWet, 0.5f);
    p.effect()->setParameter(kRoot, 1.0f);
    p.effect()->setParameter(kTune3, 0.0f);
    p.effect()->setParameter(99, 0.5f);  // outside the table: ignored by both
    p.open();
    ASSERT_NE(ed()->knob(kDryWet), nullptr);
    EXPECT_EQ(shown(kDryWet), " 50 %");
    EXPECT_EQ(shown(kRoot), "B 2");
    EXPECT_EQ(shown(kTune3), "-12.00");
    EXPECT_EQ(ed()->knob(kTune3)->getValue(), 0.0f);
}

// Runs without opening the panel. The rows fit a width of three, right aligned. Positive values
// from 100000000 up print "Huge!", and -1000000000 keeps only its first eight characters.
TEST_F(GelmiraEditor, FormattersFollowTheirRules) {
    char s[12];
    struct { VstInt32 v; const char* text; } ints[] = {
        {0, "  0"}, {7, "  7"}, {100, "100"}, {-12, "-12"}, {99999999, "99999999"},
        {100000000, "Huge!"}, {2147483647, "Huge!"}, {-1000000000, "-1000000"},
    };
    for (const auto& c : ints) {
        ed()->formatInteger(c.v, s);
        EXPECT_STREQ(s, c.text) << c.v;
    }
    ed()->formatValue(-12.0f, s);
    EXPECT_STREQ(s, "-12.00");
    ed()->formatValue(20000.0f, s);
    EXPECT_STREQ(s, "20000.00");
}

// A drag on each knob reaches the host as its own parameter, bracketed, and
// its display follows.
TEST_F(GelmiraEditor, EachKnobAutomatesItsOwnParameter) {
    // Every parameter starts at 0.25 before open, so each drag begins from a known value.
    for (VstInt32 i = 0; i < 12; ++i) p.effect()->setParameter(i, 0.25f);
    p.open();
    for (VstInt32 i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const CRect k = layout::knobOf(i).size;
        // The drag starts at the centre of the knob's layout rectangle.
        const int cx = (k.left + k.right) / 2, cy = (k.top + k.bottom) / 2;
        p.host.clearCalls();
        p.drag(CPoint(cx, cy), {CPoint(cx + 20, cy), CPoint(cx + 20, cy - 30)});  // +50 pixels
        const auto calls = p.gestureCalls();
        // Four calls are expected: begin, one automate for each move, then end.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
        for (const auto& c : calls) EXPECT_EQ(c.index, i);
        const auto reports = automation();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].first, i);
        // The rows fit 0.005 per pixel, rightward and upward alike. The first move gives 0.25 + 20
        // × 0.005 = 0.35, and the second adds 30 × 0.005 to reach 0.5. The first value is compared
        // loosely because 0.35 is not exact as a float.
        EXPECT_FLOAT_EQ(reports[0].second, 0.35f);
        EXPECT_EQ(reports[1], (std::pair<VstInt32, float>{i, 0.5f}));
        EXPECT_EQ(p.effect()->getParameter(i), 0.5f);
        EXPECT_EQ(ed()->knob(i)->getValue(), 0.5f);
    }
    // Every parameter is now 0.5. For Root Pitch, floor(0.5·47) = 23 gives B 0. Dry Wet shows 50
    // %, and LP Cutoff In shows 632.46 Hz.
    EXPECT_EQ(shown(kRoot), "B 0");
    EXPECT_EQ(shown(kDryWet), " 50 %");
    EXPECT_EQ(shown(kLpIn), "632.46");
}

// Typing into the note field: a name from the table (any case, spaces
// around) sets Root Pitch inside one gesture; anything else restores the
// shown name; nothing ever reaches parameter 1.
TEST_F(GelmiraEditor, TypedNoteNamesSetRootPitchAndNothingElse) {
    p.open();
    // Cases run in order on one panel. After "c -1" sets C -1, each rejected entry restores that
    // name. The rejected entries are: a note with no space, H, a note past B 2, an empty entry,
    // plain numbers, trailing text and flats.
    struct Case { const char* typed; int note; const char* shown; } cases[] = {
        {"A 2", 45, "A 2"},     {"C# -1", 1, "C# -1"}, {"c# -1", 1, "C# -1"},
        {"  e 0  ", 16, "E 0"}, {"B 2", 47, "B 2"},    {"c -1", 0, "C -1"},
        {"g#1", -1, "C -1"},    {"H 1", -1, "C -1"},   {"C 3", -1, "C -1"},
        {"", -1, "C -1"},       {"0.5", -1, "C -1"},   {"20", -1, "C -1"},
        {"C# -1 x", -1, "C -1"}, {"Bb 1", -1, "C -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Kept so a rejected entry can be shown to leave Root Pitch unchanged.
        const float before = p.effect()->getParameter(kRoot);
        p.host.clearCalls();
        type(ed()->getRootText(), c.typed);
        const auto calls = p.gestureCalls();
        for (const auto& call : calls) EXPECT_EQ(call.index, kRoot);
        if (c.note >= 0) {
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
            EXPECT_EQ(calls[1].opcode, audioMasterAutomate);
            EXPECT_EQ(calls[2].opcode, audioMasterEndEdit);
            // The automated value is exactly rootValue(note), and reading the stored parameter
            // back through noteIndex gives the same note.
            EXPECT_EQ(automation()[0].second, Editor::rootValue(c.note));
            EXPECT_EQ(noteIndex(p.effect()->getParameter(kRoot)), c.note);
        } else {
            EXPECT_TRUE(automation().empty());
            EXPECT_EQ(p.effect()->getParameter(kRoot), before);
        }
        EXPECT_STREQ(ed()->getRootText()->text(), c.shown);
        // HP Cutoff In, index 1, must stay at its default 0 whatever is typed.
        EXPECT_EQ(p.effect()->getParameter(kHpIn), 0.0f);
    }
}

// rootValue and noteIndex must round-trip for every note index, with values inside 0 to 1. This is
// what lets a typed name land on an exact note.
TEST(GelmiraEditorNotes, EveryNoteHasAValueThatSelectsIt) {
    for (int i = 0; i < kNotes; ++i) {
        const float v = Editor::rootValue(i);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        EXPECT_EQ(noteIndex(v), i) << noteName(i);
    }
}

// Root Pitch and Dry Wet are set before open, so the panel opens on them. The image is only
// written out; the test checks that the write succeeds and compares no pixels.
TEST_F(GelmiraEditor, SnapshotOfTheOpenPanel) {
    p.effect()->setParameter(kRoot, 0.7f);
    p.effect()->setParameter(kDryWet, 0.5f);
    p.open();
    p.dispatch(effEditIdle);
    ASSERT_EQ(cairo_surface_write_to_png(p.frame()->getSurface(), "gelmira_editor.png"),
              CAIRO_STATUS_SUCCESS);
}

}  // namespace
