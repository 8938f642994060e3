/*
 * Implements a VST 3 host: reference-counted host objects (memory stream, attribute list, message,
 * host application, component handler, parameter change lists, and a plug frame with a run loop),
 * a Module that loads a library and reads its factory's classes, and an Instance that creates and
 * wires a component and its controller. Instance::create makes the component, finds or creates its
 * controller, connects the two and passes the component's state over. start() sets up processing
 * and builds bus buffers, and run() passes the caller's main channels and pending parameter
 * changes in for one block. The destructor unwinds these steps in reverse.
 */
#include "vst3_host.h"

#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>

#include "host/vst3/text.h"

namespace hosting::vst3 {
namespace {

// Hands out `self` as the interface asked for, adding a reference.
template <class Self>
tresult handOut(Self* self, FUnknown* as, void** obj) {
    *obj = as;
    // *obj is set first; the added reference then belongs to the caller.
    self->addRef();
    return kResultOk;
}

// Clears the out pointer, so a caller never keeps a stale interface after kNoInterface.
tresult refuse(void** obj) {
    if (obj) *obj = nullptr;
    return kNoInterface;
}

// steady_clock, so the timers and deadlines built on it don't move when the wall clock is changed.
double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Trailing slashes are dropped, but a lone "/" is kept: "a.vst3//" becomes "a.vst3".
std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// strnlen stops at the field size, so a fixed char field with no terminator still yields at most
// size characters.
std::string fixed(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

std::string toHex(const Uid& id) {
    // Each byte becomes two upper-case hex digits, high nibble first: byte 0x3A gives "3A".
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char c : id.bytes) {
        out += digits[(static_cast<unsigned char>(c) >> 4) & 15];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// ---------------------------------------------------------------------------
// MemoryStream

Ref<MemoryStream> MemoryStream::create(std::vector<char> bytes) {
    return Ref<MemoryStream>::adopt(new MemoryStream(std::move(bytes)));
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IBStream::iid.matches(iid))
        return handOut(this, static_cast<IBStream*>(this), obj);
    if (ISizeableStream::iid.matches(iid)) return handOut(this, static_cast<ISizeableStream*>(this), obj);
    return refuse(obj);
}

uint32 MemoryStream::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

tresult MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
    if (numBytesRead) *numBytesRead = 0;
    // Negative counts, or a null buffer with bytes wanted, are refused. A position past the end,
    // which seek allows, gives 0 available rather than a negative count.
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    int64 available = std::max<int64>(0, static_cast<int64>(data.size()) - position);
    int32 n = static_cast<int32>(std::min<int64>(numBytes, available));
    if (n > 0) std::memcpy(buffer, data.data() + position, n);
    position += n;
    if (numBytesRead) *numBytesRead = n;
    // A short read at the end is still a success: the count tells, as
    // plug-ins reading in chunks until the end expect.
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
    if (numBytesWritten) *numBytesWritten = 0;
    if (numBytes < 0 || (!buffer && numBytes > 0)) return kInvalidArgument;
    // Writing past the end grows the buffer. Any gap left by an earlier seek past the end is
    // filled by resize with zero bytes.
    size_t end = static_cast<size_t>(position) + static_cast<size_t>(numBytes);
    if (end > data.size()) data.resize(end);
    if (numBytes > 0) std::memcpy(data.data() + position, buffer, numBytes);
    position += numBytes;
    if (numBytesWritten) *numBytesWritten = numBytes;
    return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
    // An unknown mode gives base -1 and is refused. Seeking past the end is allowed, but a target
    // before 0 is refused: with 10 bytes, seek(-3, kIBSeekEnd) lands at 7.
    int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : mode == kIBSeekEnd ? int64(data.size()) : -1;
    if (base < 0 || base + pos < 0) return kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
    if (!pos) return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

tresult MemoryStream::getStreamSize(int64& size) {
    size = static_cast<int64>(data.size());
    return kResultOk;
}

tresult MemoryStream::setStreamSize(int64 size) {
    // Sizes above 2^31 bytes are refused. Shrinking below the position leaves the position as it
    // is, so a later read returns 0 bytes.
    if (size < 0 || size > (int64(1) << 31)) return kInvalidArgument;
    data.resize(static_cast<size_t>(size));
    return kResultOk;
}

// ---------------------------------------------------------------------------
// AttributeList, Message

Ref<AttributeList> AttributeList::create() { return Ref<AttributeList>::adopt(new AttributeList()); }

tresult AttributeList::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IAttributeList::iid.matches(iid)) return handOut(this, this, obj);
    return refuse(obj);
}

uint32 AttributeList::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

const AttributeList::Value* AttributeList::find(AttrID id, Value::Kind kind) const {
    // A null id never matches. A value of another kind counts as absent, so getInt on a float
    // attribute gives kResultFalse.
    if (!id) return nullptr;
    auto it = values.find(id);
    return it != values.end() && it->second.kind == kind ? &it->second : nullptr;
}

tresult AttributeList::setInt(AttrID id, int64 value) {
    if (!id) return kInvalidArgument;
    Value v;
    v.kind = Value::integer;
    v.i = value;
    // Setting an id again replaces both its value and its kind.
    values[id] = v;
    return kResultOk;
}

tresult AttributeList::getInt(AttrID id, int64& value) {
    const Value* v = find(id, Value::integer);
    if (!v) return kResultFalse;
    value = v->i;
    return kResultOk;
}

tresult AttributeList::setFloat(AttrID id, double value) {
    if (!id) return kInvalidArgument;
    Value v;
    v.kind = Value::floating;
    v.f = value;
    values[id] = v;
    return kResultOk;
}

tresult AttributeList::getFloat(AttrID id, double& value) {
    const Value* v = find(id, Value::floating);
    if (!v) return kResultFalse;
    value = v->f;
    return kResultOk;
}

tresult AttributeList::setString(AttrID id, const TChar* string) {
    if (!id || !string) return kInvalidArgument;
    Value v;
    v.kind = Value::text;
    v.s = string;
    values[id] = v;
    return kResultOk;
}

tresult AttributeList::getString(AttrID id, TChar* string, uint32 sizeInBytes) {
    const Value* v = find(id, Value::text);
    if (!v) return kResultFalse;
    // room counts TChars, one of them for the terminator, and a longer string is cut. With
    // sizeInBytes 8 and two-byte TChars, room is 4, so at most 3 characters are copied before the
    // 0.
    size_t room = sizeInBytes / sizeof(TChar);
    if (!string || room == 0) return kInvalidArgument;
    size_t n = std::min(room - 1, v->s.size());
    std::memcpy(string, v->s.data(), n * sizeof(TChar));
    string[n] = 0;
    return kResultOk;
}

tresult AttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
    if (!id || (!data && sizeInBytes)) return kInvalidArgument;
    Value v;
    v.kind = Value::binary;
    // The bytes are copied into the list, so the caller's buffer may go after the call. getBinary
    // returns a pointer into this copy.
    v.b.assign(static_cast<const char*>(data), static_cast<const char*>(data) + sizeInBytes);
    values[id] = v;
    return kResultOk;
}

