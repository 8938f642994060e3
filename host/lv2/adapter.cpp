// The LV2 entry of a plug-in: drives the very effect class of its VST 2 build
// through a private host callback, with no editor opened. Each control port
// whose value changed since the last run is turned into the normalised value
// the VST 2 build would receive and handed to setParameter, in port order,
// before the block is processed. The last port, lv2:enabled, is the host's
// bypass: at 0 the output crossfades to the input while the effect runs on,
// and back when set above 0; while enabled the output is the effect's own.
//
// Threads, as LV2 has them: instantiate, activate, deactivate and cleanup on
// the host's instantiation thread; connect_port and run on its audio thread,
// so setParameter runs there too. The effect's hand-over of new designs then
// has a single writer and never waits; run allocates nothing and makes no
// system call.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <string>

#include "host/bypass_crossfade.h"
#include "host/entry.h"
#include "host/lv2/description.h"

namespace {

using lv2desc::ControlKind;
using lv2desc::ControlPort;
using lv2desc::PluginDescription;

// The host side the effect sees: answers the version, nothing else.
VstIntPtr privateHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct Instance {
    const PluginDescription* description = nullptr;
    AudioEffect* effect = nullptr;
    float* audio[lv2desc::kAudioPorts] = {};
    const float** controls = nullptr;  // numPorts connections
    float* applied = nullptr;          // the value last applied per port
    bool* seen = nullptr;              // whether a value was applied yet
    const float* enabled = nullptr;    // the bypass port's connection
    bool bypassed = false;             // as the bypass port last said
    bool fresh = true;                 // activated, no samples yet: no fade
    BypassCrossfade crossfade;
};

// Frames of input the crossfade keeps; longer runs are mixed in parts.
constexpr size_t kCrossfadeRoom = 1024;

void destroy(Instance* instance) {
    if (!instance) return;
    if (instance->effect) {
        instance->effect->close();
        delete instance->effect;
    }
    delete[] instance->controls;
    delete[] instance->applied;
    delete[] instance->seen;
    delete instance;
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) noexcept {
    if (!std::isfinite(rate) || rate <= 0.0 || rate > 1.0e7) return nullptr;
    const PluginDescription& d = lv2PluginDescription();
    Instance* instance = new (std::nothrow) Instance;
    if (!instance) return nullptr;
    instance->description = &d;
    try {
        instance->controls = new const float*[d.numPorts]();
        instance->applied = new float[d.numPorts]();
        instance->seen = new bool[d.numPorts]();
        if (!instance->crossfade.prepare(kCrossfadeRoom)) throw std::bad_alloc();
        oome = false;
        instance->effect = createEffectInstance(privateHost);
    } catch (...) {
        instance->effect = nullptr;
    }
    if (!instance->effect || (instance->effect->getGeneration() == VstGeneration::v23 && oome)) {
        oome = false;
        destroy(instance);
        return nullptr;
    }
    AudioEffect& e = *instance->effect;
    e.dispatcher(effOpen, 0, 0, nullptr, 0.0f);
    // The effect redesigns everything at the host's rate as it takes it.
    e.dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    return instance;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) noexcept {
    Instance* instance = static_cast<Instance*>(handle);
    if (port < lv2desc::kAudioPorts)
        instance->audio[port] = static_cast<float*>(data);
    else if (port - lv2desc::kAudioPorts < static_cast<uint32_t>(instance->description->numPorts))
        instance->controls[port - lv2desc::kAudioPorts] = static_cast<const float*>(data);
    else if (port == static_cast<uint32_t>(lv2desc::enabledPortIndex(*instance->description)))
        instance->enabled = static_cast<const float*>(data);
}

void activate(LV2_Handle handle) noexcept {
    Instance& instance = *static_cast<Instance*>(handle);
    instance.fresh = true;
    instance.effect->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
}

void deactivate(LV2_Handle handle) noexcept {
    static_cast<Instance*>(handle)->effect->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
}

// Audio thread: applies the control ports that changed. A value that is not
// finite changes nothing (the last one stays in force); a finite one outside
// the port's range is clamped to it. A trigger acts when set away from its
// default, never when the host sets it back.
void applyControls(Instance& instance) {
    const PluginDescription& d = *instance.description;
    for (int p = 0; p < d.numPorts; ++p) {
        const float* connection = instance.controls[p];
        if (!connection) continue;
        float value = *connection;
        if (!std::isfinite(value)) continue;
        const ControlPort& port = d.ports[p];
        value = std::fmin(std::fmax(value, port.minimum), port.maximum);
        if (instance.seen[p] && value == instance.applied[p]) continue;
        instance.seen[p] = true;
        instance.applied[p] = value;
        if (port.kind == ControlKind::trigger && value == port.defaultValue) continue;
        instance.effect->setParameter(port.parameter, lv2desc::normalisedValue(port, value));
    }
}

// Audio thread: the bypass port's value. Above 0 the effect plays; 0 or
// below (values below 0 are reserved and mean bypassed) its input passes; a
// value that is not a number, or no connection, changes nothing.
void applyEnabled(Instance& instance) {
    if (!instance.enabled) return;
    const float value = *instance.enabled;
    if (std::isnan(value)) return;
    instance.bypassed = !(value > 0.0f);
}

void run(LV2_Handle handle, uint32_t frames) noexcept {
    Instance& instance = *static_cast<Instance*>(handle);
    applyControls(instance);
    applyEnabled(instance);
    for (float* buffer : instance.audio)
        if (!buffer) return;
    // The first samples after activation start where the port says, unfaded.
    if (instance.fresh && frames > 0) {
        instance.crossfade.jumpTo(instance.bypassed);
        instance.fresh = false;
    }
    float* inputs[2] = {instance.audio[0], instance.audio[1]};
    float* outputs[2] = {instance.audio[2], instance.audio[3]};
    AudioEffect& effect = *instance.effect;
    auto process = [&effect](float** in, float** out, int32_t n) { effect.processReplacing(in, out, n); };
    // The effect counts frames in a signed 32-bit integer.
    constexpr uint32_t kMostFrames = 1u << 30;
    for (uint32_t done = 0; done < frames;) {
        const uint32_t n = frames - done < kMostFrames ? frames - done : kMostFrames;
        float* in[2] = {inputs[0] + done, inputs[1] + done};
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        instance.crossfade.run(in, out, static_cast<int32_t>(n), instance.bypassed, process);
        done += n;
    }
}

void cleanup(LV2_Handle handle) noexcept { destroy(static_cast<Instance*>(handle)); }

const void* extensionData(const char*) noexcept { return nullptr; }

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    static const std::string uri = std::string(lv2desc::kUriBase) + lv2PluginDescription().uriName;
    static const LV2_Descriptor descriptor = {uri.c_str(), instantiate, connectPort, activate,
                                              run,         deactivate,  cleanup,     extensionData};
    return index == 0 ? &descriptor : nullptr;
}
