// What a plug-in's editor talks to inside an LV2 UI, in place of the effect
// (which lives in the host's plug-in instance, out of reach): an effect that
// processes nothing, holds the parameter values as the editor reads them, and
// turns the editor's automation and gesture brackets into writes and touches
// of the control ports, in the ports' units. Port values the host sends in
// are taken back to normalised values and shown on the editor at once.
// Everything here runs on the host's UI thread, as LV2 UIs do.
#pragma once

#include <cstdint>
#include <vector>

#include "host/audioeffectx.h"
#include "host/lv2/description.h"

namespace lv2ui {

// Where the port writes go: the host's write function and touch feature.
class PortSink {
public:
    // A control port's new value (in its units), by LV2 port index.
    virtual void write(uint32_t port, float value) = 0;
    // A drag of the control port starts (true) or ends (false).
    virtual void touch(uint32_t port, bool grabbed) = 0;

protected:
    ~PortSink() = default;
};

class UiEffect : public AudioEffectX {
public:
    // Parameter i of the editor is the description's port whose parameter is
    // i; every value starts at its port's default. sink outlives the effect.
    UiEffect(const lv2desc::PluginDescription& description, PortSink& sink);

    void processReplacing(float**, float**, VstInt32) override {}

    // The editor's (and the shell's) view of a value: what the editor last
    // set or the host last sent, normalised. A trigger always reads 0, as the
    // effect's own does, and shows no change (its button shows the press).
    // Out-of-range indices read 0 and set nothing.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;

    // A value the host sent for an LV2 port (its index, the value in the
    // port's units). Audio and unknown ports, and values that are not
    // finite, are ignored; a value equal to the one held (the echo of our
    // own write) leaves the shown value as it is. Otherwise the value is
    // clamped to the port's range and shown on the editor now.
    void portEvent(uint32_t port, float value);

    // The LV2 port index of parameter index, or -1.
    int portOf(VstInt32 index) const;

private:
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);
    const lv2desc::ControlPort* port(VstInt32 index) const;
    // The value the editor set, as the port's value in its units.
    float unitsOf(const lv2desc::ControlPort& port, float normalised) const;

    const lv2desc::PluginDescription& description;
    PortSink& sink;
    std::vector<int> portIndex;     // per parameter: its entry in description.ports, or -1
    std::vector<float> values;      // per parameter: normalised
    std::vector<float> portValues;  // per parameter: the port value last written or received
};

}  // namespace lv2ui
