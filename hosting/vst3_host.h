// The host side of the VST 3 interface, for tests, benchmarks and tools:
// load a bundle, list its classes, build a component with its edit
// controller, set up and run processing with parameter changes at sample
// offsets, read parameter facts and texts, move state through memory
// streams, and attach a controller's view to a window with a run loop. Every host object a plug-in may ask for is here, reference counted
// as the interface prescribes.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/vst3/abi.h"

namespace hosting::vst3 {

using namespace ::vst3;

// An owned reference to an interface: releases it once, when destroyed or
// reset. Never touches the object after that release.
template <class I>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already holds (as createInstance and
    // queryInterface hand them out).
    static Ref adopt(I* p) {
        Ref r;
        r.p = p;
        return r;
    }
    // Asks `from` for interface I; empty when it has none.
    template <class From>
    static Ref query(From* from) {
        Ref r;
        void* obj = nullptr;
        if (from && from->queryInterface(I::iid.data(), &obj) == kResultOk && obj) r.p = static_cast<I*>(obj);
        return r;
    }
    Ref(const Ref& o) : p(o.p) {
        if (p) p->addRef();
    }
    Ref(Ref&& o) noexcept : p(o.p) { o.p = nullptr; }
    Ref& operator=(Ref o) noexcept {
        std::swap(p, o.p);
        return *this;
    }
    ~Ref() { reset(); }
    void reset() {
        if (I* q = p) {
            p = nullptr;
            q->release();
        }
    }
    I* get() const { return p; }
    I* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }

private:
    I* p = nullptr;
};

// ---------------------------------------------------------------------------
// Host objects. Each starts with one reference, held by whoever made it.

// A stream in memory: what a plug-in writes, or what it is given to read.
class MemoryStream final : public IBStream, public ISizeableStream {
public:
    static Ref<MemoryStream> create(std::vector<char> bytes = {});
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override;
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override;
    tresult seek(int64 pos, int32 mode, int64* result) override;
    tresult tell(int64* pos) override;
    tresult getStreamSize(int64& size) override;
    tresult setStreamSize(int64 size) override;

    const std::vector<char>& bytes() const { return data; }
    void rewind() { position = 0; }

private:
    explicit MemoryStream(std::vector<char> bytes) : data(std::move(bytes)) {}
    std::atomic<uint32> count{1};
    std::vector<char> data;
    int64 position = 0;
};

// The attributes of a message: integers, floats, texts and binary blobs by name.
class AttributeList final : public IAttributeList {
public:
    static Ref<AttributeList> create();
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    tresult setInt(AttrID id, int64 value) override;
    tresult getInt(AttrID id, int64& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    tresult getString(AttrID id, TChar* string, uint32 sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32 sizeInBytes) override;
    tresult getBinary(AttrID id, const void*& data, uint32& sizeInBytes) override;

private:
    AttributeList() = default;
    struct Value {
        enum Kind { integer, floating, text, binary } kind = integer;
        int64 i = 0;
        double f = 0;
        std::u16string s;
        std::vector<char> b;
    };
    const Value* find(AttrID id, Value::Kind kind) const;
    std::atomic<uint32> count{1};
    std::map<std::string, Value> values;
};

class Message final : public IMessage {
public:
    static Ref<Message> create();
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    FIDString getMessageID() override { return id.c_str(); }
    void setMessageID(FIDString messageId) override { id = messageId ? messageId : ""; }
    IAttributeList* getAttributes() override { return attributes.get(); }

private:
    Message() : attributes(AttributeList::create()) {}
    std::atomic<uint32> count{1};
    std::string id;
    Ref<AttributeList> attributes;
};

// The host's answer to IHostApplication: its name, and the messages and
// attribute lists plug-ins create through it. Records every interface id a
// plug-in asked of it that it does not offer.
class HostApplication final : public IHostApplication, public IPlugInterfaceSupport {
public:
    static Ref<HostApplication> create(std::string name = "vsthost");
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    tresult getName(String128 name) override;
    tresult createInstance(TUID cid, TUID iid, void** obj) override;
    tresult isPlugInterfaceSupported(const TUID iid) override;

