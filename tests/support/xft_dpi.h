// The X server's Xft.dpi, as a desktop sets it for a high-density screen:
// the root window's RESOURCE_MANAGER property (what xrdb writes), on the
// server DISPLAY names. Include it after GoogleTest: the X headers' macros
// (None, Bool) clash with its names.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

namespace xftdpi {

// Sets "Xft.dpi: <dpi>" as the server's only resource while the object
// lives (any text, to test bad ones too), and then puts back what was there.
class Setting {
public:
    explicit Setting(const std::string& dpi) : display(XOpenDisplay(nullptr)) {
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
        const std::string text = "Xft.dpi:\t" + dpi + "\n";
        XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
        XSync(display, False);
    }
    ~Setting() {
        if (!display) return;
        const Window root = DefaultRootWindow(display);
        if (hadPrevious)
            XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(previous.data()), static_cast<int>(previous.size()));
        else
            XDeleteProperty(display, root, property);
        XCloseDisplay(display);
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
    bool ok() const { return display != nullptr; }

private:
    Display* display;
    static constexpr Atom property = XA_RESOURCE_MANAGER;
    std::string previous;
    bool hadPrevious = false;
};

}  // namespace xftdpi