tresult AttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
    const Value* v = find(id, Value::binary);
    if (!v) return kResultFalse;
    data = v->b.data();
    sizeInBytes = static_cast<uint32>(v->b.size());
    return kResultOk;
}

Ref<Message> Message::create() { return Ref<Message>::adopt(new Message()); }

tresult Message::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IMessage::iid.matches(iid)) return handOut(this, this, obj);
    return refuse(obj);
}

uint32 Message::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------------------
// HostApplication

Ref<HostApplication> HostApplication::create(std::string name) {
    return Ref<HostApplication>::adopt(new HostApplication(std::move(name)));
}

tresult HostApplication::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IHostApplication::iid.matches(iid))
        return handOut(this, static_cast<IHostApplication*>(this), obj);
    if (IPlugInterfaceSupport::iid.matches(iid)) return handOut(this, static_cast<IPlugInterfaceSupport*>(this), obj);
    // Any interface the plug-in asks of the host that isn't offered is recorded once, in order of
    // first request, for unknownQueries(). The mutex guards this list against concurrent callers.
    if (iid) {
        Uid asked;
        std::memcpy(asked.bytes, iid, 16);
        std::lock_guard<std::mutex> lock(mutex);
        if (std::find(unknown.begin(), unknown.end(), asked) == unknown.end()) unknown.push_back(asked);
    }
    return refuse(obj);
}

uint32 HostApplication::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

tresult HostApplication::getName(String128 out) {
    if (!out) return kInvalidArgument;
    copyUtf16(out, 128, name);
    return kResultOk;
}

tresult HostApplication::createInstance(TUID cid, TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    // The new object's one reference goes to the caller.
    if (IMessage::iid.matches(cid) && IMessage::iid.matches(iid)) {
        Ref<Message> message = Message::create();
        // This extra reference is the caller's; the local Ref drops its own when it leaves scope.
        message->addRef();
        *obj = static_cast<IMessage*>(message.get());
        return kResultOk;
    }
    if (IAttributeList::iid.matches(cid) && IAttributeList::iid.matches(iid)) {
        Ref<AttributeList> list = AttributeList::create();
        list->addRef();
        *obj = static_cast<IAttributeList*>(list.get());
        return kResultOk;
    }
    return kResultFalse;
}

tresult HostApplication::isPlugInterfaceSupported(const TUID iid) {
    static const Uid* supported[] = {&IComponent::iid,         &IAudioProcessor::iid,   &IEditController::iid,
                                     &IConnectionPoint::iid,   &IUnitInfo::iid,         &IEditController2::iid,
                                     &IPlugView::iid,          &IPluginFactory3::iid,   &IComponentHandler::iid,
                                     &IComponentHandler2::iid, &IProcessContextRequirements::iid};
    // Only the listed plug-in interfaces are reported as supported; anything else gives
    // kResultFalse.
    for (const Uid* u : supported)
        if (u->matches(iid)) return kResultTrue;
    return kResultFalse;
}

std::vector<Uid> HostApplication::unknownQueries() const {
    std::lock_guard<std::mutex> lock(mutex);
    return unknown;
}

