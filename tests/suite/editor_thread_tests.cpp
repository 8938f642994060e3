// Host automation (and, where the plug-in has programs, program changes) on
// another thread while the UI thread idles the open panel, closes and reopens
// it, and the user works a control the host leaves alone: the controls change
// on the UI thread only and end showing the effect's last values. One row a
// plug-in, each built in-process through its own factory; the rows carry what
// differs: the host's values, the user's gesture and what the panel must show.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plugins/faroll/editor.h"
#include "plugins/faroll/faroll.h"
#include "plugins/faroll/layout.h"
#include "plugins/faroll/resources/bitmaps.h"
#include "plugins/gelmira/editor.h"
#include "plugins/gelmira/gelmira.h"
#include "plugins/gelmira/layout.h"
#include "plugins/gelmira/resources/bitmaps.h"
#include "plugins/hoverin/editor.h"
#include "plugins/hoverin/hoverin.h"
#include "plugins/hoverin/resources/bitmaps.h"
#include "plugins/ilvane/editor.h"
#include "plugins/ilvane/ilvane.h"
#include "plugins/ilvane/resources/bitmaps.h"
#include "plugins/tarn/editor.h"
#include "plugins/tarn/tarn.h"
#include "plugins/tarn/resources/bitmaps.h"
#include "plugins/vesk/editor.h"
#include "plugins/vesk/layout.h"
#include "plugins/vesk/vesk.h"
#include "plugins/vesk/resources/bitmaps.h"
#include "tests/faroll_editor/faroll_panel.h"
#include "tests/suite/row_bitmaps.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/editor_in_process.h"

