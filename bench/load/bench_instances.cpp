// What a session of many instances pays: the time to make one more instance
// as a host does (entry point, effOpen, rate, block size, resume; the library
// loaded and one instance made already, as a host's second instance finds
// it), the heap it keeps while it lives, and the time of an editor open and
// close in a window on an Xvfb of the benchmark's own. Peers beside ours, in
// the same run.
//
//   bench_instances [--instances N] [NAME=LIBRARY ...]
// N instances a library (default 50); the libraries named instead of the
// build's and the peers.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hosting/plugin_host.h"
#include "hosting/x11_host.h"

namespace {

struct Named {
    std::string name;
    std::string path;
};

const Named kSuite[] = {SUITE_PLUGINS};
// Debian's comparable plug-ins (dpf-plugins-vst, zam-plugins), when installed.
const Named kPeers[] = {{"3BandEQ", "/usr/lib/vst/3BandEQ-vst.so"},
                        {"ZamEQ2", "/usr/lib/vst/ZamEQ2-vst.so"}};

double nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Bytes the heap holds for the process: the arenas' allocations and the
// blocks that malloc maps on its own.
double heapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Figures {
    double createUs = 0;   // median time to make one more instance
    double keptKiB = 0;    // heap kept per instance
    double openMs = -1;    // median editor open and close, or -1 without an editor
    double openKiB = 0;    // heap held while the editor is open
};

// An instance as a host makes one before it plays.
std::unique_ptr<hosting::Plugin> instantiate(const hosting::Library& library, hosting::Host& host) {
    auto p = hosting::Plugin::create(library, host);
    if (!p) return p;
    p->dispatch(effOpen);
    p->setSampleRate(48000.0f);
    p->setBlockSize(512);
    p->resume();
    return p;
}

bool measure(const Named& n, int instances, Figures& f) {
    std::string error;
    auto library = hosting::Library::load(n.path, error);
    if (!library) {
        std::fprintf(stderr, "%s: %s\n", n.name.c_str(), error.c_str());
        return false;
    }
    hosting::Host host;
    std::vector<std::unique_ptr<hosting::Plugin>> made;
    auto first = instantiate(*library, host);  // the library's one-time work
    if (!first) {
        std::fprintf(stderr, "%s: the entry point refused\n", n.name.c_str());
        return false;
    }
    std::vector<double> times;
    const double heapBefore = heapBytes();
    for (int i = 0; i < instances; ++i) {
        const double t0 = nowNs();
        auto p = instantiate(*library, host);
        times.push_back(nowNs() - t0);
        if (!p) return false;
        made.push_back(std::move(p));
    }
    f.createUs = median(times) / 1000.0;
    f.keptKiB = (heapBytes() - heapBefore) / instances / 1024.0;

    const auto rect = first->editorRect();
    if ((first->effect()->flags & effFlagsHasEditor) && rect) {
        editorview::HostWindow window(std::max(1, rect->right - rect->left),
                                      std::max(1, rect->bottom - rect->top), n.name.c_str());
        std::vector<double> opens;
        double held = 0;
        for (int i = 0; i < 10; ++i) {
            const double t0 = nowNs();
            const double h0 = heapBytes();
            first->dispatch(effEditOpen, 0, 0, window.parentHandle());
            first->dispatch(effEditIdle);
            held = heapBytes() - h0;
            first->dispatch(effEditClose);
            opens.push_back(nowNs() - t0);
            window.pump();
        }
        f.openMs = median(opens) / 1e6;
        f.openKiB = held / 1024.0;
    }
    made.clear();
    first.reset();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int instances = 50;
    std::vector<Named> libraries;
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (std::strcmp(argv[i], "--instances") == 0 && i + 1 < argc) {
            instances = std::max(1, std::atoi(argv[++i]));
        } else if (eq) {
            libraries.push_back({std::string(argv[i], static_cast<size_t>(eq - argv[i])), eq + 1});
        } else {
            std::fprintf(stderr, "usage: bench_instances [--instances N] [NAME=LIBRARY ...]\n");
            return 2;
        }
    }
    if (libraries.empty()) {
        libraries.assign(std::begin(kSuite), std::end(kSuite));
        for (const Named& p : kPeers)
            if (FILE* f = std::fopen(p.path.c_str(), "rb")) {
                std::fclose(f);
                libraries.push_back(p);
            }
    }
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    if (!server) {
        std::fprintf(stderr, "bench_instances: %s\n", error.c_str());
        return 1;
    }

    std::printf("One more instance (of %d), heap kept per instance, editor open, idle and close\n",
                instances);
    std::printf("%-12s %12s %12s %14s %14s\n", "library", "create us", "kept KiB", "editor ms",
                "editor KiB");
    for (const Named& n : libraries) {
        Figures f;
        if (!measure(n, instances, f)) continue;
        char open[32] = "-", openHeap[32] = "-";
        if (f.openMs >= 0) {
            std::snprintf(open, sizeof open, "%.3f", f.openMs);
            std::snprintf(openHeap, sizeof openHeap, "%.1f", f.openKiB);
        }
        std::printf("%-12s %12.1f %12.1f %14s %14s\n", n.name.c_str(), f.createUs, f.keptKiB, open,
                    openHeap);
    }
    return 0;
}