// ---------------------------------------------------------------------------
// ComponentHandler

Ref<ComponentHandler> ComponentHandler::create() { return Ref<ComponentHandler>::adopt(new ComponentHandler()); }

tresult ComponentHandler::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IComponentHandler::iid.matches(iid))
        return handOut(this, static_cast<IComponentHandler*>(this), obj);
    if (IComponentHandler2::iid.matches(iid)) return handOut(this, static_cast<IComponentHandler2*>(this), obj);
    return refuse(obj);
}

uint32 ComponentHandler::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

tresult ComponentHandler::note(const HandlerCall& call) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(call);
    return kResultOk;
}

std::vector<HandlerCall> ComponentHandler::calls() const {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

void ComponentHandler::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    log.clear();
}

// ---------------------------------------------------------------------------
// ParameterChanges

ParameterChanges::ParameterChanges() : queues(new Queue[kMaxParameters]) {
    // All kMaxParameters queues are allocated once and reused. used counts the queues holding
    // changes, and each queue keeps a pointer back to this list.
    for (int32 i = 0; i < kMaxParameters; ++i) queues[i].owner = this;
}

Ref<ParameterChanges> ParameterChanges::create() { return Ref<ParameterChanges>::adopt(new ParameterChanges()); }

tresult ParameterChanges::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IParameterChanges::iid.matches(iid)) return handOut(this, this, obj);
    return refuse(obj);
}

uint32 ParameterChanges::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
    return index >= 0 && index < used ? &queues[index] : nullptr;
}

// A parameter already listed gets its existing queue. A new one takes the next free slot with its
// points reset, and gets null once all kMaxParameters slots are used.
IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (int32 i = 0; i < used; ++i)
        if (queues[i].id == id) {
            index = i;
            return &queues[i];
        }
    if (used >= kMaxParameters) return nullptr;
    Queue& q = queues[used];
    q.id = id;
    q.points = 0;
    index = used++;
    return &q;
}

bool ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value) {
    int32 index = 0, point = 0;
    IParamValueQueue* q = addParameterData(id, index);
    // Gives false when the list of parameters or that parameter's queue is full.
    return q && q->addPoint(sampleOffset, value, point) == kResultOk;
}

tresult ParameterChanges::Queue::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IParamValueQueue::iid.matches(iid)) return handOut(this, this, obj);
    return refuse(obj);
}

tresult ParameterChanges::Queue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= points) return kInvalidArgument;
    sampleOffset = offsets[index];
    value = values[index];
    return kResultOk;
}

// Points stay in order of their offsets; a point at an offset already
// present replaces it.
tresult ParameterChanges::Queue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    int32 at = 0;
    while (at < points && offsets[at] < sampleOffset) ++at;
    if (at < points && offsets[at] == sampleOffset) {
        values[at] = value;
        index = at;
        return kResultOk;
    }
    // A full queue refuses only new offsets; replacing a value at an existing offset still works.
    if (points >= kMaxPoints) return kOutOfMemory;
    for (int32 i = points; i > at; --i) {
        offsets[i] = offsets[i - 1];
        values[i] = values[i - 1];
    }
    offsets[at] = sampleOffset;
    values[at] = value;
    ++points;
    index = at;
    return kResultOk;
}

// ---------------------------------------------------------------------------
// PlugFrame and its run loop

Ref<PlugFrame> PlugFrame::create() { return Ref<PlugFrame>::adopt(new PlugFrame()); }

PlugFrame::~PlugFrame() = default;

tresult PlugFrame::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknown::iid.matches(iid) || IPlugFrame::iid.matches(iid))
        return handOut(this, static_cast<IPlugFrame*>(this), obj);
    if (IRunLoop::iid.matches(iid)) return handOut(this, static_cast<IRunLoop*>(this), obj);
    return refuse(obj);
}

uint32 PlugFrame::release() {
    uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) {
    if (!view || !newSize) return kInvalidArgument;
    // The requested size is recorded, then passed to the view's onSize, whose answer is returned.
    resized = *newSize;
    return view->onSize(newSize);
}

tresult PlugFrame::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    // The stored Ref adopts this added reference, so the frame keeps the handler alive until it is
    // unregistered.
    handler->addRef();
    handlers.emplace_back(Ref<IEventHandler>::adopt(handler), fd);
    return kResultOk;
}

tresult PlugFrame::unregisterEventHandler(IEventHandler* handler) {
    // Every registration of that handler is removed. If there was none, the result is
    // kInvalidArgument.
    auto it = std::remove_if(handlers.begin(), handlers.end(), [&](auto& h) { return h.first.get() == handler; });
    if (it == handlers.end()) return kInvalidArgument;
    handlers.erase(it, handlers.end());
    return kResultOk;
}

tresult PlugFrame::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    handler->addRef();
    // The first firing comes one interval after registration.
    timers.push_back(Timer{Ref<ITimerHandler>::adopt(handler), milliseconds, nowMs() + double(milliseconds)});
    return kResultOk;
}

