/*
 * Keeps the panel's knobs, number displays and two text fields in step with the parameters, and
 * turns the user's edits back into automated parameter changes. show sends a normalised value to
 * the parameter's knob and then to its companion view. Root Pitch becomes a note name through
 * lookupRoot, Dry Wet becomes a whole percent followed by " %", and every other parameter is shown
 * in its units. valueChanged takes edits from the root text field and from the knobs.
 */
#include "plugins/gelmira/editor.h"

#include <cstdio>
#include <cstring>

#include "plugins/gelmira/layout.h"
#include "plugins/gelmira/parameters.h"

namespace gelmira {

namespace {

using namespace layout;

// The integer part of 100·x, defined for every float.
VstInt32 wholePercent(float x) {
    const float p = 100.0f * x;
    // NaN is the only value unequal to itself, and it reads as 0.
    if (p != p) return 0;
    // Past the int range the cast would be undefined, so large values clamp to the int limits.
    if (p >= 2147483520.0f) return 2147483647;
    if (p <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<VstInt32>(p);
}

// A null view (editor closed) is skipped; an unchanged value is neither set again nor redrawn.
void put(CControl* view, float value) {
    if (view && view->getValue() != value) {
        view->setValue(value);
        view->setDirty();
    }
}

}  // namespace

Editor::Editor(AudioEffect* effect) : PanelEditor(effect, bitmaps::kBackground, kControls) {}

void Editor::formatValue(float value, char* out) { std::snprintf(out, 12, "%2.2f", value); }

void Editor::formatInteger(VstInt32 value, char* out) {
    if (value >= 100000000) {
        std::snprintf(out, 12, "Huge!");
        return;
    }
    // Below 100000000 "%3d" gives at most nine characters (with a minus sign); the terminator at 8
    // caps it at eight.
    std::snprintf(out, 12, "%3d", static_cast<int>(value));
    out[8] = 0;
}

float Editor::rootValue(int index) {
    // A negative index selects note 0.
    return kParameters[kRootPitch].fromUnits(static_cast<float>(index < 0 ? 0 : index));
}

float Editor::lookupRoot(float value) {
    rootIndex = noteIndex(value);
    // When noteName has nothing for the index, rootName keeps the previous name.
    if (const char* name = noteName(rootIndex)) rootName = name;
    rootHz = noteFrequency(rootIndex);
    return rootHz;
}

CAnimKnob* Editor::knob(VstInt32 index) const {
    return controls.find<CAnimKnob>(index, ControlKind::animKnob);
}

CParamDisplay* Editor::display(VstInt32 index) const {
    return controls.find<CParamDisplay>(index, ControlKind::paramDisplay);
}

CTextEdit* Editor::getRootText() const {
    return controls.find<CTextEdit>(kRootPitch, ControlKind::textEdit);
}

CTextEdit* Editor::getDryWetText() const {
    return controls.find<CTextEdit>(kDryWet, ControlKind::textEdit);
}

void Editor::show(VstInt32 index, float x) {
    // Indices outside the parameters are ignored.
    if (index < 0 || index >= kNumParams) return;
    put(knob(index), x);
    if (index == kRootPitch) {
        lookupRoot(x);
        if (CTextEdit* rootText = getRootText()) rootText->setText(rootName);
    } else if (index == kDryWet) {
        // Example: x = 0.5 gives 50, formatted " 50", then " 50 %".
        formatInteger(wholePercent(x), text);
        vstAppendText(text, " %", 11);
        CTextEdit* dryWetText = getDryWetText();
        put(dryWetText, x);
        // The text is replaced only when it differs.
        if (dryWetText && std::strcmp(dryWetText->text(), text) != 0) dryWetText->setText(text);
    } else {
        put(display(index), kParameters[index].toUnits(x));
    }
}

void Editor::typedRoot() {
    char typed[CTextEdit::kMaxText + 1];
    // Reached only when the control is the root field, so the field exists here.
    getRootText()->getText(typed);
    // Text that does not parse leaves Root Pitch unchanged.
    if (float value = 0; kParameters[kRootPitch].parse(typed, value))
        effect->setParameterAutomated(kRootPitch, value);
    // Show the note as it now stands: the new one, or the old for any other text.
    setParameter(kRootPitch, 0.0f);
}

void Editor::valueChanged(CDrawContext* /*context*/, CControl* control) {
    // Any control that is neither the root field nor its tag's knob returns without being marked
    // dirty.
    if (control == getRootText()) {
        typedRoot();
    } else if (control == knob(control->getTag())) {
        effect->setParameterAutomated(static_cast<VstInt32>(control->getTag()), control->getValue());
    } else {
        return;
    }
    control->setDirty();
}

}  // namespace gelmira
