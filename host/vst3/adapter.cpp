// The VST 3 entry of a plug-in: drives the very effect class of its VST 2
// build through a private host callback. One object is component, audio
// processor and edit controller at once; its class id is derived from the
// effect's VST 2 unique id and name as hosts expect of a VST 2 plug-in's
// successor, so sessions move over to it.
//
// Parameters keep their VST 2 indexes as ids, and what hosts show of them
// (titles, units, steps, named values, texts) comes from the plug-in's
// parameter table (parameter_facts.h). With more than one program a
// program-change parameter follows them, with the programs as the root
// unit's program list, and a bypass parameter comes last:
// bypassing crossfades to the input over a few milliseconds while the effect
// keeps running, so both ways are free of clicks and the effect's own output
// is untouched whenever it is not bypassed. Changes arriving with a block are
// applied at their sample offsets: the block is split there, so a new design
// takes effect at exactly that sample. A block of no frames applies its
// changes only. The state (state.h) holds every parameter, the program, the
// bypass and every program's values and name. The effect's editor is the
// controller's view (view.h); its gestures reach the host's component handler
// through the effect's host calls, and the effect has taken each value before
// the host hears of it.
//
// Threads, as VST 3 has them: the factory, initialise, state, bus and setup
// calls and the controller on the host's main thread; process on its audio
// thread, which alone hands parameter changes to the effect while processing
// runs (the controller's values are the host's view and change no sound).
// process allocates nothing, takes no lock and makes no system call.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/bypass_crossfade.h"
#include "host/entry.h"
#include "host/vst3/abi.h"
#include "host/vst3/parameter_facts.h"
#include "host/vst3/state.h"
#include "host/vst3/text.h"
#include "host/vst3/view.h"

#ifndef VST3_SUBCATEGORIES
#define VST3_SUBCATEGORIES "Fx"
#endif
// The plug-in's name as its files have it: the class's name (and the base
// of its id) when the effect tells none, as VST 2 hosts name such a plug-in
// after its library.
#ifndef VST3_NAME
#define VST3_NAME "Plug-in"
#endif

using namespace vst3;

namespace {

constexpr const char* kSdkVersion = "VST 3.7 (own definitions)";
// The program-change parameter's id: far above any VST 2 index.
constexpr ParamID kProgramParameter = 0x70726F67;  // 'prog'
constexpr ParamID kBypassParameter = 0x62797073;   // 'byps'
// Longest text asked of the effect; its own limits are far shorter.
constexpr int kTextRoom = 256;

struct Identity {
    bool known = false;
    VstInt32 uniqueId = 0;
    VstInt32 numParams = 0, numPrograms = 0;
    bool canDouble = false;
    char name[kTextRoom] = {}, vendor[kTextRoom] = {};
    VstInt32 vendorVersion = 0;
    Uid cid{};
};

// The class id hosts look for when replacing a VST 2 plug-in: "VST", the
// unique id's four bytes, then the first nine characters of the name in
// lower case, padded with zeros.
Uid successorId(VstInt32 uniqueId, const char* name) {
    Uid u{};
    u.bytes[0] = 'V';
    u.bytes[1] = 'S';
    u.bytes[2] = 'T';
    for (int b = 0; b < 4; ++b) u.bytes[3 + b] = static_cast<char>((static_cast<uint32>(uniqueId) >> (24 - 8 * b)) & 0xff);
    size_t length = std::strlen(name);
    for (size_t i = 0; i < 9; ++i) {
        unsigned char c = i < length ? static_cast<unsigned char>(name[i]) : 0;
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        u.bytes[7 + i] = static_cast<char>(c);
    }
    return u;
}

class Plugin;

// The host side the effect sees: the version, and the gestures of its
// editor passed on to the host's component handler.
VstIntPtr privateHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

AudioEffect* makeEffect() {
    AudioEffect* effect = nullptr;
    try {
        oome = false;
        effect = createEffectInstance(privateHost);
    } catch (...) {
        effect = nullptr;
    }
    if (effect && effect->getGeneration() == VstGeneration::v23 && oome) {
        delete effect;
        effect = nullptr;
    }
    oome = false;
    return effect;
}

void closeEffect(AudioEffect* effect) {
    if (!effect) return;
    effect->dispatcher(effClose, 0, 0, nullptr, 0.0f);
    delete effect;
}

std::string effectText(AudioEffect& e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) {
    char text[kTextRoom] = {};
    e.dispatcher(opcode, index, value, text, 0.0f);
    text[kTextRoom - 1] = 0;
    return text;
}

// Read once, from an instance made for the purpose.
const Identity& identity() {
    static Identity id = [] {
        Identity i;
        AudioEffect* e = makeEffect();
        if (!e) return i;
        AEffect* r = e->getAeffect();
        i.uniqueId = r->uniqueID;
        i.numParams = std::max<VstInt32>(0, r->numParams);
        i.numPrograms = std::max<VstInt32>(0, r->numPrograms);
        i.canDouble = (r->flags & effFlagsCanDoubleReplacing) != 0;
        std::string name = effectText(*e, effGetEffectName);
        copyAscii(i.name, sizeof i.name, name.empty() ? VST3_NAME : name.c_str());
        copyAscii(i.vendor, sizeof i.vendor, effectText(*e, effGetVendorString).c_str());
        i.vendorVersion = static_cast<VstInt32>(e->dispatcher(effGetVendorVersion, 0, 0, nullptr, 0.0f));
        i.cid = successorId(i.uniqueId, i.name);
        i.known = true;
        closeEffect(e);
        return i;
    }();
    return id;
}

using vst3adapter::kMostParameters;
using vst3adapter::kMostPrograms;
using vst3adapter::SavedState;

// ---------------------------------------------------------------------------

class Plugin final : public IComponent, public IAudioProcessor, public IEditController, public IUnitInfo {
public:
    Plugin() : id(identity()) {}

