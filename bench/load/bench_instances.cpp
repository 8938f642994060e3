// What a session of many instances pays: the time to make one more instance
// as a host does (entry point, effOpen, rate, block size, resume; the library
// loaded and one instance made already, as a host's second instance finds
// it), the heap each instance keeps while it lives and all of them together,
// and the editor: its first open in the process (what is decoded then), a
// reopen, and another instance's open while the first stays open, each with
// its first idle and its close, in windows on an Xvfb of the benchmark's own.
// Peers beside ours, in the same run.
//
//   bench_instances [--instances N] [--no-editor] [--kv] [NAME=LIBRARY ...]
// N instances a library (default 200); the libraries named instead of the
// build's and the peers. --no-editor leaves the editors out (and needs no X
// server); --kv prints one line of key=value pairs a library instead of the
// table.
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
    double createUs = 0;      // median time to make one more instance
    double keptKiB = 0;       // heap kept per instance
    double allMiB = 0;        // heap kept by all the instances made
    bool editor = false;      // the figures below are measured
    double firstOpenMs = 0;   // the library's first editor open, idle and close
    double reopenMs = 0;      // median of the later ones of the same editor
    double otherOpenMs = 0;   // median open, idle and close of another instance's editor while one is open
    double openKiB = 0;       // heap held while one editor is open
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

// Opens the editor of p in window, idles it once and closes it; the time in ns.
double openIdleClose(hosting::Plugin& p, editorview::HostWindow& window) {
    const double t0 = nowNs();
    p.dispatch(effEditOpen, 0, 0, window.parentHandle());
    p.dispatch(effEditIdle);
    p.dispatch(effEditClose);
    const double t = nowNs() - t0;
    window.pump();
    return t;
}

void measureEditor(const Named& n, hosting::Plugin& first, hosting::Plugin& second, Figures& f) {
    const auto rect = first.editorRect();
    if (!(first.effect()->flags & effFlagsHasEditor) || !rect) return;
    const int w = std::max(1, rect->right - rect->left), h = std::max(1, rect->bottom - rect->top);
    editorview::HostWindow window(w, h, n.name.c_str());
    editorview::HostWindow other(w, h, n.name.c_str());
    f.editor = true;
    f.firstOpenMs = openIdleClose(first, window) / 1e6;
    std::vector<double> reopens;
    for (int i = 0; i < 10; ++i) reopens.push_back(openIdleClose(first, window));
    f.reopenMs = median(reopens) / 1e6;

    const double h0 = heapBytes();
    first.dispatch(effEditOpen, 0, 0, window.parentHandle());
    first.dispatch(effEditIdle);
    f.openKiB = (heapBytes() - h0) / 1024.0;
    std::vector<double> others;
    for (int i = 0; i < 10; ++i) others.push_back(openIdleClose(second, other));
    f.otherOpenMs = median(others) / 1e6;
    first.dispatch(effEditClose);
    window.pump();
}

bool measure(const Named& n, int instances, bool editors, Figures& f) {
    std::string error;
    auto library = hosting::Library::load(n.path, error);
    if (!library) {
        std::fprintf(stderr, "%s: %s\n", n.name.c_str(), error.c_str());
        return false;
    }
    hosting::Host host;
    std::vector<std::unique_ptr<hosting::Plugin>> made;
    made.reserve(instances);
    auto first = instantiate(*library, host);  // the library's one-time work
    if (!first) {
        std::fprintf(stderr, "%s: the entry point refused\n", n.name.c_str());
        return false;
    }
    std::vector<double> times;
    times.reserve(instances);
    const double heapBefore = heapBytes();
    for (int i = 0; i < instances; ++i) {
        const double t0 = nowNs();
        auto p = instantiate(*library, host);
        times.push_back(nowNs() - t0);
        if (!p) return false;
        made.push_back(std::move(p));
    }
    const double kept = heapBytes() - heapBefore;
    f.createUs = median(times) / 1000.0;
    f.keptKiB = kept / instances / 1024.0;
    f.allMiB = kept / (1024.0 * 1024.0);
    if (editors) measureEditor(n, *first, *made.front(), f);
    made.clear();
    first.reset();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int instances = 200;
    bool editors = true, kv = false;
    std::vector<Named> libraries;
    for (int i = 1; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (std::strcmp(argv[i], "--instances") == 0 && i + 1 < argc) {
            instances = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--no-editor") == 0) {
            editors = false;
        } else if (std::strcmp(argv[i], "--kv") == 0) {
            kv = true;
        } else if (eq && eq != argv[i]) {
            libraries.push_back({std::string(argv[i], static_cast<size_t>(eq - argv[i])), eq + 1});
        } else {
            std::fprintf(stderr,
                         "usage: bench_instances [--instances N] [--no-editor] [--kv] [NAME=LIBRARY ...]\n");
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
    std::unique_ptr<editorview::XServer> server;
    if (editors) {
        std::string error;
        server = editorview::XServer::startXvfb(error);
        if (!server) {
            std::fprintf(stderr, "bench_instances: %s\n", error.c_str());
            return 1;
        }
    }

    if (!kv) {
        std::printf("One more instance (of %d): median time to make it, heap kept per instance and by all;\n"
                    "editor open, first idle and close: the first in the process, reopened (median),\n"
                    "another instance's while one is open (median); heap held while one is open\n",
                    instances);
        std::printf("%-10s %10s %10s %10s %10s %10s %10s %10s\n", "library", "create us", "kept KiB",
                    "all MiB", "first ms", "reopen ms", "other ms", "open KiB");
    }
    int failed = 0;
    for (const Named& n : libraries) {
        Figures f;
        if (!measure(n, instances, editors, f)) {
            ++failed;
            continue;
        }
        if (kv) {
            std::printf("name=%s create_us=%.3f kept_kib=%.3f all_mib=%.3f", n.name.c_str(), f.createUs,
                        f.keptKiB, f.allMiB);
            if (f.editor)
                std::printf(" first_open_ms=%.3f reopen_ms=%.3f other_open_ms=%.3f open_kib=%.1f",
                            f.firstOpenMs, f.reopenMs, f.otherOpenMs, f.openKiB);
            std::printf("\n");
            std::fflush(stdout);
            continue;
        }
        char cells[4][32] = {"-", "-", "-", "-"};
        if (f.editor) {
            std::snprintf(cells[0], sizeof cells[0], "%.2f", f.firstOpenMs);
            std::snprintf(cells[1], sizeof cells[1], "%.2f", f.reopenMs);
            std::snprintf(cells[2], sizeof cells[2], "%.2f", f.otherOpenMs);
            std::snprintf(cells[3], sizeof cells[3], "%.1f", f.openKiB);
        }
        std::printf("%-10s %10.1f %10.1f %10.2f %10s %10s %10s %10s\n", n.name.c_str(), f.createUs,
                    f.keptKiB, f.allMiB, cells[0], cells[1], cells[2], cells[3]);
    }
    return failed ? 1 : 0;
}
