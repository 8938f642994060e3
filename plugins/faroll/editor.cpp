#include "plugins/faroll/editor.h"

#include <cstdio>
#include <iterator>

#include "plugins/faroll/layout.h"
#include "plugins/faroll/parameters.h"

namespace faroll {

using namespace layout;

Editor::Editor(AudioEffect* effect) : PanelEditor(effect, bitmaps::kBackground, kControls) {}

void Editor::formatValue(float value, char* out) {
    std::snprintf(out, kTextSize, "%2.2f", static_cast<double>(value));
}

// A knob's value in its parameter's units and its label ("0.00 dB",
// "250.00 Hz"); an empty text for the switches.
void Editor::valueText(VstInt32 index, float value, char* out) {
    if (index < 0 || index >= kNumParams || kParameters[index].kind != params::Kind::continuous) {
        out[0] = 0;
        return;
    }
    const params::Row& row = kParameters[index];
    formatValue(row.toUnits(value), out);
    vstAppendText(out, " ", kTextSize - 1);
    vstAppendText(out, row.label, kTextSize - 1);
}

void Editor::opened() {
    // The value texts only show: they carry tag 1 like every display of the
    // panel (the table keeps the index whose value each one shows).
    for (std::size_t entry = 0; entry < std::size(kControls); ++entry)
        if (kControls[entry].kind == ControlKind::textEdit) controls.view(entry)->setTag(1);
}

void Editor::show(VstInt32 index, float v) {
    if (index < kLowGain || index > kReset) return;
    const bool knob = index <= kHighGain || (index >= kLowFreq && index <= kHighFreq);
    if (knob) {
        valueText(index, v, text);
        controls.show(index, v, text);
    } else {
        controls.show(index, v);
    }
}

void Editor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    const long tag = control->getTag();
    if (tag >= kLowGain && tag <= kHighFreq) {
        effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    } else if (tag == kReset) {
        // Every band back to its default, in index order, then Reset itself.
        for (VstInt32 index : {kLowGain, kMidGain, kHighGain})
            effect->setParameterAutomated(index, 0.5f);
        for (VstInt32 index : {kLowCut, kMidCut, kHighCut})
            effect->setParameterAutomated(index, 1.0f);
        for (VstInt32 index : {kLowFreq, kMidFreq, kHighFreq})
            effect->setParameterAutomated(index, 0.5f);
        effect->setParameterAutomated(kReset, control->getValue());
    } else {
        return;
    }
    control->setDirty();
}

}  // namespace faroll