    std::vector<Uid> unknownQueries() const;

private:
    explicit HostApplication(std::string name) : name(std::move(name)) {}
    std::atomic<uint32> count{1};
    std::string name;
    mutable std::mutex mutex;
    std::vector<Uid> unknown;
};

// One call of a controller to its component handler.
struct HandlerCall {
    enum Kind { beginEdit, performEdit, endEdit, restartComponent, setDirty, other } kind;
    ParamID id;
    ParamValue value;  // performEdit's value; restartComponent's flags
};

// The component handler: records gestures and restart requests. Thread-safe.
class ComponentHandler final : public IComponentHandler, public IComponentHandler2 {
public:
    static Ref<ComponentHandler> create();
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    tresult beginEdit(ParamID id) override { return note({HandlerCall::beginEdit, id, 0}); }
    tresult performEdit(ParamID id, ParamValue value) override { return note({HandlerCall::performEdit, id, value}); }
    tresult endEdit(ParamID id) override { return note({HandlerCall::endEdit, id, 0}); }
    tresult restartComponent(int32 flags) override {
        return note({HandlerCall::restartComponent, 0, static_cast<double>(flags)});
    }
    tresult setDirty(TBool state) override { return note({HandlerCall::setDirty, 0, state ? 1.0 : 0.0}); }
    tresult requestOpenEditor(FIDString) override { return kResultFalse; }
    tresult startGroupEdit() override { return kResultOk; }
    tresult finishGroupEdit() override { return kResultOk; }

    std::vector<HandlerCall> calls() const;
    void clear();

private:
    ComponentHandler() = default;
    tresult note(const HandlerCall& call);
    std::atomic<uint32> count{1};
    mutable std::mutex mutex;
    std::vector<HandlerCall> log;
};

// The parameter changes of one block: a queue of points per parameter, room
// reserved up front so that filling and reading them never allocates.
class ParameterChanges final : public IParameterChanges {
public:
    static constexpr int32 kMaxParameters = 512;
    static constexpr int32 kMaxPoints = 64;
    static Ref<ParameterChanges> create();
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    int32 getParameterCount() override { return used; }
    IParamValueQueue* getParameterData(int32 index) override;
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

    // Host side: a point for id at sampleOffset; false when out of room.
    bool add(ParamID id, int32 sampleOffset, ParamValue value);
    void clear() { used = 0; }

private:
    class Queue final : public IParamValueQueue {
    public:
        tresult queryInterface(const TUID iid, void** obj) override;
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        ParamID getParameterId() override { return id; }
        int32 getPointCount() override { return points; }
        tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
        tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

        ParameterChanges* owner = nullptr;
        ParamID id = 0;
        int32 points = 0;
        int32 offsets[kMaxPoints] = {};
        ParamValue values[kMaxPoints] = {};
    };
    ParameterChanges();
    std::atomic<uint32> count{1};
    int32 used = 0;
    std::unique_ptr<Queue[]> queues;
};

// The run loop a plug-in's view registers its file descriptors and timers
// with, and the frame that hands it out. The host's user-interface thread
// drives it with runFor().
class PlugFrame final : public IPlugFrame, public IRunLoop {
public:
    static Ref<PlugFrame> create();
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32 addRef() override { return ++count; }
    uint32 release() override;
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;
    tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) override;
    tresult unregisterEventHandler(IEventHandler* handler) override;
    tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) override;
    tresult unregisterTimer(ITimerHandler* handler) override;

    // Serves registered descriptors and timers for `ms` milliseconds.
    void runFor(int ms);
    size_t handlerCount() const { return handlers.size() + timers.size(); }
    std::optional<ViewRect> lastResize() const { return resized; }

