#include "host/guieditor/panel_editor.h"

PanelEditor::PanelEditor(AudioEffect* effect, long backgroundId,
                         std::span<const ControlSpec> panel)
    : AEffGUIEditor(effect), background(new (std::nothrow) CBitmap(backgroundId)), panel(panel) {
    if (background && !background->isLoaded()) {
        background->forget();
        background = nullptr;
    }
    if (!background) return;
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(background->getHeight());
    rect.right = static_cast<VstInt16>(background->getWidth());
}

PanelEditor::~PanelEditor() {
    close();
    if (background) background->forget();
}

VstIntPtr PanelEditor::open(void* parentWindow) {
    AEffGUIEditor::open(parentWindow);
    if (frame) close();
    if (!background || !effect) return 0;
    frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), parentWindow, this);
    frame->setBackground(background);
    controls.build(frame, this, panel);
    opened();
    const VstInt32 count = effect->getAeffect()->numParams;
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
