// The shell every plug-in editor is built on: a panel picture whose size is
// the editor's, a frame built from the plug-in's control table on open and
// forgotten on close, and the effect's current values shown on every open.
// A plug-in's editor adds only what is its own: how a value reads on its
// controls (show) and what its controls do when moved (valueChanged).
// Construction, open, close and valueChanged run on the host's user-interface
// thread; setParameter on whichever thread changed the parameter.
#pragma once

#include <new>
#include <span>

#include "gui/control_set.h"
#include "host/audioeffect.h"
#include "host/guieditor/aeffguieditor.h"

class PanelEditor : public AEffGUIEditor, public CControlListener {
public:
    // Makes an editor E(effect), which attaches itself to the effect. An
    // editor without its panel picture (no memory for it, or a picture that
    // does not decode) is no editor: it is deleted again and the effect keeps
    // none, so the host offers its own controls. Returns the attached editor,
    // or null when there is none.
    template <class E>
    static E* attach(AudioEffect* effect) {
        E* editor = new (std::nothrow) E(effect);
        if (editor && !editor->hasBackground()) {
            effect->setEditor(nullptr);
            delete editor;
            editor = nullptr;
        }
        return editor;
    }

    ~PanelEditor() override;
    bool hasBackground() const { return background != nullptr; }

    // Builds the frame over the panel picture in parentWindow, with a view for
    // every entry of the control table, and shows every parameter's current
    // value. A second open without a close builds afresh. 0 without a picture.
    VstIntPtr open(void* parentWindow) override;
    // Forgets the views and deletes the frame with them.
    void close() override;
    // Shows the effect's current value of index (value is not used) while
    // open; off the UI thread it is shown at the next idle.
    void setParameter(VstInt32 index, float value) override;

protected:
    // Loads the picture backgroundId, whose size becomes the editor's, and
    // keeps the control table panel (which must outlive the editor).
    PanelEditor(AudioEffect* effect, long backgroundId, std::span<const ControlSpec> panel);

    // Sets the views of index to value, the effect's current one, with their
    // texts. Only called while open, on the UI thread.
    virtual void show(VstInt32 index, float value) = 0;
    // After the views are built and before the values are shown.
    virtual void opened() {}
    // First thing of every close, open or not.
    virtual void closing() {}

    ControlSet controls;

private:
    CBitmap* background = nullptr;
    std::span<const ControlSpec> panel;
};
