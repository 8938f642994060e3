/*
 * The Hoverin editor builds its panel from the layout table through PanelEditor. show writes a
 * value's text into the shared buffer through displayText, then puts the value on the knob and the
 * display. valueChanged sends a user's turn of a knob back to the effect. For Rate, the editor
 * keeps the last division found, so a value that selects no division still shows the previous
 * name.
 */
#include "plugins/hoverin/editor.h"

#include <cstdio>

#include "plugins/hoverin/layout.h"
#include "plugins/hoverin/parameters.h"

namespace hoverin {

Editor::Editor(AudioEffect* effect)
    : PanelEditor(effect, bitmaps::kBackground, layout::kControls) {}

void Editor::formatValue(float value, char* out) { std::snprintf(out, 12, "%2.2f", value); }

// The texts follow what the effect runs and shows the host: Rate, Range,
// Frequency and Out Gain use the value held within 0 ... 1 (a NaN as 0), the
// percentages the value as sent.
void Editor::displayText(VstInt32 index, float v) {
    const float x = mappedValue(v);
    switch (index) {
    case kDryWet:
    case kFeedback:
        // The percentage displays convert the value exactly as sent.
        formatValue(kParameters[index].toUnits(v), text);
        vstAppendText(text, "%", 11);
        break;
    case kRate: {
        const float division = rateIndexFor(x);
        // The remembered fields change only when the index selects a division. Before any is
        // found, the display is empty.
        if (const RateDivision* d = rateDivision(static_cast<int>(division))) {
            rateIndex = division;
            rateValue = d->value;
            rateText = d->name;
        }
        vstCopyText(text, rateText ? rateText : "", 11);
        break;
    }
    case kRange:
        // The range is shown in whole octaves: the unit value is truncated to an integer.
        effect->int2string(static_cast<VstInt32>(kParameters[kRange].toUnits(v)), text, 8);
        vstAppendText(text, " Oct", 11);
        break;
    case kFrequency:
        formatValue(kParameters[kFrequency].toUnits(v), text);
        vstAppendText(text, "Hz", 11);
        break;
    case kOutGain:
        formatValue(outGainDbFor(x), text);
        vstAppendText(text, "dB", 11);
        break;
    default:
        break;
    }
}

void Editor::show(VstInt32 index, float v) {
    // An invalid index returns here, before any view is looked up.
    if (!validIndex(index)) return;
    displayText(index, v);
    CTextEdit* display = getDisplay(index);
    CAnimKnob* knob = getKnob(index);
    for (CControl* view : {static_cast<CControl*>(knob), static_cast<CControl*>(display)}) {
        // Only a view whose value differs is set and marked for redraw.
        if (view->getValue() != v) {
            view->setValue(v);
            view->setDirty();
        }
    }
    // The text is set on every call, even when the value itself did not change.
    display->setText(text);  // marks it for redraw
}

CAnimKnob* Editor::getKnob(int index) const {
    return validIndex(index) ? static_cast<CAnimKnob*>(controls.view(layout::knobEntry(index)))
                             : nullptr;
}

CTextEdit* Editor::getDisplay(int index) const {
    return validIndex(index) ? static_cast<CTextEdit*>(controls.view(layout::displayEntry(index)))
                             : nullptr;
}

void Editor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    const long tag = control->getTag();
    // Only the six parameter tags are forwarded; any other tag is ignored.
    if (!validIndex(tag)) return;
    // The effect receives the new value, and the host is told it as an automated change.
    effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->setDirty();
}

}  // namespace hoverin
