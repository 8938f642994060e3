// Ilvane's panel: a slider and a dB field for each gain, and a reset button.
// open, close, idle and valueChanged run on the UI thread; setParameter on any
// thread (off the UI thread it is shown at the next idle).
#pragma once

#include "host/guieditor/panel_editor.h"

namespace ilvane {

class Editor : public PanelEditor {
public:
    explicit Editor(AudioEffect* effect);

    void valueChanged(CDrawContext* context, CControl* control) override;

    // Writes value with "%2.2f" into a buffer of 12 bytes.
    virtual void formatValue(float value, char* text);

    // The controls while open, null while closed (for tests and tools).
    CHorizontalSlider* getLowSlider() const;
    CHorizontalSlider* getHighSlider() const;
    CTextEdit* getLowText() const;
    CTextEdit* getHighText() const;
    CKickButton* getResetButton() const;

private:
    // value on index's slider and dB field, or on the reset button.
    void show(VstInt32 index, float value) override;
    // The gain of a normalised value as "<dB> dB", into a buffer of 12 bytes.
    void dbText(float value, char* out);
    // A typed gain: a number of dB, with or without " dB", sets that gain.
    void typedGain(CTextEdit* field, VstInt32 index);
};

}  // namespace ilvane
