#include "plugins/tarn/editor.h"

#include <cstdio>

#include "plugins/tarn/layout.h"
#include "plugins/tarn/parameters.h"

namespace tarn {

namespace {

using namespace layout;

// The table entry of parameter index's knob (its text follows it), or -1.
constexpr int knobEntry(VstInt32 index) {
    for (int row = 0; row < kRows; ++row)
        if (kControls[2 * row].tag == index) return 2 * row;
    return -1;
}

}  // namespace

Editor::Editor(AudioEffect* effect) : PanelEditor(effect, bitmaps::kBackground, kControls) {}

void Editor::formatValue(float value, char* out) { std::snprintf(out, kTextSize, "%2.2f", value); }

// The value in the parameter's units and its label: "20.00 Hz", "0.10 Q", "0.00 dB".
void Editor::valueText(VstInt32 index, float v, char* out) {
    const params::Row& row = kParameters[index];
    formatValue(row.toUnits(v), out);
    vstAppendText(out, " ", kTextSize - 1);
    vstAppendText(out, row.label, kTextSize - 1);
}

// The knob and switch pictures are loaded on each open, by the controls that
// hold them; deleting the frame releases them.
void Editor::show(VstInt32 index, float v) {
    if (index == Tarn::kLimiter) {
        COnOffButton* button = getLimiterButton();
        button->setValue(v);
        button->setDirty();
    } else if (const int entry = knobEntry(index); entry >= 0) {
        CControl* knob = controls.view(entry);
        knob->setValue(v);
        knob->setDirty();
        valueText(index, v, text);
        static_cast<CTextEdit*>(controls.view(entry + 1))->setText(text);
    }
    postUpdate();
}

CAnimKnob* Editor::getKnob(VstInt32 index) const {
    const int entry = knobEntry(index);
    return entry < 0 ? nullptr : static_cast<CAnimKnob*>(controls.view(entry));
}

CTextEdit* Editor::getValueText(VstInt32 index) const {
    const int entry = knobEntry(index);
    return entry < 0 ? nullptr : static_cast<CTextEdit*>(controls.view(entry + 1));
}

COnOffButton* Editor::getLimiterButton() const {
    return static_cast<COnOffButton*>(controls.view(kLimiterEntry));
}

void Editor::valueChanged(CDrawContext* context, CControl* control) {
    const long tag = control->getTag();
    if (tag < 0 || tag >= Tarn::kNumParams) return;
    effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->update(context);
}

}  // namespace tarn
