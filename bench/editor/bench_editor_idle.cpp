// Idle cost of an open editor. Each editor opens in a window on an Xvfb of
// its own and is idled as a host does (effEditIdle and the host's own event
// pump, 60 times a second); the processor time of this process and of the X
// server is read before and after. The floor is a bare child window with its
// own connection, pumped the same way: what any embedded editor pays at least.
//
//   bench_editor_idle [--seconds S] [NAME=LIBRARY ...]
// S seconds per editor (default 3); the libraries named instead of the
// build's (to set two builds side by side).
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "hosting/plugin_host.h"
#include "hosting/x11_host.h"

namespace {

struct PluginPath {
    const char* name;
    const char* path;
};
const PluginPath kPlugins[] = {EDITOR_PLUGINS};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Time the process ran on a processor, in seconds (the scheduler's count, in
// nanoseconds, of every thread of the process).
double serverSeconds(pid_t pid) {
    double total = 0.0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    for (int tid = pid; tid < pid + 64; ++tid) {
        std::ifstream in(tasks + std::to_string(tid) + "/schedstat");
        unsigned long long ns = 0;
        if (in >> ns) total += double(ns) * 1e-9;
    }
    return total;
}

// A child window with a connection of its own that does nothing but read its
// events: the least an embedded editor can cost.
class BareEditor {
public:
    explicit BareEditor(Window parent) {
        display = XOpenDisplay(nullptr);
        if (!display) return;
        const int screen = DefaultScreen(display);
        window = XCreateSimpleWindow(display, parent, 0, 0, 200, 120, 0,
                                     BlackPixel(display, screen), BlackPixel(display, screen));
        XSelectInput(display, window,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                         KeyPressMask | FocusChangeMask | StructureNotifyMask);
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~BareEditor() {
        if (!display) return;
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
    void idle() {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
    }

private:
    Display* display = nullptr;
    Window window = 0;
};

struct Cost {
    double host;    // ms of processor time per second
    double server;  // ms per second
};

template <class Idle>
Cost measure(editorview::HostWindow& window, pid_t server, double seconds, Idle idle) {
    using clock = std::chrono::steady_clock;
    const auto tick = std::chrono::microseconds(1000000 / 60);
    auto run = [&](double s) {
        auto next = clock::now();
        const auto end = next + std::chrono::duration_cast<clock::duration>(
                                    std::chrono::duration<double>(s));
        while (next < end) {
            window.pump();
            idle();
            next += tick;
            std::this_thread::sleep_until(next);
        }
    };
    run(0.5);  // the first exposes and drawing
    const double h0 = processSeconds(), x0 = serverSeconds(server);
    const auto w0 = clock::now();
    run(seconds);
    const double wall = std::chrono::duration<double>(clock::now() - w0).count();
    return {(processSeconds() - h0) * 1000.0 / wall, (serverSeconds(server) - x0) * 1000.0 / wall};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3.0;
    std::vector<PluginPath> plugins;
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (eq) {
            static std::vector<std::string> names;
            names.reserve(argc);
            names.emplace_back(argv[i], static_cast<size_t>(eq - argv[i]));
            plugins.push_back({names.back().c_str(), eq + 1});
        } else {
            std::fprintf(stderr, "usage: bench_editor_idle [--seconds S] [NAME=LIBRARY ...]\n");
            return 2;
        }
    }
    if (plugins.empty()) plugins.assign(std::begin(kPlugins), std::end(kPlugins));
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    if (!server) {
        std::fprintf(stderr, "bench_editor_idle: %s\n", error.c_str());
        return 1;
    }
    const pid_t xvfb = server->serverProcess();

    std::printf("Idle open editor, 60 idle calls a second, %.1f s each: processor time per second\n",
                seconds);
    std::printf("%-10s %12s %12s %10s %10s\n", "editor", "host ms/s", "X ms/s", "host/bare",
                "X/bare");
    Cost bare{};
    {
        editorview::HostWindow window(200, 120, "bare");
        BareEditor editor(window.id());
        bare = measure(window, xvfb, seconds, [&] { editor.idle(); });
        std::printf("%-10s %12.3f %12.3f %10s %10s\n", "(bare)", bare.host, bare.server, "1", "1");
    }
    for (const PluginPath& p : plugins) {
        auto library = hosting::Library::load(p.path, error);
        if (!library) {
            std::fprintf(stderr, "%s: %s\n", p.name, error.c_str());
            continue;
        }
        hosting::Host host;
        auto plugin = hosting::Plugin::create(*library, host);
        auto rect = plugin ? plugin->editorRect() : std::nullopt;
        if (!rect) continue;
        editorview::HostWindow window(rect->right - rect->left, rect->bottom - rect->top, p.name);
        if (plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()) != 1) continue;
        const Cost c = measure(window, xvfb, seconds, [&] { plugin->dispatch(effEditIdle); });
        plugin->dispatch(effEditClose);
        char server[16] = "-";  // no ratio to a floor of zero
        if (bare.server > 0) std::snprintf(server, sizeof server, "%.2f", c.server / bare.server);
        std::printf("%-10s %12.3f %12.3f %10.2f %10s\n", p.name, c.host, c.server,
                    c.host / bare.host, server);
    }
    return 0;
}
