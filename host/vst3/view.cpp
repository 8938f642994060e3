#include "host/vst3/view.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gui/display_scale.h"
#include "host/audioeffect.h"
#include "host/guieditor/aeffguieditor.h"

using namespace vst3;

namespace vst3adapter {

namespace {

bool isX11(FIDString type) { return type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0; }

// The toolkit frame of an open editor built on the editor base, or null.
CFrame* frameOf(AEffEditor* editor) {
    auto* gui = dynamic_cast<AEffGUIEditor*>(editor);
    return gui ? gui->getFrame() : nullptr;
}

AEffGUIEditor* guiOf(AEffEditor* editor) { return dynamic_cast<AEffGUIEditor*>(editor); }

// A key as the editor takes it: the interface's virtual key codes and
// modifier bits are those of VstKeyCode; a character only when it is plain
// ASCII and no virtual key is given.
VstKeyCode keyCodeOf(char16 key, int16 keyCode, int16 modifiers) {
    VstKeyCode code{};
    code.virt = keyCode > 0 && keyCode < 256 ? static_cast<unsigned char>(keyCode) : 0;
    code.character = code.virt == 0 && key >= 32 && key < 127 ? static_cast<VstInt32>(key) : 0;
    code.modifier = static_cast<unsigned char>(modifiers & (kShiftKey | kAlternateKey | kCommandKey | kControlKey));
    return code;
}

}  // namespace

bool GestureForwarder::isOpen(ParamID id) const {
    for (int i = 0; i < count; ++i)
        if (open[i] == id) return true;
    return false;
}

void GestureForwarder::begin(IComponentHandler* handler, ParamID id) {
    if (!isOpen(id) && count < kMostOpen) open[count++] = id;
    handler->beginEdit(id);
}

void GestureForwarder::perform(IComponentHandler* handler, ParamID id, ParamValue value) {
    if (isOpen(id)) {
        handler->performEdit(id, value);
        return;
    }
    handler->beginEdit(id);
    handler->performEdit(id, value);
    handler->endEdit(id);
}

void GestureForwarder::end(IComponentHandler* handler, ParamID id) {
    for (int i = 0; i < count; ++i)
        if (open[i] == id) {
            open[i] = open[--count];
            break;
        }
    handler->endEdit(id);
}

void ViewSlot::effectGone() {
    EditorView* view = current;
    if (!view) return;
    // The run loop's references may be the last (a host that released the
    // view without removing it): this one keeps it through the close.
    view->addRef();
    view->close();
    view->effect = nullptr;
    view->release();
}

EditorView* EditorView::create(AudioEffect* effect, FUnknown* owner, ViewSlot& slot) {
    if (!effect || !effect->getEditor() || slot.current) return nullptr;
    return new (std::nothrow) EditorView(effect, owner, slot);
}

EditorView::EditorView(AudioEffect* effect, FUnknown* owner, ViewSlot& slot)
    : effect(effect), owner(owner), slot(slot) {
    if (owner) owner->addRef();
    slot.current = this;
}

EditorView::~EditorView() {
    close();
    slot.current = nullptr;
    if (owner) owner->release();
}

AEffEditor* EditorView::editor() const { return effect ? effect->getEditor() : nullptr; }

tresult EditorView::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    FUnknown* as = nullptr;
    if (FUnknown::iid.matches(iid) || IPlugView::iid.matches(iid)) as = static_cast<IPlugView*>(this);
    else if (IParameterFinder::iid.matches(iid)) as = static_cast<IParameterFinder*>(this);
    else if (IEventHandler::iid.matches(iid)) as = static_cast<IEventHandler*>(this);
    else if (ITimerHandler::iid.matches(iid)) as = static_cast<ITimerHandler*>(this);
    else if (IPlugViewContentScaleSupport::iid.matches(iid)) as = static_cast<IPlugViewContentScaleSupport*>(this);
    *obj = as;
    if (!as) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 EditorView::addRef() { return ++count; }

uint32 EditorView::release() {
    const uint32 left = --count;
    if (left == 0) delete this;
    return left;
}

tresult EditorView::isPlatformTypeSupported(FIDString type) { return isX11(type) ? kResultTrue : kResultFalse; }

tresult EditorView::attached(void* parent, FIDString type) {
    if (!isX11(type) || open) return kResultFalse;
    AEffEditor* e = editor();
    if (!parent || !e) return kInvalidArgument;
    chooseScale();
    if (!e->open(parent)) return kResultFalse;
    open = true;
    // An editor of the toolkit that could not make its window in the parent
    // (a bad id) would only draw offscreen: not shown is not attached.
    if (auto* gui = dynamic_cast<AEffGUIEditor*>(e); gui && (!gui->getFrame() || !gui->getFrame()->hasWindow())) {
        close();
        return kResultFalse;
    }
    connectRunLoop();
    return kResultOk;
}

tresult EditorView::removed() {
    if (!open) return kResultFalse;
    close();
    return kResultOk;
}

void EditorView::close() {
    disconnectRunLoop();
    if (open) {
        if (AEffEditor* e = editor()) {
            // A drag still held ends as a release would end it, so the host
            // sees the gesture's end.
            if (CFrame* f = frameOf(e); f && f->isTracking()) f->onMouseUp(CPoint(0, 0), 0);
            e->close();
        }
        open = false;
    }
}

// The run loop is the frame's (IRunLoop asked of it): the editor's X
// connection when it has one, and the idle timer. A frame set after attached
// connects then.
void EditorView::connectRunLoop() {
    if (!open || runLoop || !frame) return;
    void* loop = nullptr;
    if (frame->queryInterface(IRunLoop::iid.data(), &loop) != kResultOk || !loop) return;
    runLoop = static_cast<IRunLoop*>(loop);
    if (CFrame* f = frameOf(editor())) {
        const int fd = f->getWindowConnection();
        if (fd >= 0 && runLoop->registerEventHandler(static_cast<IEventHandler*>(this), fd) == kResultOk) watched = fd;
    }
    timerRegistered = runLoop->registerTimer(static_cast<ITimerHandler*>(this), kIdleMilliseconds) == kResultOk;
}

// The loop gives back its references to the view as it unregisters it; the
// host's own keeps the view alive meanwhile (it is calling removed, setFrame
// or terminate).
void EditorView::disconnectRunLoop() {
    IRunLoop* loop = runLoop;
    if (!loop) return;
    runLoop = nullptr;
    if (watched >= 0) loop->unregisterEventHandler(static_cast<IEventHandler*>(this));
    if (timerRegistered) loop->unregisterTimer(static_cast<ITimerHandler*>(this));
    watched = -1;
    timerRegistered = false;
    loop->release();
}

tresult EditorView::onWheel(float distance) {
    AEffEditor* e = editor();
    return open && e && e->onWheel(distance) ? kResultTrue : kResultFalse;
}

tresult EditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
    AEffEditor* e = editor();
    if (!open || !e) return kResultFalse;
    VstKeyCode code = keyCodeOf(key, keyCode, modifiers);
    return e->onKeyDown(code) ? kResultTrue : kResultFalse;
}

