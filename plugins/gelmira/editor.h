// Gelmira's panel: twelve knobs in three columns of four, each with its value
// below it: ten number displays, the root note's name (a note name can be
// typed into it) and the dry/wet share in percent.
// open, close, idle and valueChanged run on the UI thread; setParameter on any
// thread (off the UI thread it is shown at the next idle).
#pragma once

#include "host/guieditor/panel_editor.h"

namespace gelmira {

class Editor : public PanelEditor {
public:
    explicit Editor(AudioEffect* effect);

    // Writes value with "%2.2f" into a buffer of 12 bytes.
    virtual void formatValue(float value, char* text);
    // Writes "Huge!" for 100000000 and above, else value with "%3d", at most
    // 8 characters, into a buffer of 12 bytes.
    virtual void formatInteger(VstInt32 value, char* text);

    void valueChanged(CDrawContext* context, CControl* control) override;

    // The views while open, null while closed (for tests and tools): the knob
    // of a parameter, the number display of a parameter other than Root Pitch
    // and Dry Wet, and those two text fields.
    CAnimKnob* knob(VstInt32 index) const;
    CParamDisplay* display(VstInt32 index) const;
    CTextEdit* getRootText() const;
    CTextEdit* getDryWetText() const;

    // The normalised value that selects note index (0 ... 47) on the Root
    // Pitch parameter: inside the note's step, so ⌊47·x⌋ gives it back.
    static float rootValue(int index);

private:
    // value on index's knob and its display or text field.
    void show(VstInt32 index, float value) override;
    // Sets rootIndex, rootName and rootHz from a normalised Root Pitch value
    // (⌊47·x⌋); outside the table rootHz is 0 and rootName stays.
    float lookupRoot(float value);
    // A name typed into the Root Pitch field: a note of the table sets Root
    // Pitch (one automated change); anything else leaves it. Either way the
    // field then shows the current note's name again.
    void typedRoot();

    const char* rootName = nullptr;     // into the note table, not owned
    VstInt32 rootIndex = 0;
    float rootHz = 0;
    char text[12] = {};
};

}  // namespace gelmira