    // FUnknown
    tresult queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        FUnknown* as = nullptr;
        if (FUnknown::iid.matches(iid) || IPluginBase::iid.matches(iid) || IComponent::iid.matches(iid))
            as = static_cast<IComponent*>(this);
        else if (IAudioProcessor::iid.matches(iid)) as = static_cast<IAudioProcessor*>(this);
        else if (IEditController::iid.matches(iid)) as = static_cast<IEditController*>(this);
        else if (IUnitInfo::iid.matches(iid)) as = static_cast<IUnitInfo*>(this);
        *obj = as;
        if (!as) return kNoInterface;
        addRef();
        return kResultOk;
    }
    uint32 addRef() override { return ++count; }
    uint32 release() override {
        uint32 left = --count;
        if (left == 0) delete this;
        return left;
    }

    // IPluginBase: both roles share one initialisation.
    tresult initialize(FUnknown* context) override {
        if (effect) return kResultFalse;
        if (!id.known || id.numParams > kMostParameters || id.numPrograms > kMostPrograms) return kInternalError;
        (void)context;
        effect = makeEffect();
        if (!effect) return kOutOfMemory;
        effect->getAeffect()->user = this;
        effect->dispatcher(effOpen, 0, 0, nullptr, 0.0f);
        values = new (std::nothrow) std::atomic<double>[id.numParams + 2];
        if (!values) return kOutOfMemory;
        for (VstInt32 i = 0; i < id.numParams; ++i) values[i] = hostValue(i, effect->getParameter(i));
        values[id.numParams] = programValue(effect->getProgram());
        values[id.numParams + 1] = 0.0;
        // Every program's values, read by selecting each in turn before any
        // processing, then the program the effect started with again.
        bank = new (std::nothrow) std::atomic<float>[std::max(1, id.numPrograms * id.numParams)];
        if (!bank) return kOutOfMemory;
        const VstInt32 start = effect->getProgram();
        for (VstInt32 p = 0; p < id.numPrograms; ++p) {
            if (id.numPrograms > 1) effect->setProgram(p);
            for (VstInt32 i = 0; i < id.numParams; ++i) bank[p * id.numParams + i] = effect->getParameter(i);
        }
        if (id.numPrograms > 1) effect->setProgram(start);
        return kResultOk;
    }
    tresult terminate() override {
        if (effect && active) effect->dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
        active = false;
        editorView.effectGone();
        closeEffect(effect);
        effect = nullptr;
        setComponentHandler(nullptr);
        delete[] values;
        values = nullptr;
        delete[] bank;
        bank = nullptr;
        return kResultOk;
    }

