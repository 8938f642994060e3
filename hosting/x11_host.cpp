/*
 * Finds or starts an X server and opens a fixed-size top-level window on it, for tools and tests
 * to host an editor in. XServer::ensure reuses the server DISPLAY names when one answers;
 * otherwise startXvfb forks an Xvfb on a free display number and points DISPLAY at it until the
 * XServer object dies. HostWindow then opens whatever DISPLAY names, so the XServer must be
 * created first and must outlive the window. pump drains queued events without blocking, and
 * capture copies the window's pixels into a cairo image surface.
 */
#include "hosting/x11_host.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace editorview {

namespace {

// Probes by opening and at once closing a connection; true only if the server accepted it.
bool answers(const char* name) {
    Display* d = XOpenDisplay(name);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}

// A number counts as free only when neither the lock file nor the socket for it exists.
bool displayNumberFree(int n) {
    struct stat st{};
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    return stat(lock.c_str(), &st) != 0 && stat(socket.c_str(), &st) != 0;
}

}  // namespace

// A DISPLAY that is set but does not answer falls through to startXvfb, which records it as the
// value to restore.
std::unique_ptr<XServer> XServer::ensure(std::string& error) {
    const char* current = std::getenv("DISPLAY");
    if (current && *current && answers(current)) {
        std::unique_ptr<XServer> server(new XServer);
        server->display = current;
        server->hadDisplay = true;
        server->previousDisplay = current;
        return server;
    }
    return startXvfb(error);
}

std::unique_ptr<XServer> XServer::startXvfb(std::string& error) {
    std::unique_ptr<XServer> server(new XServer);
    if (const char* current = std::getenv("DISPLAY")) {
        server->hadDisplay = true;
        server->previousDisplay = current;
    }
    // Start from a number derived from the process id, so parallel tests rarely collide.
    for (int attempt = 0; attempt < 40; ++attempt) {
        // Numbers stay in 100..899; with pid 1234, attempt 0 gives 100 + 8638 % 800 = 738, and
        // attempt 1 gives 739.
        const int n = 100 + (getpid() * 7 + attempt) % 800;
        if (!displayNumberFree(n)) continue;
        const std::string name = ":" + std::to_string(n);
        const pid_t child = fork();
        // A failed fork ends every attempt and reports the error.
        if (child < 0) break;
        if (child == 0) {
            // The child's stdout and stderr go to /dev/null to silence Xvfb's output.
            const int devnull = ::open("/dev/null", O_WRONLY);
            if (devnull >= 0) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            // A 4K screen: room for the largest panel at 3x.
            execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "3840x2160x24", "-nolisten", "tcp", "-noreset",
                   static_cast<char*>(nullptr));
            // Reached only if Xvfb could not be executed; the parent then sees the child exit.
            _exit(127);
        }
        // Waits up to 100 × 50 ms, about 5 s, per attempt for the server to accept connections.
        for (int wait = 0; wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) break;  // it failed (display taken?)
            if (answers(name.c_str())) {
                server->xvfb = child;
                server->display = name;
                // Set so that a later XOpenDisplay(nullptr), as in HostWindow, reaches this
                // server.
                setenv("DISPLAY", name.c_str(), 1);
                return server;
            }
        }
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    error = "cannot start Xvfb (is the xvfb package installed?)";
    return nullptr;
}

// Only a started Xvfb is stopped, and only then is DISPLAY restored or unset; a reused server is
// left alone.
XServer::~XServer() {
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
        if (hadDisplay) setenv("DISPLAY", previousDisplay.c_str(), 1);
        else unsetenv("DISPLAY");
    }
}

// If no connection opens, window stays 0 and ok() reports false.
HostWindow::HostWindow(int w, int h, const char* title) : width(w), height(h) {
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return;
    const int screen = DefaultScreen(dpy);
    window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, w, h, 0,
                                 BlackPixel(dpy, screen), BlackPixel(dpy, screen));
    XStoreName(dpy, window, title);
    XSizeHints hints{};
    // Minimum equal to maximum keeps the size fixed, so capture's width × height matches the
    // window.
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    XSetWMNormalHints(dpy, window, &hints);
    // With WM_DELETE_WINDOW registered, a close request arrives as a ClientMessage that pump can
    // see.
    deleteAtom = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, window, &deleteAtom, 1);
    // StructureNotifyMask delivers both the MapNotify awaited below and the DestroyNotify pump
    // checks.
    XSelectInput(dpy, window, StructureNotifyMask);
    XMapWindow(dpy, window);
    // Wait until the window is mapped, so children drawn into it are visible.
    for (XEvent e;;) {
        XNextEvent(dpy, &e);
        if (e.type == MapNotify) break;
    }
}

HostWindow::~HostWindow() {
    if (!dpy) return;
    if (window) XDestroyWindow(dpy, window);
    XCloseDisplay(dpy);
}

// Zeroing window keeps the destructor from destroying it again; XSync makes the destruction reach
// the server before returning.
void HostWindow::destroy() {
    if (!window) return;
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    window = 0;
}

bool HostWindow::pump() {
    bool open = true;
    // Only events already queued are handled, so this never blocks, and the whole queue is drained
    // even after a close is seen.
    while (dpy && XPending(dpy) > 0) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == deleteAtom)
            open = false;
        if (e.type == DestroyNotify && e.xdestroywindow.window == window) open = false;
    }
    return open;
}

// Maps the window's (0,0) into root-window coordinates.
void HostWindow::origin(int& x, int& y) {
    Window child;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
}

cairo_surface_t* HostWindow::capture() {
    XSync(dpy, False);
    XImage* image = XGetImage(dpy, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    // Each pixel is masked to its low 24 bits, the part CAIRO_FORMAT_RGB24 uses; rows are
    // addressed by cairo's stride.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu;
    // Required after writing the surface's data directly.
    cairo_surface_mark_dirty(out);
    XDestroyImage(image);
    return out;
}

}  // namespace editorview
