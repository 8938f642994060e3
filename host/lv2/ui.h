// What each plug-in's LV2 UI library is built from besides the shared entry
// in ui.cpp: its description (host/lv2/description.h) and its editor.
#pragma once

class AEffGUIEditor;
class AudioEffect;

// Provided once per LV2 UI build of a plug-in: makes the plug-in's editor
// attached to effect (the editor is then the effect's, deleted with it), or
// returns null when there is none. UI thread.
AEffGUIEditor* lv2UiEditor(AudioEffect* effect);