    // IComponent
    tresult getControllerClassId(TUID classId) override {
        // The component is its own controller: no class of its own to name.
        if (classId) std::memset(classId, 0, 16);
        return kNotImplemented;
    }
    tresult setIoMode(IoMode) override { return kResultOk; }
    int32 getBusCount(MediaType type, BusDirection) override { return type == kAudio ? 1 : 0; }
    tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        if (type != kAudio || index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
        bus.mediaType = kAudio;
        bus.direction = dir;
        bus.channelCount = 2;
        copyUtf16(bus.name, 128, dir == kInput ? "Input" : "Output");
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult activateBus(MediaType type, BusDirection, int32 index, TBool) override {
        return type == kAudio && index == 0 ? kResultOk : kInvalidArgument;
    }
    tresult setActive(TBool state) override {
        if (!effect) return kNotInitialized;
        if (bool(state) != active) effect->dispatcher(effMainsChanged, 0, state ? 1 : 0, nullptr, 0.0f);
        active = state;
        return kResultOk;
    }
    // A version 2 state restores every program (its values and name), then
    // selects the current one and gives it its values; a version 1 state,
    // the current program's values alone.
    tresult setState(IBStream* stream) override {
        if (!effect) return kNotInitialized;
        SavedState saved;
        if (!vst3adapter::readState(stream, id.numParams, id.numPrograms, saved)) return kResultFalse;
        for (int32 p = 0; p < static_cast<int32>(saved.programs.size()); ++p) {
            if (id.numPrograms > 1) effect->setProgram(p);
            restore(saved.programs[p].values);
            char name[vst3adapter::kMostNameBytes + 1] = {};
            copyAscii(name, sizeof name, saved.programs[p].name.c_str());
            effect->dispatcher(effSetProgramName, 0, 0, name, 0.0f);
        }
        if (id.numPrograms > 1) effect->setProgram(saved.program);
        restore(saved.values);
        for (int32 p = 0; p < static_cast<int32>(saved.programs.size()); ++p)
            for (int32 i = 0; i < id.numParams; ++i) bank[p * id.numParams + i] = saved.programs[p].values[i];
        showState(saved);
        bypassed = saved.bypass != 0.0f;
        pendingBypass = saved.bypass != 0.0f ? 1 : 0;
        return kResultOk;
    }
    tresult getState(IBStream* stream) override {
        if (!effect) return kNotInitialized;
        if (!stream) return kInvalidArgument;
        SavedState state;
        try {
            state.program = id.numPrograms > 1 ? std::clamp(effect->getProgram(), 0, id.numPrograms - 1) : 0;
            state.values.resize(static_cast<size_t>(id.numParams));
            for (int32 i = 0; i < id.numParams; ++i) state.values[i] = effect->getParameter(i);
            state.bypass = bypassed ? 1.0f : 0.0f;
            state.programs.resize(static_cast<size_t>(id.numPrograms));
            for (int32 p = 0; p < id.numPrograms; ++p) {
                // The stored name as the program list shows it; an effect of
                // one program may name it only as the current one.
                state.programs[p].name = id.numPrograms > 1 ? effectText(*effect, effGetProgramNameIndexed, p, 0)
                                                            : effectText(*effect, effGetProgramName);
                if (p == state.program) {
                    state.programs[p].values = state.values;
                } else {
                    state.programs[p].values.resize(static_cast<size_t>(id.numParams));
                    for (int32 i = 0; i < id.numParams; ++i) state.programs[p].values[i] = bank[p * id.numParams + i];
                }
            }
        } catch (const std::bad_alloc&) {
            return kOutOfMemory;
        }
        // Values the state reader would refuse (a NaN a host sent) are saved as 0.
        auto sane = [](float& v) { v = v >= 0.0f && v <= 1.0f ? v : v > 1.0f ? 1.0f : 0.0f; };
        for (float& v : state.values) sane(v);
        for (auto& p : state.programs)
            for (float& v : p.values) sane(v);
        return vst3adapter::writeState(stream, state) ? kResultOk : kResultFalse;
    }

    // IAudioProcessor
    tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                               int32 numOuts) override {
        bool stereo = numIns == 1 && numOuts == 1 && inputs && outputs && inputs[0] == speaker::kStereo &&
                      outputs[0] == speaker::kStereo;
        return stereo ? kResultTrue : kResultFalse;
    }
    tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override {
        if (index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
        arr = speaker::kStereo;
        return kResultOk;
    }
    tresult canProcessSampleSize(int32 size) override {
        return size == kSample32 || (size == kSample64 && id.canDouble) ? kResultTrue : kResultFalse;
    }
    uint32 getLatencySamples() override { return 0; }
    tresult setupProcessing(ProcessSetup& setup) override {
        if (!effect) return kNotInitialized;
        if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) return kResultFalse;
        if (!(setup.sampleRate > 0.0 && setup.sampleRate < 1.0e7) || setup.maxSamplesPerBlock < 0) return kInvalidArgument;
        sampleSize = setup.symbolicSampleSize;
        // The input kept for the bypass crossfade: blocks longer than this
        // are mixed in parts.
        const size_t room = static_cast<size_t>(std::clamp(setup.maxSamplesPerBlock, 64, 1 << 16));
        if (!crossfade.prepare(room)) return kOutOfMemory;
        crossfade.jumpTo(bypassed);
        effect->dispatcher(effSetSampleRate, 0, 0, nullptr, static_cast<float>(setup.sampleRate));
        effect->dispatcher(effSetBlockSize, 0, setup.maxSamplesPerBlock, nullptr, 0.0f);
        // Every design made again at this rate, twice as the LV2 build does:
        // some effects design with the rate fetched by the change before.
        std::vector<float> now(static_cast<size_t>(id.numParams));
        for (VstInt32 i = 0; i < id.numParams; ++i) now[i] = effect->getParameter(i);
        for (int pass = 0; pass < 2; ++pass) restore(now);
        return kResultOk;
    }
    tresult setProcessing(TBool) override { return kResultOk; }
    tresult process(ProcessData& data) override {
        if (!effect) return kNotInitialized;
        const int32 frames = std::max(0, data.numSamples);
        void** in = nullptr;
        void** out = nullptr;
        if (frames > 0) {
            if (data.symbolicSampleSize != sampleSize || data.numInputs < 1 || data.numOutputs < 1 || !data.inputs ||
                !data.outputs || data.inputs[0].numChannels < 2 || data.outputs[0].numChannels < 2)
                return kInvalidArgument;
            in = reinterpret_cast<void**>(data.inputs[0].channelBuffers32);
            out = reinterpret_cast<void**>(data.outputs[0].channelBuffers32);
            if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1]) return kInvalidArgument;
            data.outputs[0].silenceFlags = 0;
        }
        if (int pending = pendingBypass.exchange(-1); pending >= 0) bypassed = pending != 0;
        IParameterChanges* changes = data.inputParameterChanges;
        const int32 queues = changes ? std::max(0, changes->getParameterCount()) : 0;
        for (int32 q = 0; q < std::min(queues, kMostQueues); ++q) cursor[q] = 0;
        for (int32 at = 0;;) {
            // Apply every point due by `at`, and find where the next one falls.
            int32 next = frames;
            for (int32 q = 0; q < queues; ++q) {
                IParamValueQueue* queue = changes->getParameterData(q);
                if (!queue) continue;
                if (q >= kMostQueues) {  // beyond the room for cursors: all at the start
                    if (at == 0) applyFrom(queue, 0, INT32_MAX);
                    continue;
                }
                cursor[q] = applyFrom(queue, cursor[q], at);
                int32 offset = 0;
                ParamValue value = 0;
                if (cursor[q] < queue->getPointCount() && queue->getPoint(cursor[q], offset, value) == kResultOk)
                    next = std::min(next, offset);
            }
            if (next > at) run(in, out, at, next - at);
            if (next >= frames) break;
            at = next;
        }
        // Points the host placed past the block's end take effect after it.
        for (int32 q = 0; q < std::min(queues, kMostQueues); ++q)
            if (IParamValueQueue* queue = changes->getParameterData(q)) applyFrom(queue, cursor[q], INT32_MAX);
        return kResultOk;
    }
    uint32 getTailSamples() override { return kNoTail; }

    // IEditController
    tresult setComponentState(IBStream* stream) override {
        if (!values) return kNotInitialized;
        SavedState saved;
        if (!vst3adapter::readState(stream, id.numParams, id.numPrograms, saved)) return kResultFalse;
        showState(saved);
        return kResultOk;
    }
    // setState and getState serve component and controller alike (one
    // object, one operation): a host saving both saves the same state twice,
    // and restoring both applies it twice, to the same effect.
    int32 getParameterCount() override { return bypassIndex() + 1; }
    tresult getParameterInfo(int32 index, ParameterInfo& info) override {
        if (!effect || index < 0 || index >= getParameterCount()) return kInvalidArgument;
        std::memset(&info, 0, sizeof info);
        info.unitId = kRootUnitId;
        if (index == bypassIndex()) {
            info.id = kBypassParameter;
            copyUtf16(info.title, 128, "Bypass");
            copyUtf16(info.shortTitle, 128, "Bypass");
            info.stepCount = 1;
            info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
            return kResultOk;
        }
        if (index == id.numParams) {
            info.id = kProgramParameter;
            copyUtf16(info.title, 128, "Program");
            copyUtf16(info.shortTitle, 128, "Program");
            info.stepCount = id.numPrograms - 1;
            info.defaultNormalizedValue = 0;
            info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
            return kResultOk;
        }
        info.id = static_cast<ParamID>(index);
        const vst3adapter::ParameterFacts* f = facts();
        const std::string name = effectText(*effect, effGetParamName, index);
        const std::string title = f ? f->title(index) : "", shortTitle = f ? f->shortTitle(index) : "";
        copyUtf16(info.title, 128, title.empty() ? name : title);
        copyUtf16(info.shortTitle, 128, shortTitle.empty() ? name : shortTitle);
        copyUtf16(info.units, 128, f ? f->units(index) : effectText(*effect, effGetParamLabel, index));
        info.stepCount = f ? f->stepCount(index) : 0;
        info.defaultNormalizedValue = f ? f->defaultValue(index) : initial(index);
        info.flags = ParameterInfo::kCanAutomate;
        if (f && f->kind(index) == vst3adapter::ParameterKind::toggle) info.stepCount = 1;
        if (f && f->isList(index)) info.flags |= ParameterInfo::kIsList;
        return kResultOk;
    }
    tresult getParamStringByValue(ParamID pid, ParamValue value, String128 string) override {
        if (!effect || !string || !std::isfinite(value)) return kInvalidArgument;
        value = std::clamp(value, 0.0, 1.0);
        if (pid == kProgramParameter && id.numPrograms > 1) {
            copyUtf16(string, 128, effectText(*effect, effGetProgramNameIndexed, programIndex(value), 0));
            return kResultOk;
        }
        if (pid == kBypassParameter) {
            copyUtf16(string, 128, value >= 0.5 ? "On" : "Off");
            return kResultOk;
        }
        if (pid >= static_cast<ParamID>(id.numParams)) return kInvalidArgument;
        const int index = static_cast<int>(pid);
        if (const vst3adapter::ParameterFacts* f = facts()) {
            copyUtf16(string, 128, f->display(index, value));
            return kResultOk;
        }
        // Without the table: the effect's display when the value is its
        // current one, else the normalised value itself.
        if (static_cast<float>(value) == effect->getParameter(index)) {
            copyUtf16(string, 128, effectText(*effect, effGetParamDisplay, index));
        } else {
            char number[32];
            std::snprintf(number, sizeof number, "%.3f", value);
            copyUtf16(string, 128, number);
        }
        return kResultOk;
    }
    tresult getParamValueByString(ParamID pid, TChar* string, ParamValue& value) override {
        if (!effect || !string) return kInvalidArgument;
        std::string text = toUtf8(string, 128);
        if (pid == kProgramParameter && id.numPrograms > 1) {
            for (VstInt32 p = 0; p < id.numPrograms; ++p)
                if (effectText(*effect, effGetProgramNameIndexed, p, 0) == text) {
                    value = programValue(p);
                    return kResultOk;
                }
            return kResultFalse;
        }
        if (pid == kBypassParameter) {
            if (text != "On" && text != "Off") return kResultFalse;
            value = text == "On" ? 1.0 : 0.0;
            return kResultOk;
        }
        if (pid >= static_cast<ParamID>(id.numParams)) return kInvalidArgument;
        const vst3adapter::ParameterFacts* f = facts();
        auto parsed = f ? f->parse(static_cast<int>(pid), text) : std::nullopt;
        if (!parsed) return kResultFalse;
        value = *parsed;
        return kResultOk;
    }
    ParamValue normalizedParamToPlain(ParamID pid, ParamValue value) override {
        int32 steps = stepsOf(pid);
        return steps > 0 ? std::round(std::clamp(value, 0.0, 1.0) * steps) : value;
    }
    ParamValue plainParamToNormalized(ParamID pid, ParamValue plain) override {
        int32 steps = stepsOf(pid);
        return steps > 0 ? std::clamp(plain / steps, 0.0, 1.0) : plain;
    }
    ParamValue getParamNormalized(ParamID pid) override {
        int slot = slotOf(pid);
        return slot >= 0 ? values[slot].load() : 0.0;
    }
    tresult setParamNormalized(ParamID pid, ParamValue value) override {
        int slot = slotOf(pid);
        if (slot < 0 || !std::isfinite(value)) return kInvalidArgument;
        // A trigger holds no setting: like the effect, it reads back 0.
        const vst3adapter::ParameterFacts* f = facts();
        const bool trigger = f && pid < static_cast<ParamID>(id.numParams) &&
                             f->kind(static_cast<int>(pid)) == vst3adapter::ParameterKind::trigger;
        const VstInt32 before = programIndex(values[id.numParams]);
        values[slot] = trigger ? 0.0 : std::clamp(value, 0.0, 1.0);
        // Another program: the parameters show its values. The host reads
        // them after setting the program; asking it to from here
        // (restartComponent) deadlocks Ardour 7, which handles that request
        // at once under the lock it holds while setting.
        if (pid == kProgramParameter && id.numPrograms > 1 && programIndex(value) != before) {
            const VstInt32 to = programIndex(value);
            for (VstInt32 i = 0; i < id.numParams; ++i) values[i] = hostValue(i, bank[to * id.numParams + i]);
        }
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override {
        if (handler) handler->addRef();
        IComponentHandler* old = componentHandler.exchange(handler);
        if (old) old->release();
        return kResultOk;
    }
    // The effect's editor as the one view ("editor") at a time; null without one.
    IPlugView* createView(FIDString name) override {
        if (!effect || !name || std::strcmp(name, kEditorViewType) != 0) return nullptr;
        return vst3adapter::EditorView::create(effect, static_cast<IEditController*>(this), editorView);
    }

    // IUnitInfo: one unit with the program list.
    int32 getUnitCount() override { return 1; }
    tresult getUnitInfo(int32 index, UnitInfo& info) override {
        if (index != 0) return kInvalidArgument;
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        copyUtf16(info.name, 128, "Root");
        info.programListId = id.numPrograms > 1 ? kProgramListId : kNoProgramListId;
        return kResultOk;
    }
    int32 getProgramListCount() override { return id.numPrograms > 1 ? 1 : 0; }
    tresult getProgramListInfo(int32 index, ProgramListInfo& info) override {
        if (index != 0 || id.numPrograms <= 1) return kInvalidArgument;
        info.id = kProgramListId;
        copyUtf16(info.name, 128, "Programs");
        info.programCount = id.numPrograms;
        return kResultOk;
    }
    tresult getProgramName(ProgramListID list, int32 index, String128 name) override {
        if (!effect || list != kProgramListId || index < 0 || index >= id.numPrograms || !name) return kInvalidArgument;
        copyUtf16(name, 128, effectText(*effect, effGetProgramNameIndexed, index, 0));
        return kResultOk;
    }
    tresult getProgramInfo(ProgramListID, int32, CString, String128) override { return kNotImplemented; }
    tresult hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult getProgramPitchName(ProgramListID, int32, int16, String128) override { return kNotImplemented; }
    UnitID getSelectedUnit() override { return kRootUnitId; }
    tresult selectUnit(UnitID) override { return kResultOk; }
    tresult getUnitByBus(MediaType, BusDirection, int32, int32, UnitID& unit) override {
        unit = kRootUnitId;
        return kResultOk;
    }
    tresult setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }

    // From the effect's editor, through the private host.
    void hostCall(VstInt32 opcode, VstInt32 index, float value) {
        IComponentHandler* handler = componentHandler.load();
        if (!handler || index < 0 || index >= id.numParams) return;
        if (opcode == audioMasterBeginEdit) gestures.begin(handler, static_cast<ParamID>(index));
        else if (opcode == audioMasterEndEdit) gestures.end(handler, static_cast<ParamID>(index));
        else if (opcode == audioMasterAutomate) {
            const double v = hostValue(index, value);
            values[index] = v;
            gestures.perform(handler, static_cast<ParamID>(index), v);
        }
    }

