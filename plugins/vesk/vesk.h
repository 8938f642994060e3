// The graphic equaliser as the host loads it: VeskCore with its editor.
#pragma once

#include "plugins/vesk/vesk_core.h"

namespace vesk {

class Vesk : public VeskCore {
public:
    // Host thread. Raises the out-of-memory flag when the editor cannot be
    // made, so the entry point discards the instance.
    explicit Vesk(audioMasterCallback audioMaster);

    // Any thread. VeskCore's, then the editor redraws and shows the new value.
    void setParameter(VstInt32 index, float value) override;
};

// Builds Vesk's effect for the host behind audioMaster, or returns null when
// it cannot be allocated. Runs on the host thread that asks for an instance;
// the plug-in's entry file hands it to the entry point.
AudioEffect* createEffect(audioMasterCallback audioMaster);

}  // namespace vesk