tresult EditorView::onKeyUp(char16 key, int16 keyCode, int16 modifiers) {
    AEffEditor* e = editor();
    if (!open || !e) return kResultFalse;
    VstKeyCode code = keyCodeOf(key, keyCode, modifiers);
    return e->onKeyUp(code) ? kResultTrue : kResultFalse;
}

// The display's scale is that of the display DISPLAY names: the one the
// editor's window opens on, and the host's window is on.
void EditorView::chooseScale() {
    if (scaleChosen) return;
    AEffGUIEditor* gui = guiOf(editor());
    if (!gui) return;
    gui->setContentScale(gui::displayScale(nullptr));
    scaleChosen = true;
}

tresult EditorView::setContentScaleFactor(ScaleFactor factor) {
    AEffGUIEditor* gui = guiOf(editor());
    if (!gui || !std::isfinite(factor) || factor <= 0.0f) return kResultFalse;
    // Attached, the host's window is to follow the panel's new size. (The
    // panel has it already: a host that refuses leaves it clipped or padded.)
    const bool attachedToFrame = open && frame;
    ViewRect before{};
    if (attachedToFrame) getSize(&before);
    gui->setContentScale(factor);
    scaleChosen = true;
    ViewRect after{};
    if (attachedToFrame && getSize(&after) == kResultTrue &&
        (after.getWidth() != before.getWidth() || after.getHeight() != before.getHeight()))
        frame->resizeView(static_cast<IPlugView*>(this), &after);
    return kResultTrue;
}

tresult EditorView::getSize(ViewRect* size) {
    if (!size) return kInvalidArgument;
    chooseScale();
    AEffEditor* e = editor();
    ERect* rect = nullptr;
    if (!e || !e->getRect(&rect) || !rect) return kResultFalse;
    size->left = 0;
    size->top = 0;
    size->right = rect->right - rect->left;
    size->bottom = rect->bottom - rect->top;
    return kResultTrue;
}

tresult EditorView::onSize(ViewRect* newSize) {
    if (!newSize) return kInvalidArgument;
    ViewRect own{};
    if (getSize(&own) != kResultTrue) return kResultFalse;
    return newSize->getWidth() == own.getWidth() && newSize->getHeight() == own.getHeight() ? kResultOk
                                                                                             : kResultFalse;
}

tresult EditorView::onFocus(TBool) { return kResultOk; }

tresult EditorView::setFrame(IPlugFrame* newFrame) {
    if (newFrame == frame) return kResultOk;
    disconnectRunLoop();
    frame = newFrame;
    connectRunLoop();
    return kResultOk;
}

tresult EditorView::canResize() { return kResultFalse; }

tresult EditorView::checkSizeConstraint(ViewRect* rect) {
    if (!rect) return kInvalidArgument;
    ViewRect own{};
    if (getSize(&own) != kResultTrue) return kResultFalse;
    rect->right = rect->left + own.getWidth();
    rect->bottom = rect->top + own.getHeight();
    return kResultTrue;
}

tresult EditorView::findParameter(int32 xPos, int32 yPos, ParamID& resultTag) {
    CFrame* f = open ? frameOf(editor()) : nullptr;
    if (!f || !effect) return kResultFalse;
    auto* control = dynamic_cast<CControl*>(f->viewAt(f->toPanel(CPoint(xPos, yPos))));
    if (!control || control->getTag() < 0 || control->getTag() >= effect->getAeffect()->numParams) return kResultFalse;
    resultTag = static_cast<ParamID>(control->getTag());
    return kResultTrue;
}

void EditorView::onFDIsSet(FileDescriptor) { onTimer(); }

void EditorView::onTimer() {
    if (!open) return;
    if (AEffEditor* e = editor()) e->idle();
}

}  // namespace vst3adapter