tresult PlugFrame::unregisterTimer(ITimerHandler* handler) {
    auto it = std::remove_if(timers.begin(), timers.end(), [&](auto& t) { return t.handler.get() == handler; });
    if (it == timers.end()) return kInvalidArgument;
    timers.erase(it, timers.end());
    return kResultOk;
}

// Handlers may unregister themselves (or others) while called: each pass
// works on copies of the references.
void PlugFrame::runFor(int ms) {
    const double end = nowMs() + ms;
    for (;;) {
        double now = nowMs();
        std::vector<Ref<ITimerHandler>> dueTimers;
        double next = end;
        // A due timer is rescheduled from now, not from its old due time, so a late pass brings no
        // burst of catch-up calls. next ends as the soonest due time, bounded by end.
        for (Timer& t : timers) {
            if (t.due <= now) {
                dueTimers.push_back(t.handler);
                t.due = now + double(t.interval);
            }
            next = std::min(next, t.due);
        }
        // Timers are called through the copied references, so a timer that unregisters itself
        // stays alive through its own call.
        for (auto& t : dueTimers) t->onTimer();
        std::vector<pollfd> fds;
        std::vector<Ref<IEventHandler>> owners;
        for (auto& [handler, fd] : handlers) {
            fds.push_back(pollfd{fd, POLLIN, 0});
            owners.push_back(handler);
        }
        now = nowMs();
        if (now >= end) return;
        // The wait lasts until the next timer or the end, and is at least 1 ms so the loop doesn't
        // spin. With a timer due in 0.4 ms, wait truncates to 0 and 1 ms is used.
        int wait = std::max(0, static_cast<int>(std::min(next, end) - now));
        if (fds.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(wait, 1)));
            continue;
        }
        // Each descriptor that is readable, hung up or in error gets onFDIsSet with its own fd,
        // through the reference copied before the poll.
        if (poll(fds.data(), fds.size(), std::max(wait, 1)) > 0)
            for (size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) owners[i]->onFDIsSet(fds[i].fd);
    }
}

// ---------------------------------------------------------------------------
// AttachedView

std::unique_ptr<AttachedView> AttachedView::open(IEditController* controller, void* parent, std::string& error,
                                                 std::optional<float> contentScale) {
    // Each step must succeed in this order: create the view, give it the frame, check X11
    // embedding, apply any requested scale, read the size, then attach. A failure sets error and
    // returns null, and the destructor undoes what was done; attached is still false then, so
    // removed is not called.
    if (!controller) {
        error = "no controller";
        return nullptr;
    }
    std::unique_ptr<AttachedView> v(new AttachedView);
    v->plugView = Ref<IPlugView>::adopt(controller->createView(kEditorViewType));
    if (!v->plugView) {
        error = "the controller has no editor view";
        return nullptr;
    }
    v->plugFrame = PlugFrame::create();
    if (v->plugView->setFrame(v->plugFrame.get()) != kResultOk) {
        error = "the view refused its frame";
        return nullptr;
    }
    if (v->plugView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
        error = "the view does not support X11EmbedWindowID";
        return nullptr;
    }
    // Only kResultTrue counts, so a view without content scale support (kNoInterface) fails here
    // too.
    if (contentScale && v->setContentScale(*contentScale) != kResultTrue) {
        error = "the view does not take the content scale " + std::to_string(*contentScale);
        return nullptr;
    }
    if (v->plugView->getSize(&v->rect) != kResultOk) {
        error = "the view tells no size";
        return nullptr;
    }
    if (v->plugView->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk) {
        error = "the view refused to attach";
        return nullptr;
    }
    v->attached = true;
    return v;
}

tresult AttachedView::setContentScale(float factor) {
    auto scaling = Ref<IPlugViewContentScaleSupport>::query(plugView.get());
    if (!scaling) return kNoInterface;
    return scaling->setContentScaleFactor(factor);
}

AttachedView::~AttachedView() {
    if (!plugView) return;
    // removed is called before the frame is taken away, and the view's reference is dropped last.
    if (attached) plugView->removed();
    plugView->setFrame(nullptr);
    plugView.reset();
}

// ---------------------------------------------------------------------------
// Module

bool Module::looksLikeBundle(const std::string& path) {
    std::string p = withoutSlash(path);
    // "x.vst3", "x.vst3/" and any path inside a bundle's Contents folder count as bundles.
    if (endsWith(p, ".vst3")) return true;
    return p.find(".vst3/Contents/") != std::string::npos;
}

std::string Module::libraryPath(const std::string& path) {
    std::string p = withoutSlash(path);
    if (!isDirectory(p)) return p;
    // Inside a bundle the library is sought under Contents/x86_64-linux and named after the
    // bundle. "/p/Echo.vst3" gives "/p/Echo.vst3/Contents/x86_64-linux/Echo.so".
    std::string folder = p + "/Contents/x86_64-linux";
    std::string base = p.substr(p.find_last_of('/') + 1);
    std::string stem = endsWith(base, ".vst3") ? base.substr(0, base.size() - 5) : base;
    std::string named = folder + "/" + stem + ".so";
    struct stat st {};
    if (stat(named.c_str(), &st) == 0) return named;
    // A bundle renamed after it was built: the one library in its folder.
    std::string only;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (endsWith(e->d_name, ".so")) only = only.empty() ? folder + "/" + e->d_name : "\n";
        closedir(d);
    }
    // With no .so or several, the expected name is returned, and dlopen then reports the failure.
    return only == "\n" || only.empty() ? named : only;
}