namespace {

using Lookup = suite::BitmapLookup;

// Each row drives one plug-in through the same test: its factory builds the effect in-process, its
// bitmap lookup serves the panel's images, hostStep runs on the host thread with a step count
// rising from 0 until told to stop, hostLast runs once after that, userStep runs once per round on
// the UI thread, and expectShown checks the panel at the end.
struct EditorThreadRow {
    const char* name;
    InProcess::Factory factory;
    Lookup bitmaps;
    // One step of the host thread's loop, and the values it ends with.
    void (*hostStep)(AudioEffect& effect, int step);
    void (*hostLast)(AudioEffect& effect);
    // The user's gesture in each round on the UI thread.
    void (*userStep)(InProcess& p, int round);
    // The number of UI rounds; the host thread runs for as long as these take.
    int rounds;
    // Any round where round % reopenEvery is 0 closes and reopens the panel, round 0 included, so
    // this must not be 0; Tarn's 300 and 60 reopen at rounds 0, 60, 120, 180 and 240.
    int reopenEvery;  // rounds between closing and reopening the panel
    // What the panel shows once the host has stopped and the UI has idled.
    void (*expectShown)(InProcess& p);
};

void PrintTo(const EditorThreadRow& row, std::ostream* os) { *os << row.name; }

// Casts without a check, so Editor must be the editor class of the plug-in whose factory built p.
template <class Editor>
Editor* editorOf(InProcess& p) {
    return static_cast<Editor*>(p.editor());
}

const EditorThreadRow kRows[] = {
    {"Tarn", &tarn::createEffect, &tarn::bitmaps::findResource,
     [](AudioEffect& e, int i) {
         // Cycles indices 0 to 9 with values from 0 to 0.98 in steps of 0.02; every 97th step,
         // step 0 included, also changes the program, for example step 194 picks program 2.
         e.setParameter(i % 10, (i % 50) / 50.0f);
         if (i % 97 == 0) e.setProgram(i % 3);
     },
     [](AudioEffect& e) {
         // The program goes first so that the two parameters set after it are the last values the
         // effect receives.
         e.setProgram(0);
         e.setParameter(tarn::Tarn::kMidGain, 0.75f);
         e.setParameter(tarn::Tarn::kLimiter, 1.0f);
     },
     [](InProcess& p, int round) {
         // Presses and releases at the limiter switch every 7th round; hostLast still sets the
         // limiter to 1 afterwards, which is what expectShown checks.
         if (round % 7 == 0) p.press(110, 224), p.release(110, 224);  // the limiter switch
     },
     300, 60,
     [](InProcess& p) {
         auto* ed = editorOf<tarn::Editor>(p);
         EXPECT_STREQ(ed->getValueText(tarn::Tarn::kMidGain)->text(), "6.00 dB");
         EXPECT_EQ(ed->getKnob(tarn::Tarn::kMidGain)->getValue(), 0.75f);
         EXPECT_EQ(ed->getLimiterButton()->getValue(), 1.0f);
         // Knobs 0 to 8 must match whatever the effect holds at the end, including values the host
         // loop left behind.
         for (VstInt32 index = 0; index < 9; ++index)
             EXPECT_EQ(ed->getKnob(index)->getValue(), p.effect()->getParameter(index)) << index;
     }},
    {"Vesk", &vesk::createEffect, &vesk::bitmaps::findResource,
     [](AudioEffect& e, int i) {
         // Touches bands 1 to 18 only and never parameter 0, so the user's Input slider has no
         // competition; every 500th step changes the program, for example step 1000 picks program
         // 2.
         e.setParameter(1 + i % 18, (i % 50) / 50.0f);
         if (i % 500 == 0) e.setProgram((i / 500) % 3);
     },
     [](AudioEffect& e) {
         e.setProgram(0);
         for (int i = 1; i <= 18; ++i) e.setParameter(i, 0.75f);
     },
     [](InProcess& p, int) {
         // Presses 5 pixels inside slider 0 and drags it up from y 72 to y 40.
         const int x = vesk::layout::sliderLeft(0) + 5;
         p.drag(CPoint(x, 72), {CPoint(x, 60), CPoint(x, 40)});  // Input, which the host leaves alone
     },
     100, 25,
     [](InProcess& p) {
         auto* ed = editorOf<vesk::Editor>(p);
         for (int i = 1; i <= 18; ++i) {
             EXPECT_EQ(ed->slider(i)->getValue(), 0.75f) << i;
             EXPECT_EQ(ed->display(i)->getValue(), 6.0f) << i;
         }
         // The Input slider's value depends on the user's drags, so it is compared with the effect
         // rather than with a fixed number.
         EXPECT_EQ(ed->slider(0)->getValue(), p.effect()->getParameter(0));
     }},
    {"Faroll", &faroll::createEffect, &faroll::bitmaps::findResource,
     [](AudioEffect& e, int i) {
         using namespace faroll::layout;
         // Mid frequency ramps over 50 steps, high cut flips on each step, and every 100th step,
         // step 0 included, also sets Reset.
         e.setParameter(kMidFreq, (i % 50) / 50.0f);
         e.setParameter(kHighCut, float(i % 2));
         if (i % 100 == 0) e.setParameter(kReset, 1.0f);
     },
     [](AudioEffect& e) {
         e.setParameter(faroll::layout::kMidFreq, 1.0f);
         e.setParameter(faroll::layout::kHighCut, 0.0f);
     },
     [](InProcess& p, int) { FarollView(p).click(FarollView(p).button(faroll::layout::kLowCut)); },
     100, 25,
     [](InProcess& p) {
         using namespace faroll::layout;
         FarollView panel(p);
         EXPECT_STREQ(panel.text(kMidFreq)->text(), "2000.00 Hz");
         EXPECT_EQ(panel.knob(kMidFreq)->pictureIndex(), 62);
         EXPECT_EQ(panel.button(kHighCut)->getValue(), 0.0f);
         // The count of the user's clicks decides low cut, so the button only has to agree with
         // the effect.
         EXPECT_EQ(panel.button(kLowCut)->getValue(), p.effect()->getParameter(kLowCut));
     }},
    {"Gelmira", &gelmira::createEffect, &gelmira::bitmaps::findResource,
     [](AudioEffect& e, int i) {
         // Dry/wet and parameter 2 cycle with periods of 50 and 47.
         e.setParameter(11, (i % 50) / 50.0f);
         e.setParameter(2, (i % 47) / 47.0f);
     },
     [](AudioEffect& e) {
         e.setParameter(11, 0.5f);
         e.setParameter(2, 1.0f);
     },
     [](InProcess& p, int round) {  // the Filter Width knob
         const CRect k = gelmira::layout::knobOf(gelmira::layout::kFilterWidth).size;
         // Presses 15 pixels inside the knob's top-left corner and moves right by round % 7
         // pixels, from 0 to 6; in round 0 the press does not move at all.
         p.drag(CPoint(k.left + 15, k.top + 15), {CPoint(k.left + 15 + round % 7, k.top + 15)});
     },
     100, 25,
     [](InProcess& p) {
         auto* ed = editorOf<gelmira::Editor>(p);
         EXPECT_STREQ(ed->getDryWetText()->text(), " 50 %");
         EXPECT_EQ(ed->knob(11)->getValue(), 0.5f);
         EXPECT_STREQ(ed->getRootText()->text(), "B 2");
         EXPECT_EQ(ed->knob(2)->getValue(), 1.0f);
     }},
    {"Hoverin", &hoverin::createEffect, &hoverin::bitmaps::findResource,
     [](AudioEffect& e, int i) {
         // Rate reaches exactly 1.0 whenever i % 10 is 9.
         e.setParameter(2, (i % 10) / 9.0f);   // Rate
         e.setParameter(4, (i % 50) / 50.0f);  // Frequency
         e.setParameter(5, (i % 7) / 7.0f);    // Out Gain
     },
     [](AudioEffect& e) {
         e.setParameter(2, 1.0f);
         e.setParameter(4, 1.0f);
         e.setParameter(5, 0.0f);
     },
     [](InProcess& p, int) { p.drag(CPoint(42, 52), {CPoint(42, 48), CPoint(42, 56)}); },  // Dry Wet
     100, 25,
     [](InProcess& p) {
         auto* ed = editorOf<hoverin::Editor>(p);
         EXPECT_STREQ(ed->getDisplay(2)->text(), "16/1");
         EXPECT_STREQ(ed->getDisplay(4)->text(), "4000.00Hz");
         EXPECT_STREQ(ed->getDisplay(5)->text(), "-96.00dB");
         EXPECT_EQ(ed->getKnob(4)->getValue(), 1.0f);
         // The rate the editor reports must agree with the display text for parameter 2.
         EXPECT_STREQ(ed->shownRateText(), "16/1");
     }},
    {"Ilvane", &ilvane::createEffect, &ilvane::bitmaps::findResource,
     [](AudioEffect& e, int i) { e.setParameter(1, (i % 50) / 50.0f); },
     [](AudioEffect& e) { e.setParameter(1, 0.75f); },
     [](InProcess& p, int) {  // the low slider, then Reset
         // The handle is looked up again each round because earlier drags and Resets move it.
         const CRect handle = editorOf<ilvane::Editor>(p)->getLowSlider()->handleRect();
         p.drag(CPoint(handle.left + 5, 30), {CPoint(handle.left + 9, 30)});
         // Reset comes last in every round, and the host only writes parameter 1, so the low text
         // ends up showing the Reset.
         p.press(300, 100);
         p.release(300, 100);
     },
     100, 25,
     [](InProcess& p) {
         auto* ed = editorOf<ilvane::Editor>(p);
         EXPECT_STREQ(ed->getHighText()->text(), "6.00 dB");
         EXPECT_EQ(ed->getHighSlider()->getValue(), 0.75f);
         EXPECT_STREQ(ed->getLowText()->text(), "0.00 dB");
     }},
};

class SuiteEditorThreads : public ::testing::TestWithParam<EditorThreadRow> {
protected:
    // The lookup must be installed before InProcess builds the editor; TearDown clears it so the
    // next row cannot reuse it.
    void SetUp() override { suite::useBitmaps(GetParam().bitmaps); }
    void TearDown() override { suite::useBitmaps(nullptr); }
};

TEST_P(SuiteEditorThreads, HostChangesWhileTheUserWorksThePanelAndTheUiIdles) {
    const EditorThreadRow& row = GetParam();
    InProcess p(row.factory);
    ASSERT_TRUE(p.record);
    p.open();
    std::atomic<bool> stop{false};
    // Captures p by reference and calls into the effect with no locking alongside the UI loop
    // below, which is exactly the concurrency under test.
    std::thread host([&] {
        for (int i = 0; !stop.load(); ++i) row.hostStep(*p.effect(), i);
        row.hostLast(*p.effect());
    });
    for (int round = 0; round < row.rounds; ++round) {
        row.userStep(p, round);
        p.dispatch(effEditIdle);
        // Closing and reopening while the host is still writing checks that a freshly built panel
        // picks up values that change during its construction.
        if (round % row.reopenEvery == 0) {
            p.dispatch(effEditClose);
            p.open();
        }
    }
    // After the join, hostLast has finished; the single idle afterwards lets the UI thread show
    // those final values before expectShown reads the panel.
    stop.store(true);
    host.join();
    p.dispatch(effEditIdle);
    row.expectShown(p);
}

// Each instance is named after its plug-in, through the row's name.
INSTANTIATE_TEST_SUITE_P(Plugins, SuiteEditorThreads, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kRows);

}  // namespace
