// Tarn's panel: a knob and a value text for each band's Q, frequency and gain,
// and the limiter switch. The older editor generation: every change asks for
// one redraw of the whole frame at the next idle, and open loads the knob and
// switch pictures afresh. open, close, idle and valueChanged run on the UI
// thread; setParameter on any thread (off the UI thread it is shown at the
// next idle).
#pragma once

#include "host/guieditor/panel_editor.h"

namespace tarn {

class Editor : public PanelEditor {
public:
    // Attaches itself to effect (setting has-editor) and loads the background,
    // whose size is the editor's; made through PanelEditor::attach.
    explicit Editor(AudioEffect* effect);

    // A knob or the switch moved: the effect gets the value as automation.
    void valueChanged(CDrawContext* context, CControl* control) override;

    // Writes value with "%2.2f" into a buffer of kTextSize bytes.
    virtual void formatValue(float value, char* text);
    static constexpr int kTextSize = 64;

    // The controls while open, null while closed or for an index without one
    // (for tests and tools). Knobs and texts for 0..8, the switch for 9.
    CAnimKnob* getKnob(VstInt32 index) const;
    CTextEdit* getValueText(VstInt32 index) const;
    COnOffButton* getLimiterButton() const;

private:
    // value on index's knob and text, or on the switch; then asks for a redraw.
    void show(VstInt32 index, float value) override;
    // The text of parameter index's value v in its unit: "20.00 Hz", "0.10 Q", "-12.00 dB".
    void valueText(VstInt32 index, float v, char* out);

    char text[kTextSize] = {};
};

}  // namespace tarn