private:
    PlugFrame() = default;
    ~PlugFrame();
    struct Timer {
        Ref<ITimerHandler> handler;
        TimerInterval interval;
        double due;
    };
    std::atomic<uint32> count{1};
    std::vector<std::pair<Ref<IEventHandler>, FileDescriptor>> handlers;
    std::vector<Timer> timers;
    std::optional<ViewRect> resized;
};

// A controller's editor view attached to a window of the caller's, as a host
// attaches one: created as "editor", given a PlugFrame, given the content
// scale when asked, asked for the X11 window type and its size, then
// attached. Destroying it removes the view, clears its frame and releases it;
// it must go before its controller. The view is served by the frame's run
// loop: runFor() on the thread that opened it.
class AttachedView {
public:
    // parent: an X11 window id as a pointer-sized value. contentScale, when
    // given, goes to the view's IPlugViewContentScaleSupport before its size is
    // asked (1 = 100 %). Null with error set when the controller has no view,
    // refuses X11, refuses the scale (or takes none) or refuses to attach.
    static std::unique_ptr<AttachedView> open(IEditController* controller, void* parent, std::string& error,
                                              std::optional<float> contentScale = std::nullopt);
    // A scale for the attached view, as a host gives one when its window
    // moves to another screen: the view's answer, or kNoInterface when it
    // takes no scale. A view that takes it asks the frame to resize it
    // (frame().lastResize()).
    tresult setContentScale(float factor);
    ~AttachedView();
    AttachedView(const AttachedView&) = delete;
    AttachedView& operator=(const AttachedView&) = delete;

    IPlugView* view() const { return plugView.get(); }
    PlugFrame& frame() const { return *plugFrame.get(); }
    // What getSize answered before attaching (after the scale, when given).
    ViewRect size() const { return rect; }
    void runFor(int ms) { plugFrame->runFor(ms); }

private:
    AttachedView() = default;
    Ref<PlugFrame> plugFrame;
    Ref<IPlugView> plugView;
    ViewRect rect{};
    bool attached = false;
};

// ---------------------------------------------------------------------------
// Modules and instances.

struct ClassInfo {
    Uid cid{};
    int32 cardinality = 0;
    std::string category;       // kVstAudioEffectClass for a processor
    std::string name;
    uint32 classFlags = 0;      // the rest from the factory's second and third records, when it has them
    std::string subCategories;  // "Fx|EQ"
    std::string vendor, version, sdkVersion;
};

// "ABCDEF01..." (32 hex digits) for a class id.
std::string toHex(const Uid& id);

// A loaded bundle: its library entered, its factory and class list read.
// Instances keep their module alive.
class Module : public std::enable_shared_from_this<Module> {
public:
    // path: the bundle folder (Name.vst3) or the library inside it. Null with
    // error set when it cannot be loaded or is not a VST 3 module.
    static std::shared_ptr<Module> load(const std::string& path, std::string& error);
    // The library a bundle folder holds for this platform; path itself for a file.
    static std::string libraryPath(const std::string& path);
    // True for a folder ending ".vst3", or a library inside such a folder.
    static bool looksLikeBundle(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& path() const { return file; }
    IPluginFactory* factory() const { return factory1.get(); }
    const PFactoryInfo& factoryInfo() const { return info; }
    const std::vector<ClassInfo>& classes() const { return list; }
    // The audio effect classes (processors); the first named `name` when given.
    const ClassInfo* findEffect(const std::string& name = "") const;

private:
    Module() = default;
    void* dl = nullptr;
    bool entered = false;
    std::string file;
    Ref<IPluginFactory> factory1;
    PFactoryInfo info{};
    std::vector<ClassInfo> list;
};

// A parameter as its controller describes it.
struct Parameter {
    ParamID id;
    std::string title, shortTitle, units;
    int32 stepCount;
    double defaultValue;
    UnitID unitId;
    int32 flags;
};

// One component with its controller, driven as a host drives it.
class Instance {
public:
    // Creates class `cid` of the module and its controller (the same object,
    // or the controller class it names, connected to it), initialised with
    // the host application; the component's state is handed to the
    // controller. Null with error set on failure.
    static std::unique_ptr<Instance> create(std::shared_ptr<Module> module, const Uid& cid,
                                            std::string& error, Ref<HostApplication> host = {});
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    IComponent* component() const { return comp.get(); }
    IAudioProcessor* processor() const { return proc.get(); }
    IEditController* controller() const { return ctrl.get(); }
    bool controllerIsComponent() const { return sameObject; }
    bool connected() const { return connection; }
    ComponentHandler& handler() const { return *componentHandler.get(); }
    HostApplication& host() const { return *hostApp.get(); }

