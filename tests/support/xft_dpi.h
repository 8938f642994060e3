// The X server's Xft.dpi, as a desktop sets it for a high-density screen:
// the root window's RESOURCE_MANAGER property (what xrdb writes), on the
// server DISPLAY names. Include it after GoogleTest: the X headers' macros
// (None, Bool) clash with its names.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace xftdpi {

// Makes text the server's whole resource string (null: none at all) while
// the object lives, and then puts back what was there.
class Resources {
public:
    explicit Resources(const char* text) : display(XOpenDisplay(nullptr)) {
        if (!display) return;
        const Window root = DefaultRootWindow(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, root, property, 0, 1 << 20, False, XA_STRING, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_STRING) {
            previous.assign(reinterpret_cast<const char*>(data), count);
            hadPrevious = true;
        }
        if (data) XFree(data);
        put(text ? std::string(text) : std::string(), text != nullptr);
    }
    ~Resources() {
        if (display) put(previous, hadPrevious);
        if (display) XCloseDisplay(display);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    bool ok() const { return display != nullptr; }

private:
    void put(const std::string& text, bool present) {
        const Window root = DefaultRootWindow(display);
        if (present)
            XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        else
            XDeleteProperty(display, root, property);
        XSync(display, False);
    }

    Display* display;
    static constexpr Atom property = XA_RESOURCE_MANAGER;
    std::string previous;
    bool hadPrevious = false;
};

// Sets "Xft.dpi: <dpi>" as the server's only resource while the object
// lives (any text, to test bad ones too), and then puts back what was there.
class Setting : public Resources {
public:
    explicit Setting(const std::string& dpi) : Resources(("Xft.dpi:\t" + dpi + "\n").c_str()) {}
};

}  // namespace xftdpi