private:
    static constexpr ProgramListID kProgramListId = 1;
    static constexpr int32 kMostQueues = 256;

    ~Plugin() { terminate(); }

    static const vst3adapter::ParameterFacts* facts() { return vst3ParameterFacts ? vst3ParameterFacts() : nullptr; }

    double programValue(VstInt32 program) const {
        return id.numPrograms > 1 ? double(std::clamp(program, 0, id.numPrograms - 1)) / (id.numPrograms - 1) : 0.0;
    }
    VstInt32 programIndex(double value) const {
        return static_cast<VstInt32>(std::lround(std::clamp(value, 0.0, 1.0) * (id.numPrograms - 1)));
    }
    double initial(int index) const { return values ? values[index].load() : 0.0; }
    // A parameter's value as the host has it from the effect's, and back
    // (different for stepped parameters only; see the parameter facts).
    static double hostValue(int index, float effectValue) {
        const vst3adapter::ParameterFacts* f = facts();
        return f ? f->fromEffect(index, effectValue) : effectValue;
    }
    static float effectValue(int index, double hostValue) {
        const vst3adapter::ParameterFacts* f = facts();
        return f ? f->toEffect(index, hostValue) : static_cast<float>(hostValue);
    }
    int32 bypassIndex() const { return id.numParams + (id.numPrograms > 1 ? 1 : 0); }
    int slotOf(ParamID pid) const {
        if (!values) return -1;
        if (pid == kBypassParameter) return id.numParams + 1;
        if (pid == kProgramParameter && id.numPrograms > 1) return id.numParams;
        return pid < static_cast<ParamID>(id.numParams) ? static_cast<int>(pid) : -1;
    }
    int32 stepsOf(ParamID pid) const {
        if (pid == kBypassParameter) return 1;
        if (pid == kProgramParameter && id.numPrograms > 1) return id.numPrograms - 1;
        const vst3adapter::ParameterFacts* f = facts();
        return f && pid < static_cast<ParamID>(id.numParams) ? f->stepCount(static_cast<int>(pid)) : 0;
    }

    // Gives the effect the saved values. A trigger (a Reset) acts on any
    // value written to it, so it is left out where the parameter facts name
    // it; without them, the values a trigger undid are written once more.
    void restore(const std::vector<float>& saved) {
        const vst3adapter::ParameterFacts* f = facts();
        const int32 n = std::min(static_cast<int32>(saved.size()), id.numParams);
        auto trigger = [&](int32 i) { return f && f->kind(i) == vst3adapter::ParameterKind::trigger; };
        for (int32 i = 0; i < n; ++i)
            if (!trigger(i)) effect->setParameter(i, saved[i]);
        for (int32 i = 0; i < n; ++i)
            if (!trigger(i) && effect->getParameter(i) != saved[i]) effect->setParameter(i, saved[i]);
    }

    // The controller's view of a state.
    void showState(const SavedState& saved) {
        for (int32 i = 0; i < id.numParams; ++i) values[i] = hostValue(i, saved.values[i]);
        values[id.numParams] = programValue(saved.program);
        values[id.numParams + 1] = saved.bypass;
    }

    // Audio thread: applies a queue's points from index k on while their
    // offsets are no later than `at`; the index of the first left.
    int32 applyFrom(IParamValueQueue* queue, int32 k, int32 at) {
        const ParamID pid = queue->getParameterId();
        const int32 points = queue->getPointCount();
        for (; k < points; ++k) {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(k, offset, value) != kResultOk) continue;
            if (offset > at) break;
            apply(pid, value);
        }
        return k;
    }

    // Audio thread: one change into the effect.
    void apply(ParamID pid, ParamValue value) {
        if (!std::isfinite(value)) return;
        value = std::clamp(value, 0.0, 1.0);
        if (pid == kProgramParameter && id.numPrograms > 1) {
            // The program left keeps its values, as the effect does: noted
            // for the state, which cannot select programs to read them.
            const VstInt32 from = effect->getProgram(), to = programIndex(value);
            if (from >= 0 && from < id.numPrograms && from != to)
                for (VstInt32 i = 0; i < id.numParams; ++i)
                    bank[from * id.numParams + i].store(effect->getParameter(i), std::memory_order_relaxed);
            effect->setProgram(to);
            return;
        }
        if (pid == kBypassParameter) {
            bypassed = value >= 0.5;
            return;
        }
        if (pid < static_cast<ParamID>(id.numParams))
            effect->setParameter(static_cast<VstInt32>(pid), effectValue(static_cast<int>(pid), value));
    }

    // Audio thread: frames [from, from + frames) through the effect, crossfaded
    // with the input while the bypass is on or fading.
    void run(void** in, void** out, int32 from, int32 frames) {
        if (sampleSize == kSample64) runAs<double>(in, out, from, frames);
        else runAs<float>(in, out, from, frames);
    }

    template <class Sample>
    void runAs(void** in, void** out, int32 from, int32 frames) {
        Sample* const* inputs = reinterpret_cast<Sample* const*>(in);
        Sample* const* outputs = reinterpret_cast<Sample* const*>(out);
        Sample* i[2] = {inputs[0] + from, inputs[1] + from};
        Sample* o[2] = {outputs[0] + from, outputs[1] + from};
        crossfade.run(i, o, frames, bypassed, [this](Sample** a, Sample** b, int32 n) { process(a, b, n); });
    }

    void process(float** i, float** o, int32 n) { effect->processReplacing(i, o, n); }
    void process(double** i, double** o, int32 n) { effect->processDoubleReplacing(i, o, n); }

    const Identity& id;
    std::atomic<uint32> count{1};
    AudioEffect* effect = nullptr;
    std::atomic<double>* values = nullptr;  // the controller's view: parameters, then the program
    // Every program's values as the effect holds them (the current one's may
    // have changed since): numPrograms rows of numParams.
    std::atomic<float>* bank = nullptr;
    std::atomic<IComponentHandler*> componentHandler{nullptr};
    vst3adapter::ViewSlot editorView;  // UI thread
    vst3adapter::GestureForwarder gestures;  // UI thread
    bool active = false;
    int32 sampleSize = kSample32;
    int32 cursor[kMostQueues] = {};
    // The bypass: wanted (audio thread, and read by getState), restored by
    // setState for the next block, and its crossfade (audio thread).
    std::atomic<bool> bypassed{false};
    std::atomic<int> pendingBypass{-1};
    BypassCrossfade crossfade;
};

