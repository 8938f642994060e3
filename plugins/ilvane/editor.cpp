/*
 * Builds Ilvane's panel from the layout's control table through PanelEditor and connects it to the
 * effect's three parameters. show puts a value on a gain's slider with its text as "<dB> dB", or
 * on the reset button with no text. valueChanged sends user edits to the effect: typed text is
 * parsed, slider moves set the gain directly, and a reset press sets both gains to 0.5 before
 * passing on the press itself.
 */
#include "plugins/ilvane/editor.h"

#include <cstdio>

#include "plugins/ilvane/layout.h"

namespace ilvane {

namespace {

using namespace layout;

}  // namespace

Editor::Editor(AudioEffect* effect) : PanelEditor(effect, bitmaps::kBackground, kControls) {}

// Output stops at 12 bytes, so a long number is cut short rather than overflowing the buffer; for
// example, -12.0 gives "-12.00".
void Editor::formatValue(float value, char* out) { std::snprintf(out, 12, "%2.2f", value); }

// For example, 0.75 gives a gain of 6 dB, which formats as "6.00" and then becomes "6.00 dB".
void Editor::dbText(float value, char* out) {
    formatValue(gainDb(value), out);
    vstAppendText(out, " dB", 11);
}

void Editor::show(VstInt32 index, float v) {
    char local[12] = {};
    // Only the two gains get text. local stays empty for any other index, and reset passes null at
    // the next line.
    if (index == kLowGain || index == kHighGain) dbText(v, local);
    controls.show(index, v, index == kReset ? nullptr : local);
}

CHorizontalSlider* Editor::getLowSlider() const {
    return controls.find<CHorizontalSlider>(kLowGain, ControlKind::horizontalSlider);
}
CHorizontalSlider* Editor::getHighSlider() const {
    return controls.find<CHorizontalSlider>(kHighGain, ControlKind::horizontalSlider);
}
CTextEdit* Editor::getLowText() const { return controls.find<CTextEdit>(kLowGain, ControlKind::textEdit); }
CTextEdit* Editor::getHighText() const { return controls.find<CTextEdit>(kHighGain, ControlKind::textEdit); }
CKickButton* Editor::getResetButton() const {
    return controls.find<CKickButton>(kReset, ControlKind::kickButton);
}

void Editor::typedGain(CTextEdit* field, VstInt32 index) {
    char typed[CTextEdit::kMaxText + 1];
    field->getText(typed);
    // The row's parser holds the typed number to -12..+12 dB, so "30 dB" sets a normalised value
    // of 1.0. Text that does not parse leaves the parameter unchanged.
    if (float value = 0; kParameters[index].parse(typed, value)) effect->setParameterAutomated(index, value);
    // Show the gain as it now stands: the new value, or the old for text that is no number.
    setParameter(index, 0.0f);
}

void Editor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    const long tag = control->getTag();
    // Each text field has the same tag as its slider, so the pointer must be compared first.
    // Otherwise a typed edit would reach the tag branch below and send the field's own value as
    // the gain.
    if (control == getLowText() || control == getHighText()) {
        typedGain(static_cast<CTextEdit*>(control), static_cast<VstInt32>(tag));
    } else if (tag == kLowGain || tag == kHighGain) {
        effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    } else if (tag == kReset) {
        // 0.5 is 0 dB. The button's value is passed on afterwards, and the effect acts on it only
        // at 0.5 or more.
        effect->setParameterAutomated(kLowGain, 0.5f);
        effect->setParameterAutomated(kHighGain, 0.5f);
        effect->setParameterAutomated(kReset, control->getValue());
    } else {
        return;
    }
    control->setDirty();
}

}  // namespace ilvane
