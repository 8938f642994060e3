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
    // editor without its panel picture (no such resource, or one whose PNG
    // header is not valid; see hasBackground) or without memory is no editor:
    // it is deleted again and the effect keeps none, so the host offers its
    // own controls. Returns the attached editor, or null when there is none.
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
    // The panel picture is in the library's resources with a valid header of
    // a size an editor can have (at most 32767 pixels each way). Known from
    // construction on, without decoding the picture.
    bool hasBackground() const { return pictured; }

    // Builds the frame over the panel picture in parentWindow, with a view for
    // every entry of the control table, and shows every parameter's current
    // value. The pictures are the library's shared ones, decoded by the first
    // open of any of its editors that needs them and freed by the last close.
    // A second open without a close builds afresh. 0, and nothing built,
    // without a picture or when it does not decode.
    VstIntPtr open(void* parentWindow) override;
    // Forgets the views and deletes the frame with them and its hold on the pictures.
    void close() override;
    // Shows the effect's current value of index (value is not used) while
    // open; off the UI thread it is shown at the next idle.
    void setParameter(VstInt32 index, float value) override;

protected:
    // Takes the size of the picture backgroundId, which becomes the editor's,
    // from its header, and keeps the control table panel (which must outlive
    // the editor). Decodes nothing.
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
    long backgroundId;
    bool pictured = false;
    std::span<const ControlSpec> panel;
};