std::shared_ptr<Module> Module::load(const std::string& path, std::string& error) {
    std::string library = libraryPath(path);
    // A bare file name gets "./", so dlopen opens that file rather than searching the library path
    // for it.
    if (library.find('/') == std::string::npos) library = "./" + library;
    // On any early return m is destroyed. Its destructor closes the library and calls ModuleExit
    // only when entered is set.
    std::shared_ptr<Module> m(new Module());
    m->file = library;
    m->dl = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m->dl) {
        const char* why = dlerror();
        error = why ? why : "cannot load " + library;
        return nullptr;
    }
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(m->dl, "GetPluginFactory"));
    if (!getFactory) {
        error = library + " is not a VST 3 module: it exports no GetPluginFactory";
        return nullptr;
    }
    // ModuleEntry is required on Linux; a module without it is loaded
    // anyway, as hosts do, and then left without the matching ModuleExit.
    if (auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(m->dl, "ModuleEntry"))) {
        if (!entry(m->dl)) {
            error = library + ": its ModuleEntry refused to start";
            return nullptr;
        }
        m->entered = true;
    }
    IPluginFactory* f = getFactory();
    if (!f) {
        error = library + ": its GetPluginFactory returned no factory";
        return nullptr;
    }
    // The Ref adopts the factory pointer without adding a reference.
    m->factory1 = Ref<IPluginFactory>::adopt(f);
    // Factory info that cannot be read is zeroed rather than left partly filled.
    if (f->getFactoryInfo(&m->info) != kResultOk) std::memset(&m->info, 0, sizeof(m->info));
    auto f2 = Ref<IPluginFactory2>::query(f);
    auto f3 = Ref<IPluginFactory3>::query(f);
    int32 n = f->countClasses();
    // Class info is read as Unicode through factory 3 first, then through version 2, then in the
    // basic form. A class no form can read is skipped, and at most 4096 classes are read.
    for (int32 i = 0; i < n && i < 4096; ++i) {
        ClassInfo c;
        PClassInfo2 i2{};
        PClassInfoW iw{};
        if (f3 && f3->getClassInfoUnicode(i, &iw) == kResultOk) {
            std::memcpy(c.cid.bytes, iw.cid, 16);
            c.cardinality = iw.cardinality;
            c.category = fixed(iw.category, sizeof iw.category);
            c.name = toUtf8(iw.name, 64);
            c.classFlags = iw.classFlags;
            c.subCategories = fixed(iw.subCategories, sizeof iw.subCategories);
            c.vendor = toUtf8(iw.vendor, 64);
            c.version = toUtf8(iw.version, 64);
            c.sdkVersion = toUtf8(iw.sdkVersion, 64);
        } else if (f2 && f2->getClassInfo2(i, &i2) == kResultOk) {
            std::memcpy(c.cid.bytes, i2.cid, 16);
            c.cardinality = i2.cardinality;
            c.category = fixed(i2.category, sizeof i2.category);
            c.name = fixed(i2.name, sizeof i2.name);
            c.classFlags = i2.classFlags;
            c.subCategories = fixed(i2.subCategories, sizeof i2.subCategories);
            c.vendor = fixed(i2.vendor, sizeof i2.vendor);
            c.version = fixed(i2.version, sizeof i2.version);
            c.sdkVersion = fixed(i2.sdkVersion, sizeof i2.sdkVersion);
        } else {
            PClassInfo i1{};
            if (f->getClassInfo(i, &i1) != kResultOk) continue;
            std::memcpy(c.cid.bytes, i1.cid, 16);
            c.cardinality = i1.cardinality;
            c.category = fixed(i1.category, sizeof i1.category);
            c.name = fixed(i1.name, sizeof i1.name);
        }
        m->list.push_back(std::move(c));
    }
    return m;
}

Module::~Module() {
    // The factory is released before ModuleExit, and ModuleExit runs before dlclose.
    factory1.reset();
    if (entered)
        if (auto exit = reinterpret_cast<ModuleExitProc>(dlsym(dl, "ModuleExit"))) exit();
    if (dl) dlclose(dl);
}