VstIntPtr privateHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    if (opcode == audioMasterVersion) return 2400;
    if (effect && effect->user && (opcode == audioMasterAutomate || opcode == audioMasterBeginEdit ||
                                   opcode == audioMasterEndEdit)) {
        static_cast<Plugin*>(effect->user)->hostCall(opcode, index, opt);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------

class Factory final : public IPluginFactory3 {
public:
    tresult queryInterface(const TUID iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (FUnknown::iid.matches(iid) || IPluginFactory::iid.matches(iid) || IPluginFactory2::iid.matches(iid) ||
            IPluginFactory3::iid.matches(iid)) {
            *obj = this;
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // One factory for the library's life: counting changes nothing.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult getFactoryInfo(PFactoryInfo* info) override {
        if (!info) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        copyAscii(info->vendor, sizeof info->vendor, identity().vendor);
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }
    int32 countClasses() override { return identity().known ? 1 : 0; }
    tresult getClassInfo(int32 index, PClassInfo* info) override {
        if (!info || index != 0 || !identity().known) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, identity().cid.bytes, 16);
        info->cardinality = kManyInstances;
        copyAscii(info->category, sizeof info->category, kVstAudioEffectClass);
        copyAscii(info->name, sizeof info->name, identity().name);
        return kResultOk;
    }
    tresult getClassInfo2(int32 index, PClassInfo2* info) override {
        if (!info || index != 0 || !identity().known) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        PClassInfo base{};
        getClassInfo(0, &base);
        std::memcpy(info, &base, sizeof base);
        info->classFlags = 0;  // component and controller are one object
        copyAscii(info->subCategories, sizeof info->subCategories, VST3_SUBCATEGORIES);
        copyAscii(info->vendor, sizeof info->vendor, identity().vendor);
        copyAscii(info->version, sizeof info->version, versionText().c_str());
        copyAscii(info->sdkVersion, sizeof info->sdkVersion, kSdkVersion);
        return kResultOk;
    }
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override {
        PClassInfo2 narrow{};
        if (!info || getClassInfo2(index, &narrow) != kResultOk) return kInvalidArgument;
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->cid, narrow.cid, 16);
        info->cardinality = narrow.cardinality;
        std::memcpy(info->category, narrow.category, sizeof info->category);
        copyUtf16(info->name, 64, narrow.name);
        info->classFlags = narrow.classFlags;
        std::memcpy(info->subCategories, narrow.subCategories, sizeof info->subCategories);
        copyUtf16(info->vendor, 64, narrow.vendor);
        copyUtf16(info->version, 64, narrow.version);
        copyUtf16(info->sdkVersion, 64, narrow.sdkVersion);
        return kResultOk;
    }
    tresult createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        *obj = nullptr;
        if (!identity().known || !identity().cid.matches(cid)) return kNoInterface;
        Plugin* plugin = new (std::nothrow) Plugin();
        if (!plugin) return kOutOfMemory;
        tresult r = plugin->queryInterface(iid, obj);
        plugin->release();  // the caller's reference, if any, keeps it
        return r;
    }
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    // "1.0.0" from a vendor version such as 1000 (major, minor, patch by thousands, hundreds, ones).
    static std::string versionText() {
        VstInt32 v = std::max<VstInt32>(0, identity().vendorVersion);
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d.%d", v / 1000, (v / 100) % 10, v % 100);
        return text;
    }
};

Factory theFactory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() {
    theFactory.addRef();
    return &theFactory;
}

__attribute__((visibility("default"))) bool ModuleEntry(void*) { return true; }

__attribute__((visibility("default"))) bool ModuleExit() { return true; }

}
