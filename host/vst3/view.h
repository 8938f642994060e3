// The plug-in view of the VST 3 builds: the effect's own editor embedded in
// the host's X11 window. The host's run loop serves it: the editor's X
// connection is registered as a descriptor to watch and a timer runs its
// idle, so the view starts no thread. Its size is the panel's at the content
// scale, which the host may give (IPlugViewContentScaleSupport) before or
// while the view is attached; until it does, the scale the X display's Xft.dpi
// asks for. The user cannot resize it.
//
// Every operation runs on the host's user-interface thread, as the interface
// prescribes; the editor's gestures reach the host through the effect's host
// callback (begin, automate, end), which the controller passes on.
#pragma once

#include <atomic>

#include "host/vst3/abi.h"

class AudioEffect;
class AEffEditor;

namespace vst3adapter {

class EditorView;

// The editor's gestures passed on to the host's component handler. A change
// the editor makes outside a gesture on its own parameter (a Reset setting
// the bands it resets, within the Reset's gesture) is bracketed by a begin
// and an end of its own, as hosts expect every performEdit to be. UI thread.
class GestureForwarder {
public:
    void begin(vst3::IComponentHandler* handler, vst3::ParamID id);
    void perform(vst3::IComponentHandler* handler, vst3::ParamID id, vst3::ParamValue value);
    void end(vst3::IComponentHandler* handler, vst3::ParamID id);

private:
    static constexpr int kMostOpen = 8;  // gestures open at once; more are not tracked
    bool isOpen(vst3::ParamID id) const;
    vst3::ParamID open[kMostOpen] = {};
    int count = 0;
};

// The controller's record of its one view, so that the two can outlive each
// other in either order.
class ViewSlot {
public:
    // Null while no view exists.
    EditorView* view() const { return current; }
    // The effect is going away (the controller's terminate): an open editor
    // is closed and the view shows nothing from now on.
    void effectGone();

private:
    friend class EditorView;
    EditorView* current = nullptr;
};

class EditorView final : public vst3::IPlugView,
                         public vst3::IParameterFinder,
                         public vst3::IEventHandler,
                         public vst3::ITimerHandler,
                         public vst3::IPlugViewContentScaleSupport {
public:
    // The idle timer's period in milliseconds (60 a second).
    static constexpr vst3::TimerInterval kIdleMilliseconds = 16;

    // The view of effect's editor, with one reference for the caller; owner
    // (the controller) is kept alive while the view lives and slot records
    // it. Null when the effect has no editor or slot already has a view.
    static EditorView* create(AudioEffect* effect, vst3::FUnknown* owner, ViewSlot& slot);

    // FUnknown (one count for all the interfaces)
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    vst3::uint32 addRef() override;
    vst3::uint32 release() override;

    // IPlugView
    // kResultTrue for "X11EmbedWindowID" only.
    vst3::tresult isPlatformTypeSupported(vst3::FIDString type) override;
    // Opens the editor as a child of parent (an X11 window id) and registers
    // with the run loop of the frame set before (or set later). kResultFalse
    // when already attached, for another window type, or when the editor
    // cannot show in that window.
    vst3::tresult attached(void* parent, vst3::FIDString type) override;
    // Unregisters from the run loop and closes the editor.
    vst3::tresult removed() override;
    vst3::tresult onWheel(float distance) override;
    vst3::tresult onKeyDown(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    vst3::tresult onKeyUp(vst3::char16 key, vst3::int16 keyCode, vst3::int16 modifiers) override;
    // The panel's size in device pixels at the content scale, at (0, 0).
    vst3::tresult getSize(vst3::ViewRect* size) override;
    // kResultOk for the panel's own size (getSize's), kResultFalse for any other.
    vst3::tresult onSize(vst3::ViewRect* newSize) override;
    vst3::tresult onFocus(vst3::TBool state) override;
    vst3::tresult setFrame(vst3::IPlugFrame* frame) override;
    // kResultFalse: the panel has one size.
    vst3::tresult canResize() override;
    // Makes rect the panel's size (keeping its origin); kResultTrue.
    vst3::tresult checkSizeConstraint(vst3::ViewRect* rect) override;

    // IParameterFinder: the parameter of the control at (x, y) in the view's
    // device pixels.
    vst3::tresult findParameter(vst3::int32 xPos, vst3::int32 yPos, vst3::ParamID& resultTag) override;

    // IPlugViewContentScaleSupport: the host's scale for the panel (1 = 100 %;
    // the editor keeps it within [1, 4]). While attached, the panel takes the
    // new size at once and the view asks the frame to resize it
    // (IPlugFrame::resizeView). kResultTrue when taken; kResultFalse for a
    // factor that is not finite or not positive (nothing changes) or when
    // there is no editor.
    vst3::tresult setContentScaleFactor(ScaleFactor factor) override;

    // IEventHandler: events wait on the editor's X connection.
    void onFDIsSet(vst3::FileDescriptor fd) override;
    // ITimerHandler: the editor's idle.
    void onTimer() override;

private:
    EditorView(AudioEffect* effect, vst3::FUnknown* owner, ViewSlot& slot);
    ~EditorView();
    friend class ViewSlot;

    AEffEditor* editor() const;
    // Until the host gives a scale, the panel's is the display's.
    void chooseScale();
    void connectRunLoop();
    void disconnectRunLoop();
    void close();

    std::atomic<vst3::uint32> count{1};
    AudioEffect* effect;
    vst3::FUnknown* owner;
    ViewSlot& slot;
    vst3::IPlugFrame* frame = nullptr;   // the host's, not counted (set between attach and remove)
    vst3::IRunLoop* runLoop = nullptr;   // counted while registered
    vst3::FileDescriptor watched = -1;   // the descriptor registered, or -1
    bool timerRegistered = false;
    bool open = false;
    bool scaleChosen = false;  // the host's given, or the display's taken
};

}  // namespace vst3adapter