const ClassInfo* Module::findEffect(const std::string& name) const {
    // Gives the first audio effect class with that name, or the first audio effect of any name
    // when name is empty.
    for (const ClassInfo& c : list)
        if (c.category == kVstAudioEffectClass && (name.empty() || c.name == name)) return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Instance

std::unique_ptr<Instance> Instance::create(std::shared_ptr<Module> module, const Uid& cid, std::string& error,
                                           Ref<HostApplication> host) {
    std::unique_ptr<Instance> in(new Instance());
    in->module = module;
    // When no host application is passed, each instance gets its own. Passing one lets several
    // instances share it and its record of unknown queries.
    in->hostApp = host ? host : HostApplication::create();
    in->componentHandler = ComponentHandler::create();
    in->changesIn = ParameterChanges::create();
    in->changesOut = ParameterChanges::create();
    FUnknown* context = static_cast<IHostApplication*>(in->hostApp.get());

    void* obj = nullptr;
    if (module->factory()->createInstance(cid.data(), IComponent::iid.data(), &obj) != kResultOk || !obj) {
        error = "the factory created no component of class " + toHex(cid);
        return nullptr;
    }
    in->comp = Ref<IComponent>::adopt(static_cast<IComponent*>(obj));
    if (in->comp->initialize(context) != kResultOk) {
        error = "the component refused to initialise";
        return nullptr;
    }
    in->compInitialised = true;
    in->proc = Ref<IAudioProcessor>::query(in->comp.get());
    if (!in->proc) {
        error = "the component is not an audio processor";
        return nullptr;
    }

    // A component that is also the controller needs no second object, no connection and no second
    // initialize. sameObject records this, and ctrlInitialised stays false, so terminate runs only
    // once, through comp.
    in->ctrl = Ref<IEditController>::query(in->comp.get());
    if (in->ctrl) {
        in->sameObject = true;
    } else {
        TUID controllerId{};
        // Otherwise the controller is created from the class id the component names. If it names
        // none, or the factory cannot create it, the instance has no controller, and the parameter
        // methods then report none.
        if (in->comp->getControllerClassId(controllerId) == kResultOk) {
            obj = nullptr;
            if (module->factory()->createInstance(controllerId, IEditController::iid.data(), &obj) == kResultOk &&
                obj) {
                in->ctrl = Ref<IEditController>::adopt(static_cast<IEditController*>(obj));
                if (in->ctrl->initialize(context) != kResultOk) {
                    // The refused controller is dropped, so the destructor makes no calls on it.
                    in->ctrl.reset();
                    error = "the edit controller refused to initialise";
                    return nullptr;
                }
                in->ctrlInitialised = true;
            }
        }
    }
    if (in->ctrl) {
        if (!in->sameObject) {
            in->compPoint = Ref<IConnectionPoint>::query(in->comp.get());
            in->ctrlPoint = Ref<IConnectionPoint>::query(in->ctrl.get());
            // A connection needs connection points on both sides. They are connected in both
            // directions, and the destructor disconnects them in reverse.
            if (in->compPoint && in->ctrlPoint) {
                in->compPoint->connect(in->ctrlPoint.get());
                in->ctrlPoint->connect(in->compPoint.get());
                in->connection = true;
            }
        }
        in->ctrl->setComponentHandler(in->componentHandler.get());
        // The controller learns the component's (initial) state, as hosts do.
        if (auto state = in->componentState()) {
            auto stream = MemoryStream::create(std::move(*state));
            in->ctrl->setComponentState(stream.get());
        }
    }

    // inChannels and outChannels come from the first main audio bus, or 0 when there is none.
    // inBuses and outBuses count all audio buses.
    for (BusDirection dir : {kInput, kOutput}) {
        auto list = in->buses(kAudio, dir);
        int32 channels = 0;
        for (const BusInfo& b : list)
            if (b.busType == kMain) {
                channels = b.channelCount;
                break;
            }
        (dir == kInput ? in->inChannels : in->outChannels) = channels;
        (dir == kInput ? in->inBuses : in->outBuses) = static_cast<int32>(list.size());
    }
    return in;
}

Instance::~Instance() {
    // Teardown goes in order: processing off and inactive, handler cleared, connection undone,
    // controller terminated, and the component terminated last.
    stop();
    if (ctrl) ctrl->setComponentHandler(nullptr);
    if (connection) {
        ctrlPoint->disconnect(compPoint.get());
        compPoint->disconnect(ctrlPoint.get());
    }
    compPoint.reset();
    ctrlPoint.reset();
    if (ctrl && ctrlInitialised) ctrl->terminate();
    ctrl.reset();
    proc.reset();
    if (comp && compInitialised) comp->terminate();
    comp.reset();
}

std::vector<BusInfo> Instance::buses(MediaType type, BusDirection dir) const {
    std::vector<BusInfo> list;
    int32 n = comp->getBusCount(type, dir);
    // At most 64 buses are listed. A bus whose info can't be read stands in as an aux bus of 0
    // channels, so list indexes still match bus indexes.
    for (int32 i = 0; i < n && i < 64; ++i) {
        BusInfo b{};
        if (comp->getBusInfo(type, dir, i, b) == kResultOk) list.push_back(b);
        else list.push_back(BusInfo{type, dir, 0, {}, kAux, 0});
    }
    return list;
}

bool Instance::canProcess(int precision) const {
    return proc->canProcessSampleSize(precision == 64 ? kSample64 : kSample32) == kResultTrue;
}

bool Instance::start(double sampleRate, int32 maxBlock, int precision, int32 processMode) {
    // Restarting always stops first, and on any refusal start returns false with the instance
    // stopped.
    stop();
    if (maxBlock <= 0 || !(sampleRate > 0)) return false;
    sampleSize = precision == 64 ? kSample64 : kSample32;
    if (!canProcess(precision)) return false;
    rate = sampleRate;
    mode = processMode;
    maxFrames = maxBlock;
    // The main buses active, the others as the plug-in prefers.
    for (BusDirection dir : {kInput, kOutput}) {
        auto list = buses(kAudio, dir);
        for (int32 i = 0; i < static_cast<int32>(list.size()); ++i)
            comp->activateBus(kAudio, dir, i, list[i].busType == kMain || (list[i].flags & BusInfo::kDefaultActive));
    }
    ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    if (proc->setupProcessing(setup) != kResultOk) return false;
    if (comp->setActive(true) != kResultOk) return false;
    active = true;
    // Some plug-ins answer kNotImplemented here and process all the same.
    tresult r = proc->setProcessing(true);
    if (r != kResultOk && r != kNotImplemented) {
        comp->setActive(false);
        active = false;
        return false;
    }
    started = true;

    // Buffers: the host's for the main buses (filled in per block), spare
    // silent ones for every channel of the others.
    auto inList = buses(kAudio, kInput), outList = buses(kAudio, kOutput);
    inBusBuffers.assign(inList.size(), AudioBusBuffers{});
    outBusBuffers.assign(outList.size(), AudioBusBuffers{});
    spare.clear();
    silence.clear();
    size_t spareChannels = 0;
    for (auto* list : {&inList, &outList})
        for (const BusInfo& b : *list) spareChannels += std::max(0, b.channelCount);
    // The reserve keeps silence from reallocating while its own storage is handed out as channel
    // pointer arrays. The spare buffers are doubles of maxBlock frames, so they are large enough
    // for either sample size.
    silence.reserve(spareChannels + 2);
    spare.reserve(spareChannels);
    auto fill = [&](std::vector<BusInfo>& list, std::vector<AudioBusBuffers>& buffers) {
        int32 main = -1;
        for (size_t i = 0; i < list.size(); ++i) {
            buffers[i].numChannels = std::max(0, list[i].channelCount);
            // The first main bus is left empty here and gets the caller's channels in each run.
            // Any later main bus gets spare channels like the others.
            if (list[i].busType == kMain && main < 0) {
                main = static_cast<int32>(i);
                continue;
            }
            // Each spare bus points at the silence entries about to be pushed for its channels. A
            // bus of 0 channels points one past the last entry and reads none.
            buffers[i].channelBuffers64 = reinterpret_cast<double**>(silence.data() + silence.size());
            for (int32 c = 0; c < buffers[i].numChannels; ++c) {
                spare.emplace_back(static_cast<size_t>(maxBlock), 0.0);
                silence.push_back(spare.back().data());
            }
        }
        return main;
    };
    mainIn = fill(inList, inBusBuffers);
    mainOut = fill(outList, outBusBuffers);
    // The context starts at time 0, at 120 BPM in 4/4, and run advances both time counters by each
    // block's frames.
    context = ProcessContext{};
    context.sampleRate = sampleRate;
    context.tempo = 120;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;
    context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid | ProcessContext::kContTimeValid;
    return true;
}

void Instance::stop() {
    if (started) proc->setProcessing(false);
    started = false;
    if (active) comp->setActive(false);
    active = false;
}

bool Instance::setParameter(ParamID id, ParamValue value, int32 sampleOffset) {
    // The value goes to the controller now, and into the next block's input changes at that
    // offset. The result is false when the change list is full.
    if (ctrl) ctrl->setParamNormalized(id, value);
    return changesIn->add(id, sampleOffset, value);
}

tresult Instance::run(int32 frames, int32 size, void** in, void** out) {
    // Refused before start, for a sample size other than the one started with, and for more frames
    // than maxBlock.
    if (!started || size != sampleSize || frames < 0 || frames > maxFrames) return kInvalidArgument;
    // The main buses take the caller's channels; the spare ones are cleared.
    if (mainIn >= 0) inBusBuffers[mainIn].channelBuffers64 = reinterpret_cast<double**>(in);
    if (mainOut >= 0) outBusBuffers[mainOut].channelBuffers64 = reinterpret_cast<double**>(out);
    for (auto& b : inBusBuffers) b.silenceFlags = 0;
    for (auto& b : outBusBuffers) b.silenceFlags = 0;
    // Spare buffers are zeroed for this block's frames only, since the plug-in may have written
    // into them during the last block.
    for (auto& s : spare) std::fill(s.begin(), s.begin() + frames, 0.0);
    changesOut->clear();
    ProcessData data{};
    data.processMode = mode;
    data.symbolicSampleSize = size;
    data.numSamples = frames;
    data.numInputs = static_cast<int32>(inBusBuffers.size());
    data.numOutputs = static_cast<int32>(outBusBuffers.size());
    data.inputs = inBusBuffers.empty() ? nullptr : inBusBuffers.data();
    data.outputs = outBusBuffers.empty() ? nullptr : outBusBuffers.data();
    data.inputParameterChanges = changesIn.get();
    data.outputParameterChanges = changesOut.get();
    data.processContext = &context;
    tresult r = proc->process(data);
    // Input changes are used for one block. Output changes stay until the next run, so
    // outputChanges() can read them.
    changesIn->clear();
    context.projectTimeSamples += frames;
    context.continousTimeSamples += frames;
    // Forget the caller's pointers until the next block.
    if (mainIn >= 0) inBusBuffers[mainIn].channelBuffers64 = nullptr;
    if (mainOut >= 0) outBusBuffers[mainOut].channelBuffers64 = nullptr;
    return r;
}

tresult Instance::process(float** inputs, float** outputs, int32 frames) {
    return run(frames, kSample32, reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs));
}

