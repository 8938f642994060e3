// Faroll's panel: a gain and a frequency knob per band, each with its value
// text, a cut switch per band and Reset. open, close, idle and valueChanged
// run on the UI thread; setParameter on any thread (off the UI thread it is
// shown at the next idle).
#pragma once

#include "host/guieditor/panel_editor.h"

namespace faroll {

class Editor : public PanelEditor {
public:
    // The size of a buffer that holds formatValue of any float and a unit.
    static constexpr int kTextSize = 64;

    explicit Editor(AudioEffect* effect);

    // A knob or cut switch moved: the effect gets its value as automation.
    // Reset sets every band back to its default first.
    void valueChanged(CDrawContext* context, CControl* control) override;

    // Writes value with "%2.2f" into a buffer of kTextSize bytes.
    virtual void formatValue(float value, char* text);

private:
    // value on index's knob and its text, or on its switch.
    void show(VstInt32 index, float value) override;
    // The value texts take tag 1, like every display of the panel.
    void opened() override;
    // The value text of a knob's normalised value: "<dB> dB" or "<Hz> Hz".
    void valueText(VstInt32 index, float value, char* out);

    char text[kTextSize] = {};
};

}  // namespace faroll