    std::vector<BusInfo> buses(MediaType type, BusDirection dir) const;
    // Channels of the main audio input and output buses (0 without one).
    int32 inputChannels() const { return inChannels; }
    int32 outputChannels() const { return outChannels; }
    bool canProcess(int precision) const;

    // Activates the main audio buses, sets up processing at `sampleRate` with
    // blocks up to maxBlock frames in 32- or 64-bit samples, and starts it.
    // False (and nothing running) when the plug-in refuses a step.
    bool start(double sampleRate, int32 maxBlock, int precision, int32 processMode = kOffline);
    // Stops processing and deactivates (also done by the destructor).
    void stop();
    bool running() const { return started; }

    // Queues a change of parameter `id` at `sampleOffset` of the next block,
    // and tells the controller the value as a host does. False when the
    // block's change list is full.
    bool setParameter(ParamID id, ParamValue value, int32 sampleOffset = 0);
    // One block through the processor; channel counts as inputChannels() /
    // outputChannels(); inputs and outputs may be the same buffers. Queued
    // changes go with it. Returns the processor's result. Allocates nothing.
    tresult process(float** inputs, float** outputs, int32 frames);
    tresult process(double** inputs, double** outputs, int32 frames);
    // Stereo convenience forms, processed in place.
    tresult processStereo(std::vector<float>& left, std::vector<float>& right);
    tresult processStereo(std::vector<double>& left, std::vector<double>& right);
    // The changes the processor reported in its last block (id, offset, value).
    std::vector<std::tuple<ParamID, int32, ParamValue>> outputChanges() const;

    // Parameters through the controller.
    int32 parameterCount() const;
    std::optional<Parameter> parameter(int32 index) const;
    std::optional<Parameter> parameterById(ParamID id) const;
    double parameterValue(ParamID id) const;
    std::optional<std::string> valueText(ParamID id, ParamValue value) const;
    std::optional<ParamValue> textValue(ParamID id, const std::string& text) const;

    // State: the component's (and the controller's own) bytes.
    std::optional<std::vector<char>> componentState() const;
    std::optional<std::vector<char>> controllerState() const;
    // Gives the component its state and hands it on to the controller, as a
    // host restoring a session does. False when the component refuses it.
    bool setComponentState(const std::vector<char>& bytes);
    bool setControllerState(const std::vector<char>& bytes);

private:
    Instance() = default;
    tresult run(int32 frames, int32 sampleSize, void** in, void** out);
    std::shared_ptr<Module> module;
    Ref<HostApplication> hostApp;
    Ref<ComponentHandler> componentHandler;
    Ref<IComponent> comp;
    Ref<IAudioProcessor> proc;
    Ref<IEditController> ctrl;
    Ref<IConnectionPoint> compPoint, ctrlPoint;
    bool sameObject = false, connection = false, compInitialised = false, ctrlInitialised = false;
    bool active = false, started = false;
    int32 inChannels = 0, outChannels = 0, inBuses = 0, outBuses = 0, mainIn = -1, mainOut = -1;
    int32 sampleSize = kSample32, mode = kOffline, maxFrames = 0;
    double rate = 44100;
    Ref<ParameterChanges> changesIn, changesOut;
    std::vector<AudioBusBuffers> inBusBuffers, outBusBuffers;
    std::vector<void*> silence;  // channel pointers for the buses beyond the main ones
    std::vector<std::vector<double>> spare;
    ProcessContext context{};
};

}  // namespace hosting::vst3