tresult Instance::process(double** inputs, double** outputs, int32 frames) {
    return run(frames, kSample64, reinterpret_cast<void**>(inputs), reinterpret_cast<void**>(outputs));
}

tresult Instance::processStereo(std::vector<float>& left, std::vector<float>& right) {
    float* channels[2] = {left.data(), right.data()};
    // Processes in place on the same two channels, for the length of the shorter vector.
    return process(channels, channels, static_cast<int32>(std::min(left.size(), right.size())));
}

tresult Instance::processStereo(std::vector<double>& left, std::vector<double>& right) {
    double* channels[2] = {left.data(), right.data()};
    return process(channels, channels, static_cast<int32>(std::min(left.size(), right.size())));
}

std::vector<std::tuple<ParamID, int32, ParamValue>> Instance::outputChanges() const {
    std::vector<std::tuple<ParamID, int32, ParamValue>> list;
    // Flattens the last block's output changes into (id, offset, value) entries, queue by queue,
    // with points in offset order.
    for (int32 i = 0; i < changesOut->getParameterCount(); ++i) {
        IParamValueQueue* q = changesOut->getParameterData(i);
        for (int32 p = 0; q && p < q->getPointCount(); ++p) {
            int32 offset = 0;
            ParamValue value = 0;
            if (q->getPoint(p, offset, value) == kResultOk) list.emplace_back(q->getParameterId(), offset, value);
        }
    }
    return list;
}

