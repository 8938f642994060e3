/*
 * Vesk's panel editor on top of PanelEditor. Parameter indices 0 to kControls − 1 map to controls,
 * and anything else is ignored. setParameter forwards to PanelEditor only while controlsLive is
 * set, between opened and closing. valueChanged sends a moved control back to the effect as
 * automation.
 */
#include "plugins/vesk/editor.h"

#include "plugins/vesk/layout.h"
#include "plugins/vesk/parameters.h"

namespace vesk {

namespace {

bool isParameter(long index) { return index >= 0 && index < Editor::kControls; }

}  // namespace

Editor::Editor(AudioEffect* effect)
    : PanelEditor(effect, bitmaps::kBackground, layout::kControls) {}

float Editor::gainDb(float p) { return vesk::gainDb(p); }

void Editor::setParameter(VstInt32 index, float value) {
    // Asked both before and after the update, so a closed panel still gets one request.
    postUpdate();
    if (!controlsLive.load(std::memory_order_acquire)) return;
    if (isParameter(index)) PanelEditor::setParameter(index, value);
    postUpdate();
}

void Editor::show(VstInt32 index, float v) {
    const float db = gainDb(v);
    // Slider and display are touched only when their value differs, so an unchanged parameter
    // marks nothing dirty.
    if (CControl* s = controls.control(index); s && s->getValue() != v) {
        s->setValue(v);
        s->setDirty();
    }
    if (CParamDisplay* d = controls.text(index); d && d->getValue() != db) {
        d->setValue(db);
        d->setDirty();
    }
}

CVerticalSlider* Editor::slider(VstInt32 index) const {
    return controls.find<CVerticalSlider>(index, ControlKind::verticalSlider);
}

CParamDisplay* Editor::display(VstInt32 index) const {
    return controls.find<CParamDisplay>(index, ControlKind::paramDisplay);
}

void Editor::valueChanged(CDrawContext* context, CControl* control) {
    const long tag = control->getTag();
    if (!isParameter(tag)) return;
    effect->setParameterAutomated(static_cast<VstInt32>(tag), control->getValue());
    control->update(context);
}

}  // namespace vesk
