// What an editor may leave behind after it closes, counted for tests that
// open and close one many times: heap in use, open file descriptors, and X
// windows on a server.
#pragma once

#include <X11/Xlib.h>
#include <dirent.h>
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of heap in use (its quarantine not included).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace growth {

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

// The windows below w, at any depth.
inline int windowsUnder(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    int n = static_cast<int>(count);
    for (unsigned i = 0; i < count; ++i) n += windowsUnder(d, children[i]);
    if (children) XFree(children);
    return n;
}

}  // namespace growth