int32 Instance::parameterCount() const { return ctrl ? ctrl->getParameterCount() : 0; }

std::optional<Parameter> Instance::parameter(int32 index) const {
    if (!ctrl) return std::nullopt;
    ParameterInfo info{};
    if (ctrl->getParameterInfo(index, info) != kResultOk) return std::nullopt;
    return Parameter{info.id,        toUtf8(info.title, 128),        toUtf8(info.shortTitle, 128),
                     toUtf8(info.units, 128), info.stepCount, info.defaultNormalizedValue, info.unitId, info.flags};
}

std::optional<Parameter> Instance::parameterById(ParamID id) const {
    // A linear search through the parameter infos, calling getParameterInfo once per index until
    // the id matches.
    for (int32 i = 0, n = parameterCount(); i < n; ++i)
        if (auto p = parameter(i); p && p->id == id) return p;
    return std::nullopt;
}

double Instance::parameterValue(ParamID id) const { return ctrl ? ctrl->getParamNormalized(id) : 0.0; }

std::optional<std::string> Instance::valueText(ParamID id, ParamValue value) const {
    if (!ctrl) return std::nullopt;
    String128 text{};
    if (ctrl->getParamStringByValue(id, value, text) != kResultOk) return std::nullopt;
    // Ends the text even if the plug-in filled all 128 characters.
    text[127] = 0;
    return toUtf8(text, 128);
}

std::optional<ParamValue> Instance::textValue(ParamID id, const std::string& text) const {
    if (!ctrl) return std::nullopt;
    String128 wide{};
    copyUtf16(wide, 128, text);
    ParamValue value = 0;
    if (ctrl->getParamValueByString(id, wide, value) != kResultOk) return std::nullopt;
    return value;
}

std::optional<std::vector<char>> Instance::componentState() const {
    auto stream = MemoryStream::create();
    // The component writes its state into a fresh growing stream, whose bytes are returned.
    if (comp->getState(stream.get()) != kResultOk) return std::nullopt;
    return stream->bytes();
}

std::optional<std::vector<char>> Instance::controllerState() const {
    if (!ctrl) return std::nullopt;
    auto stream = MemoryStream::create();
    if (ctrl->getState(stream.get()) != kResultOk) return std::nullopt;
    return stream->bytes();
}

bool Instance::setComponentState(const std::vector<char>& bytes) {
    auto stream = MemoryStream::create(bytes);
    if (comp->setState(stream.get()) != kResultOk) return false;
    if (ctrl) {
        // The controller reads the same bytes from a fresh stream, since the first has been read
        // to wherever the component stopped. The controller's answer is not checked.
        auto again = MemoryStream::create(bytes);
        ctrl->setComponentState(again.get());
    }
    return true;
}

bool Instance::setControllerState(const std::vector<char>& bytes) {
    if (!ctrl) return false;
    auto stream = MemoryStream::create(bytes);
    return ctrl->setState(stream.get()) == kResultOk;
}

}  // namespace hosting::vst3
