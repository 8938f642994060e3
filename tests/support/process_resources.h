// What a process holds that an editor opened and closed many times must give
// back: heap in use, open file descriptors, and windows on the X server.
// Include it after GoogleTest: the X headers' macros (None, Bool) clash with
// its names.
#pragma once

#include <dirent.h>
#include <malloc.h>

#include <cstddef>

#include <X11/Xlib.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of heap in use (its quarantine not included).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace resources {

inline long heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long>(mallinfo2().uordblks);
#endif
}

inline int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

inline int windowsUnder(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    int n = static_cast<int>(count);
    for (unsigned i = 0; i < count; ++i) n += windowsUnder(d, children[i]);
    if (children) XFree(children);
    return n;
}

// Every window on the server DISPLAY names, counted through a connection of
// the caller's own; -1 when it cannot be reached.
inline int windowsOnServer() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return -1;
    const int n = windowsUnder(d, DefaultRootWindow(d));
    XCloseDisplay(d);
    return n;
}

}  // namespace resources
