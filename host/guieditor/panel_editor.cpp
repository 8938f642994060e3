/*
 * Sizes the panel editor from its background picture's header and builds the frame and controls
 * over that picture on open. It tears them down on close and routes each parameter display to the
 * subclass's show with the effect's current value.
 */
#include "host/guieditor/panel_editor.h"

#include <cstdint>

#include "gui/bitmap_cache.h"

PanelEditor::PanelEditor(AudioEffect* effect, long backgroundId,
                         std::span<const ControlSpec> panel)
    : AEffGUIEditor(effect), backgroundId(backgroundId), panel(panel) {
    const std::optional<gui::PngSize> size = gui::bitmapSize(backgroundId);
    // With no header, or a picture too large for VstInt16, pictured stays false and rect stays
    // zero, so attach discards the editor.
    if (!size || size->width > INT16_MAX || size->height > INT16_MAX) return;
    pictured = true;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(size->height);
    rect.right = static_cast<VstInt16>(size->width);
}

PanelEditor::~PanelEditor() { close(); }

VstIntPtr PanelEditor::open(void* parentWindow) {
    AEffGUIEditor::open(parentWindow);
    // A frame left from an earlier open is closed first, so a second open builds everything
    // afresh.
    if (frame) close();
    if (!pictured || !effect) return 0;
    CBitmap* background = gui::sharedBitmap(backgroundId);
    if (!background || !background->isLoaded()) {  // a valid header, a body that does not decode
        if (background) background->forget();
        return 0;
    }
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parentWindow, this, getContentScale());
    frame->setBackground(background);
    background->forget();  // the frame holds it
    controls.build(frame, this, panel);
    opened();
    const VstInt32 count = effect->getAeffect()->numParams;
    // The 0.0f is ignored, because setParameter reads each parameter's current value from the
    // effect.
    for (VstInt32 index = 0; index < count; ++index) setParameter(index, 0.0f);
    return 1;
}

void PanelEditor::close() {
    closing();
    controls.forget();
    delete frame;
    frame = nullptr;
}

void PanelEditor::setParameter(VstInt32 index, float /*value*/) {
    if (!showsNow(index) || controls.empty() || !effect) return;
    show(index, effect->getParameter(index));
}
