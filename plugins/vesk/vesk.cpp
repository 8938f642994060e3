#include "plugins/vesk/vesk.h"

#include "host/entry.h"
#include "plugins/vesk/editor.h"

namespace vesk {

Vesk::Vesk(audioMasterCallback audioMaster) : VeskCore(audioMaster) {
    setUniqueID(kVeskId);
    // No editor (no memory for it or its panel): the entry point discards this instance.
    if (!PanelEditor::attach<Editor>(this)) oome = true;
}

void Vesk::setParameter(VstInt32 index, float value) {
    VeskCore::setParameter(index, value);
    if (editor) editor->setParameter(index, value);
}

AudioEffect* createEffect(audioMasterCallback audioMaster) {
    return createSuiteEffect<Vesk>(audioMaster);
}

}  // namespace vesk
