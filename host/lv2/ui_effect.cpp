/*
 * Stands in for the plug-in's effect inside an LV2 UI. The constructor maps each parameter to the
 * first port that names it and starts its values at that port's defaults. setParameter and
 * getParameter hold the normalised values the editor reads. portEvent takes port values from the
 * host, drops repeats and passes them to setParameter and a redraw. hostCallback takes the
 * editor's automate and edit-bracket calls and turns them into sink writes and touches in port
 * units. portValues is shared by both paths, so a value the callback wrote and the host sends back
 * compares equal and is dropped.
 */
#include "host/lv2/ui_effect.h"

#include <cmath>

#include "host/guieditor/aeffguieditor.h"

namespace lv2ui {

using lv2desc::ControlKind;
using lv2desc::ControlPort;

namespace {

// As many parameters as the highest one a port names.
int parameterCount(const lv2desc::PluginDescription& d) {
    int count = 0;
    // Ports naming parameters 0, 2 and -1 give a count of 3; parameter 1 then has no port and
    // portIndex keeps -1 for it.
    for (int i = 0; i < d.numPorts; ++i)
        if (d.ports[i].parameter >= count) count = d.ports[i].parameter + 1;
    return count;
}

}  // namespace

UiEffect::UiEffect(const lv2desc::PluginDescription& d, PortSink& sink)
    : AudioEffectX(hostCallback, 1, parameterCount(d)), description(d), sink(sink) {
    const int count = parameterCount(d);
    portIndex.assign(static_cast<size_t>(count), -1);
    values.assign(static_cast<size_t>(count), 0.0f);
    portValues.assign(static_cast<size_t>(count), 0.0f);
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        // A negative parameter marks a port that is no parameter, and for a parameter named twice
        // only the first port counts.
        if (p.parameter < 0 || portIndex[static_cast<size_t>(p.parameter)] >= 0) continue;
        portIndex[static_cast<size_t>(p.parameter)] = i;
        // As the effect starts: the host's first values, its ports' defaults, are then no change.
        values[static_cast<size_t>(p.parameter)] = p.normalisedDefault;
        // Kept in port units, so a host event carrying the default compares equal at the repeat
        // check and is dropped.
        portValues[static_cast<size_t>(p.parameter)] = p.defaultValue;
    }
}

const ControlPort* UiEffect::port(VstInt32 index) const {
    if (index < 0 || index >= static_cast<VstInt32>(portIndex.size())) return nullptr;
    const int i = portIndex[static_cast<size_t>(index)];
    // Null for an index out of range and for a parameter no port names; every caller checks this
    // before indexing.
    return i < 0 ? nullptr : &description.ports[i];
}

int UiEffect::portOf(VstInt32 index) const {
    if (!port(index)) return -1;
    // Control ports follow the audio ports, so description entry i is LV2 port kAudioPorts + i.
    return lv2desc::kAudioPorts + portIndex[static_cast<size_t>(index)];
}

float UiEffect::unitsOf(const ControlPort& p, float normalised) const {
    // A value that is not finite becomes 0, and the rest is clamped to 0..1 before the port's
    // mapping sees it.
    const float n = std::isfinite(normalised) ? std::fmin(std::fmax(normalised, 0.0f), 1.0f) : 0.0f;
    float units = p.toControl ? p.toControl(n) : n;
    if (!std::isfinite(units)) units = p.defaultValue;
    // Integer, enumerated, toggled and trigger ports take whole values only.
    if (p.kind != ControlKind::continuous && p.kind != ControlKind::logarithmic) units = std::nearbyint(units);
    // Clamped after rounding: a rounded 4 on a port whose maximum is 3 is written as 3.
    return std::fmin(std::fmax(units, p.minimum), p.maximum);
}

void UiEffect::setParameter(VstInt32 index, float value) {
    const ControlPort* p = port(index);
    if (!p || !std::isfinite(value)) return;
    // A trigger holds no value to show: its button shows the user's press.
    if (p->kind == ControlKind::trigger) return;
    values[static_cast<size_t>(index)] = value;
    // The editor can be absent (none made yet); the value is still kept for getParameter.
    if (editor) editor->setParameter(index, value);
}

float UiEffect::getParameter(VstInt32 index) {
    const ControlPort* p = port(index);
    if (!p || p->kind == ControlKind::trigger) return 0.0f;
    return values[static_cast<size_t>(index)];
}

void UiEffect::portEvent(uint32_t lv2Port, float value) {
    if (lv2Port < static_cast<uint32_t>(lv2desc::kAudioPorts) || !std::isfinite(value)) return;
    const uint32_t i = lv2Port - lv2desc::kAudioPorts;
    if (i >= static_cast<uint32_t>(description.numPorts)) return;
    const ControlPort& p = description.ports[i];
    const VstInt32 index = p.parameter;
    // Drops ports whose parameter is negative and ports that are not the first one for their
    // parameter.
    if (port(index) != &p) return;
    const float clamped = std::fmin(std::fmax(value, p.minimum), p.maximum);
    // An exact float comparison with the last value written or received.
    if (clamped == portValues[static_cast<size_t>(index)]) return;
    portValues[static_cast<size_t>(index)] = clamped;
    setParameter(index, lv2desc::normalisedValue(p, clamped));
    // Shown now, not at the next idle: the views just set are drawn.
    if (auto* gui = dynamic_cast<AEffGUIEditor*>(editor); gui && gui->getFrame()) gui->getFrame()->redrawDirty();
}

VstIntPtr UiEffect::hostCallback(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    // Answered before the object lookup, so it needs no effect.
    if (opcode == audioMasterVersion) return 2400;
    auto* self = e ? static_cast<UiEffect*>(static_cast<AudioEffect*>(e->object)) : nullptr;
    if (!self) return 0;
    const ControlPort* p = self->port(index);
    // Every other opcode returns 0 for an index with no port.
    if (!p) return 0;
    const uint32_t lv2Port = static_cast<uint32_t>(self->portOf(index));
    switch (opcode) {
        case audioMasterAutomate: {
            if (!std::isfinite(opt)) return 0;
            const float units = self->unitsOf(*p, opt);
            // Recorded before the write, so the host's echo of this value is ignored by portEvent.
            self->portValues[static_cast<size_t>(index)] = units;
            self->sink.write(lv2Port, units);
            return 1;
        }
        // Gesture brackets pass straight to the sink as touches of the same port.
        case audioMasterBeginEdit: self->sink.touch(lv2Port, true); return 1;
        case audioMasterEndEdit: self->sink.touch(lv2Port, false); return 1;
        default: return 0;
    }
}

}  // namespace lv2ui
