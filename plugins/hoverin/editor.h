// Hoverin's panel: a knob for each of the six parameters and, under each, a
// display of its value in its unit. open, close, idle and valueChanged run on
// the UI thread; setParameter on any thread (off the UI thread it is shown at
// the next idle).
#pragma once

#include "host/guieditor/panel_editor.h"

namespace hoverin {

class Editor : public PanelEditor {
public:
    static constexpr int kControls = 6;

    explicit Editor(AudioEffect* effect);

    void valueChanged(CDrawContext* context, CControl* control) override;

    // Writes value with "%2.2f" into a buffer of 12 bytes.
    virtual void formatValue(float value, char* text);

    // The views while open, null while closed (for tests and tools).
    CAnimKnob* getKnob(int index) const;
    CTextEdit* getDisplay(int index) const;
    // The Rate division last shown: its index, speed and name (null before any).
    float shownRateIndex() const { return rateIndex; }
    float shownRateValue() const { return rateValue; }
    const char* shownRateText() const { return rateText; }

private:
    // value on index's knob and display, with its text; any other index is ignored.
    void show(VstInt32 index, float value) override;
    // The display text of index for the effect's value v, into text.
    void displayText(VstInt32 index, float v);
    bool validIndex(long index) const { return index >= 0 && index < kControls; }

    char text[12] = {};
    float rateIndex = 0.0f;
    float rateValue = 0.0f;
    const char* rateText = nullptr;
};

}  // namespace hoverin
