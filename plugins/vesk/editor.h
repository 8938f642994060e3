// Vesk's panel: a vertical slider per parameter with its gain in dB shown
// above it. open, close, idle and valueChanged run on the UI thread;
// setParameter on any thread (off the UI thread it is shown at the next idle).
#pragma once

#include <atomic>

#include "host/guieditor/panel_editor.h"

namespace vesk {

class Editor : public PanelEditor {
public:
    static constexpr int kControls = 20;

    // Loads the background and takes its size; made through PanelEditor::attach.
    explicit Editor(AudioEffect* effect);

    // Asks for a redraw of the whole panel at the next idle; while the
    // controls are live also shows the effect's current value of index
    // (value is not used) on its slider and display, and asks again.
    void setParameter(VstInt32 index, float value) override;
    void valueChanged(CDrawContext* context, CControl* control) override;

    // The gain in dB a display shows for a normalised value p: (2p - 1) * 12.
    virtual float gainDb(float p);

    // The controls of parameter index while open, null while closed (for tests and tools).
    CVerticalSlider* slider(VstInt32 index) const;
    CParamDisplay* display(VstInt32 index) const;
    // False between close and the next open: setParameter then shows nothing.
    bool areControlsLive() const { return controlsLive.load(std::memory_order_acquire); }

private:
    void show(VstInt32 index, float value) override;
    void opened() override { controlsLive.store(true, std::memory_order_release); }
    void closing() override { controlsLive.store(false, std::memory_order_release); }

    std::atomic<bool> controlsLive{true};
};

}  // namespace vesk
