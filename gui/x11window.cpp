/*
 * Implements PlatformWindow on Xlib and cairo. create opens a private display connection and makes
 * and maps a child of the host's window, then hands both to X11Window. X11Window paints the
 * frame's back buffer through a cairo xlib surface and turns queued X events into CFrame calls.
 * Requests that may hit a window the host already destroyed run inside an XErrorTrap. The trap
 * swaps in a process-wide handler that only sets gXError. The alive flag, cleared on
 * DestroyNotify, stops drawing and resizing requests to a dead window.
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include "cframe.h"
#include "platformwindow.h"

namespace {

// Shared by every trap and every display, since Xlib's error handler is process-wide.
bool gXError = false;
int recordXError(Display*, XErrorEvent*) {
    gXError = true;
    return 0;
}

// While it lives, X errors are recorded instead of ending the process (Xlib's
// default); at the end it waits for the server's answers and restores the
// host's handler. The host may destroy its parent window before it closes the
// editor, which makes our requests fail.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display(display) {
        // Syncing first means errors from earlier requests surface before the flag is cleared, so
        // they are not blamed on this trap.
        XSync(display, False);
        gXError = false;
        previous = XSetErrorHandler(recordXError);
    }
    ~XErrorTrap() {
        // Syncing before the handler is restored makes errors from this trap's requests reach
        // recordXError rather than the host's handler.
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    bool failed() {
        // The round trip makes the server answer every request sent so far, so gXError covers them
        // all.
        XSync(display, False);
        return gXError;
    }

private:
    Display* display;
    XErrorHandler previous;
};

// Maps X pointer and modifier state bits to the frame's button and modifier bits. Mod1 is reported
// as kAlt.
int buttonsOf(unsigned int state) {
    int buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

// Only buttons 1 to 3 have a bit; wheel and extra buttons give 0.
int buttonBit(unsigned int button) {
    switch (button) {
    case Button1: return kLButton;
    case Button2: return kMButton;
    case Button3: return kRButton;
    default: return 0;
    }
}

CKey keyOf(XKeyEvent& event) {
    char text[8] = {};
    KeySym sym = NoSymbol;
    // One byte is held back so text stays null-terminated. count is the number of bytes produced.
    const int count = XLookupString(&event, text, sizeof text - 1, &sym, nullptr);
    CKey key;
    key.modifiers = buttonsOf(event.state) & (kShift | kControl | kAlt);
    switch (sym) {
    case XK_BackSpace: key.virt = kKeyBack; break;
    case XK_Return: case XK_KP_Enter: key.virt = kKeyReturn; break;
    case XK_Escape: key.virt = kKeyEscape; break;
    case XK_Left: case XK_KP_Left: key.virt = kKeyLeft; break;
    case XK_Up: case XK_KP_Up: key.virt = kKeyUp; break;
    case XK_Right: case XK_KP_Right: key.virt = kKeyRight; break;
    case XK_Down: case XK_KP_Down: key.virt = kKeyDown; break;
    case XK_Delete: key.virt = kKeyDelete; break;
    case XK_Home: key.virt = kKeyHome; break;
    case XK_End: key.virt = kKeyEnd; break;
    case XK_Tab: key.virt = kKeyTab; break;
    default:
        // Keys with no named mapping give a character only when they produce exactly one printable
        // ASCII byte. Anything else leaves key with only its modifiers.
        if (count == 1 && static_cast<unsigned char>(text[0]) >= 32 &&
            static_cast<unsigned char>(text[0]) < 127)
            key.character = text[0];
    }
    return key;
}

class X11Window : public PlatformWindow {
public:
    X11Window(CFrame* frame, Display* display, Window window, int w, int h)
        : frame(frame), display(display), window(window), width(w), height(h) {
        // The surface draws straight onto the child window with the screen's default visual, at
        // the same size as the back buffer.
        surface = cairo_xlib_surface_create(display, window,
                                            DefaultVisual(display, DefaultScreen(display)), w, h);
    }
    ~X11Window() override {
        cairo_surface_destroy(surface);
        {
            // The inner block ends the trap, with its final sync, while the display is still open
            // for XCloseDisplay below.
            XErrorTrap trap(display);
            // A grab left active after a drag is released here. The window itself is destroyed
            // only if the host has not already destroyed it.
            if (grabbed) XUngrabPointer(display, CurrentTime);
            if (alive) XDestroyWindow(display, window);
        }
        XCloseDisplay(display);
    }

    // XPending flushes and reads what the server has already sent, without
    // waiting for an answer: an idle call with nothing to do makes no round
    // trip. Requests that can fail are trapped where they are made.
    void pumpEvents() override {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            handle(event);
        }
    }

    void show(const CRect& region) override {
        if (!alive) return;
        XErrorTrap trap(display);
        cairo_t* cr = cairo_create(surface);
        // Clipping to the region limits the paint to those device pixels. The back buffer is
        // placed at 0,0, so buffer and window coordinates match.
        cairo_rectangle(cr, region.left, region.top, region.width(), region.height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, frame->getSurface(), 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // cairo's pending drawing is flushed into Xlib, and XFlush sends it without waiting for a
        // reply, so show never blocks.
        cairo_surface_flush(surface);
        XFlush(display);
    }

    void resize(int w, int h) override {
        width = w;
        height = h;
        // The cairo surface takes the new size even when the window is gone, so later show calls
        // use the current bounds.
        cairo_xlib_surface_set_size(surface, w, h);
        if (!alive) return;
        XErrorTrap trap(display);
        XResizeWindow(display, window, static_cast<unsigned>(w), static_cast<unsigned>(h));
    }

    unsigned long id() const override { return window; }
    int connection() const override { return ConnectionNumber(display); }

private:
    void handle(XEvent& event) {
        switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            // Dirty views are redrawn into the back buffer first, so the copy shows current
            // content. For example, x 10, y 20, width 30, height 40 becomes the rect 10,20 to
            // 40,60.
            frame->redrawDirty();
            show(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
            break;
        }
        case ButtonPress: {
            const XButtonEvent& e = event.xbutton;
            const int modifiers = buttonsOf(e.state) & (kShift | kControl | kAlt);
            const CPoint where(e.x, e.y);
            // Buttons 4 and 5 are the wheel: 4 gives +1 and 5 gives -1. They take neither focus
            // nor a grab.
            if (e.button == 4 || e.button == 5) {
                frame->onDeviceWheel(where, e.button == 4 ? 1.0f : -1.0f, modifiers);
                break;
            }
            {
                XErrorTrap trap(display);
                // A press takes keyboard focus so that later KeyPress events come to this window.
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
            }
            const int buttons = buttonBit(e.button) | modifiers;
            // The pointer is grabbed only when the frame accepted the press and is tracking.
            // Motion and release outside the window then still arrive. grabbed records whether the
            // grab succeeded.
            if (frame->onDeviceMouseDown(where, buttons) && frame->isTracking() && !grabbed) {
                XErrorTrap trap(display);
                grabbed = XGrabPointer(display, window, False,
                                       ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
            }
            break;
        }
        case MotionNotify: {
            // Only the latest position of a burst matters.
            while (XCheckTypedWindowEvent(display, window, MotionNotify, &event)) {}
            const XMotionEvent& e = event.xmotion;
            // Unlike press and release, the button bits are kept here so the frame sees which
            // buttons are held during a drag.
            frame->onDeviceMouseMoved(CPoint(e.x, e.y), buttonsOf(e.state));
            break;
        }
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            if (e.button == 4 || e.button == 5) break;
            // X reports the state from before the release, so the released button is masked out.
            // For example, a left release with Button1Mask set gives 0.
            frame->onDeviceMouseUp(CPoint(e.x, e.y), buttonsOf(e.state) & ~buttonBit(e.button));
            // The grab ends only after the frame has seen the release.
            if (grabbed) {
                XErrorTrap trap(display);
                XUngrabPointer(display, CurrentTime);
                grabbed = false;
            }
            break;
        }
        case KeyPress:
            frame->onKeyDown(keyOf(event.xkey));
            break;
        case FocusOut:
            // Not every FocusOut is the window losing the keys: detail
            // NotifyPointer reports that focus which followed the pointer
            // (the server's PointerRoot) is leaving, as when a press sets it
            // on this very window; NotifyInferior that it went to a child.
            if (event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) frame->looseFocus();
            break;
        case DestroyNotify:  // the host destroyed its window, and ours with it
            // This event arrives because create selects StructureNotifyMask.
            if (event.xdestroywindow.window == window) alive = false;
            break;
        default:
            break;
        }
    }

    CFrame* frame;
    Display* display;
    Window window;
    int width;
    int height;
    cairo_surface_t* surface = nullptr;
    bool grabbed = false;
    bool alive = true;
};

}  // namespace

std::unique_ptr<PlatformWindow> PlatformWindow::create(CFrame* frame, void* parent, int w, int h) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    // The host's window id comes in through the pointer-sized parent argument.
    const Window parentId = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
    const int screen = DefaultScreen(display);
    Window window = 0;
    bool failed = false;
    {
        // A bad parent id must not end the host.
        XErrorTrap trap(display);
        window = XCreateSimpleWindow(display, parentId, 0, 0, w, h, 0, BlackPixel(display, screen),
                                     BlackPixel(display, screen));
        XSelectInput(display, window,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                         KeyPressMask | FocusChangeMask | StructureNotifyMask);
        XMapWindow(display, window);
        // failed syncs, so an error from any of the four requests above is seen here before
        // X11Window is built.
        failed = trap.failed();
    }
    if (failed) {
        // A failed setup gives null, the same as an unreachable server, and leaves no connection
        // open.
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Window>(frame, display, window, w, h);
}
