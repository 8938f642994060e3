/*
 * Finds the scale an X display asks for by reading Xft.dpi from the root window's current
 * RESOURCE_MANAGER property, parsing it with Xrm, and dividing by 96. displayScale opens and
 * closes its own connection when given none; clampScale bounds any scale to [1, 4], and
 * wholeDisplayScale keeps only whole scales of 2 or more.
 */
#include "display_scale.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace gui {

namespace {

// The server's resource string as the root window holds it now (Xlib's
// XResourceManagerString is the copy taken when the connection opened).
std::string resourceString(Display* display) {
    // The length argument is in 32-bit units, so up to 4 MiB of resource text is read; anything
    // past that is cut off.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, 1 << 20,
                           False, XA_STRING, &type, &format, &count, &remaining, &data);
    std::string text;
    // A missing property or one of another type or format leaves the string empty, which
    // numberResource turns into NaN.
    if (status == Success && data && type == XA_STRING && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

// The number resource names in resources, or NaN when it has none or a value
// that is not wholly a number.
double numberResource(const std::string& resources, const char* name, const char* className) {
    static std::once_flag initialised;
    // Xrm must be initialised before its first use; call_once does it once per process even across
    // threads.
    std::call_once(initialised, [] { XrmInitialize(); });
    XrmDatabase database = XrmGetStringDatabase(resources.c_str());
    if (!database) return NAN;
    char* type = nullptr;
    XrmValue value{};
    double number = NAN;
    if (XrmGetResource(database, name, className, &type, &value) && value.addr && value.size > 0) {
        // strnlen keeps the copy within value.size in case the value carries no terminator inside
        // it.
        const std::string text(value.addr, strnlen(value.addr, value.size));
        char* end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        // Trailing blanks are allowed but nothing else: "144 " gives 144, while "144dpi" or an
        // empty value (end still at the start) give NaN.
        if (end != text.c_str() && end && *end == 0) number = parsed;
    }
    XrmDestroyDatabase(database);
    return number;
}

}  // namespace

double clampScale(double scale) {
    // NaN and infinities fail isfinite and give 1, as does anything below 1.
    if (!std::isfinite(scale) || scale < 1.0) return 1.0;
    return scale > 4.0 ? 4.0 : scale;
}

double displayScale(void* xDisplay) {
    Display* display = static_cast<Display*>(xDisplay);
    const bool own = display == nullptr;
    if (own) display = XOpenDisplay(nullptr);
    if (!display) return 1.0;
    const double dpi = numberResource(resourceString(display), "Xft.dpi", "Xft.Dpi");
    if (own) XCloseDisplay(display);
    // Written as !(dpi > 0) so NaN falls through to 1 along with zero and negatives.
    if (!(dpi > 0.0)) return 1.0;
    // For example 144 dpi gives 1.5, 192 gives 2, and 480 gives 5, clamped to 4.
    return clampScale(dpi / 96.0);
}

double wholeDisplayScale(double scale) {
    scale = clampScale(scale);
    // For example 1.5 gives 1, 2.5 gives 2 and 3.9 gives 3.
    return scale >= 2.0 ? std::floor(scale) : 1.0;
}

}  // namespace gui
