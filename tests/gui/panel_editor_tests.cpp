// The editor shell on a small effect of its own: the picture and its failure
// rule, the rectangle before open, the frame built from the control table,
// the values shown on every open, and changes reaching it through the editor
// base's virtual.
#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

#include "host/guieditor/panel_editor.h"
#include "tests/gui/shell_effect.h"

namespace {

using shelltest::kParams;
using shelltest::ShellEffect;

// A knob with its text for parameter 0, a switch for 1; parameter 2 has no view.
constexpr ControlSpec kTable[] = {
    {.kind = ControlKind::animKnob, .tag = 0, .size = CRect(10, 10, 40, 40), .bitmap = 129,
     .subPixmaps = 63, .imageHeight = 30},
    {.kind = ControlKind::textEdit, .tag = 0, .size = CRect(10, 45, 60, 60), .mouseEnabled = false},
    {.kind = ControlKind::onOffButton, .tag = 1, .size = CRect(80, 10, 100, 20), .bitmap = 132},
};

class Panel : public PanelEditor {
public:
    explicit Panel(AudioEffect* effect, long picture = 128)
        : PanelEditor(effect, picture, kTable) {}
    void valueChanged(CDrawContext*, CControl*) override {}

    std::vector<std::pair<VstInt32, float>> shown;
    int openings = 0;
    int closings = 0;

private:
    void show(VstInt32 index, float value) override {
        shown.emplace_back(index, value);
        controls.show(index, value, index == 0 ? "text" : nullptr);
    }
    void opened() override { ++openings; }
    void closing() override { ++closings; }
};

class PanelWithoutPicture : public Panel {
public:
    explicit PanelWithoutPicture(AudioEffect* effect) : Panel(effect, 999) {}
};

TEST(PanelEditor, AnEditorWithoutItsPictureIsNoEditor) {
    ShellEffect fx;
    EXPECT_EQ(PanelEditor::attach<PanelWithoutPicture>(&fx), nullptr);
    EXPECT_EQ(fx.getEditor(), nullptr);
    EXPECT_FALSE(fx.getAeffect()->flags & effFlagsHasEditor);
    fx.setParameter(0, 0.5f);  // nothing to tell
}

TEST(PanelEditor, TakesThePicturesSizeAndShowsCurrentValuesOnEveryOpen) {
    ShellEffect fx;
    Panel* panel = PanelEditor::attach<Panel>(&fx);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(fx.getEditor(), panel);
    EXPECT_TRUE(fx.getAeffect()->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    ASSERT_EQ(panel->getRect(&rect), 1);
    EXPECT_EQ(rect->right, 200);  // the probe's background, before any open
    EXPECT_EQ(rect->bottom, 120);

    fx.setParameter(0, 0.75f);  // closed: nothing shown, nothing lost
    EXPECT_TRUE(panel->shown.empty());
    ASSERT_EQ(panel->open(nullptr), 1);
    ASSERT_NE(panel->getFrame(), nullptr);
    EXPECT_EQ(panel->getFrame()->getNbViews(), 3);  // one a table entry
    const std::vector<std::pair<VstInt32, float>> replay = {{0, 0.75f}, {1, 1.0f}, {2, 0.0f}};
    EXPECT_EQ(panel->shown, replay);
    EXPECT_EQ(panel->openings, 1);

    // Open, a change reaches the views through the editor base's virtual.
    panel->shown.clear();
    fx.setParameter(1, 0.0f);
    EXPECT_EQ(panel->shown, (std::vector<std::pair<VstInt32, float>>{{1, 0.0f}}));

    // A second open without a close builds afresh; close twice is harmless.
    panel->shown.clear();
    ASSERT_EQ(panel->open(nullptr), 1);
    EXPECT_EQ(panel->shown.size(), 3u);
    EXPECT_EQ(panel->closings, 1);
    panel->close();
    panel->close();
    EXPECT_EQ(panel->getFrame(), nullptr);
    EXPECT_FALSE(panel->isOpen());
    panel->shown.clear();
    fx.setParameter(0, 0.5f);
    EXPECT_TRUE(panel->shown.empty());
}

}  // namespace
