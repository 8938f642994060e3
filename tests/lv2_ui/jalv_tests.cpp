// Ilvane's LV2 UI in a third-party host: jalv.gtk3 under an Xvfb of the
// test's own, with a JACK server (the dummy driver, a name of the test's own)
// started and stopped by the test. The UI must be embedded as a child of
// jalv's window at the editor's size, and a drag of the low gain's handle
// sent through XTest must reach the plug-in jalv runs: a JACK client of ours
// feeds it a constant and hears the low shelf's gain at DC, 10^(dB/20).
// Once at 1x and once on a display whose Xft.dpi is 192 (as a desktop at 200 %
// sets it), where the UI draws at 2x and the drag covers doubled pixels.
// (jalv 1.6 passes no ui:scaleFactor: the UI's scale is the display's.)
// Leaves a picture of jalv with the editor (jalv_ilvane.png,
// jalv_ilvane_2x.png) beside the test.
#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loaded_plugin.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "hosting/x11_host.h"
#include "tests/support/xft_dpi.h"

namespace {

using Clock = std::chrono::steady_clock;

// A child process started with extra environment, its output into a file,
// stopped with SIGTERM (then SIGKILL) when the object dies.
class Child {
public:
    Child(std::vector<std::string> argv, const std::vector<std::string>& env, const std::string& log) {
        pid = fork();
        if (pid != 0) return;
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        if (FILE* f = std::fopen(log.c_str(), "w")) {
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
        }
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    ~Child() { stop(); }
    bool running() {
        if (pid <= 0) return false;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        return true;
    }
    // True when the process ended on SIGTERM within 5 seconds.
    bool stop() {
        if (pid <= 0) return true;
        kill(pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return false;
    }

private:
    pid_t pid = -1;
};

// A JACK client that plays a constant into one port and keeps the mean of
// what it hears on another.
class Probe {
public:
    static constexpr float kLevel = 0.25f;

    bool open() {
        jack_status_t status{};
        client = jack_client_open("lv2ui_probe", JackNoStartServer, &status);
        if (!client) return false;
        out = jack_port_register(client, "dc", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, process, this);
        return out && in && jack_activate(client) == 0;
    }
    ~Probe() { close(); }
    void close() {
        if (client) jack_client_close(client);
        client = nullptr;
    }
    bool connect(const std::string& from, const std::string& to) {
        return jack_connect(client, from.c_str(), to.c_str()) == 0;
    }
    std::string name(jack_port_t* port) const { return jack_port_name(port); }
    // The gain heard: the last block's mean over the level played.
    float gain() const { return heard.load() / kLevel; }
    // Waits until the gain holds within 0.01 % over 200 ms, or timeout.
    float settledGain(int timeoutMs) const {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        float last = gain();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const float now = gain();
            if (std::fabs(now - last) <= 1e-4f * std::fabs(now) && now != 0.0f) return now;
            last = now;
        }
        return gain();
    }

    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;

private:
    static int process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<Probe*>(arg);
        auto* o = static_cast<float*>(jack_port_get_buffer(self->out, frames));
        const auto* i = static_cast<const float*>(jack_port_get_buffer(self->in, frames));
        double sum = 0.0;
        for (jack_nframes_t n = 0; n < frames; ++n) {
            o[n] = kLevel;
            sum += i[n];
        }
        if (frames) self->heard.store(static_cast<float>(sum / frames));
        return 0;
    }

    jack_client_t* client = nullptr;
    std::atomic<float> heard{0.0f};
};

std::string windowName(Display* d, Window w) {
    char* name = nullptr;
    std::string s;
    if (XFetchName(d, w, &name) && name) s = name;
    if (name) XFree(name);
    return s;
}

std::vector<Window> childrenOf(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> out;
    if (XQueryTree(d, w, &root, &parent, &children, &count))
        out.assign(children, children + count);
    if (children) XFree(children);
    return out;
}

// The top-level window titled title, or 0.
Window topLevel(Display* d, const std::string& title) {
    for (Window w : childrenOf(d, DefaultRootWindow(d)))
        if (windowName(d, w) == title) return w;
    return 0;
}

// Every viewable window under w (not w itself) of exactly w x h pixels.
void windowsOfSize(Display* d, Window w, int width, int height, std::vector<Window>& found) {
    for (Window c : childrenOf(d, w)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, c, &a) && a.width == width && a.height == height && a.map_state == IsViewable)
            found.push_back(c);
        windowsOfSize(d, c, width, height, found);
    }
}

bool writePng(Display* d, Window w, const std::string& path) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return false;
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xffffffu;
    cairo_surface_mark_dirty(s);
    XDestroyImage(image);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

struct Scale {
    const char* name;
    const char* dpi;  // the display's Xft.dpi, or null for none
    int scale;        // device pixels per panel unit the UI draws at
    const char* picture;
};

class JalvGtk3 : public ::testing::TestWithParam<Scale> {};

TEST_P(JalvGtk3, EmbedsIlvanesUiAndADragReachesThePlugin) {
    const Scale& at = GetParam();
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    ASSERT_TRUE(server) << error;
    // The editor's size, as the VST 2 build tells it at 1x (before the
    // display asks for more).
    LoadedPlugin vst(PLUGIN_PATH_Ilvane);
    ASSERT_TRUE(vst.create());
    const auto rect = vst.plugin->editorRect();
    ASSERT_TRUE(rect);
    const int width = at.scale * (rect->right - rect->left), height = at.scale * (rect->bottom - rect->top);
    std::unique_ptr<xftdpi::Setting> dpi;
    if (at.dpi) {
        dpi = std::make_unique<xftdpi::Setting>(at.dpi);
        ASSERT_TRUE(dpi->ok());
    }

    const std::string jackName = "lv2ui_" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", jackName.c_str(), 1);
    const std::string serverEnv = "JACK_DEFAULT_SERVER=" + jackName;
    Child jackd({"jackd", "-d", "dummy", "-r", "48000", "-p", "256"}, {serverEnv, "JACK_NO_AUDIO_RESERVATION=1"},
                "jackd.log");
    Probe probe;
    bool opened = false;
    for (int i = 0; i < 100 && !opened && jackd.running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        opened = probe.open();
    }
    ASSERT_TRUE(opened) << "no JACK server (see jackd.log)";

    Child jalv({"jalv.gtk3", "-x", "--jack-name", "ilvane_jalv", "http://joralt.audio/lv2/ilvane"},
               {serverEnv, std::string("LV2_PATH=") + LV2_BUNDLES, "NO_AT_BRIDGE=1"}, "jalv.log");

    Display* d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d);
    // jalv's window, titled with the plug-in's name, holding ours at the editor's size.
    Window top = 0;
    std::vector<Window> ours;
    for (int i = 0; i < 150 && ours.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(jalv.running()) << "jalv.gtk3 ended (see jalv.log)";
        top = topLevel(d, "Ilvane");
        if (top) windowsOfSize(d, top, width, height, ours);
    }
    ASSERT_TRUE(top) << "no window of jalv titled Ilvane";
    ASSERT_FALSE(ours.empty()) << "no " << width << "x" << height << " window inside jalv's";
    // Ours is the innermost: the one with no children.
    Window ui = 0;
    for (Window w : ours)
        if (childrenOf(d, w).empty()) ui = w;
    ASSERT_NE(ui, 0u);

    ASSERT_TRUE(probe.connect(probe.name(probe.out), "ilvane_jalv:in_l"));
    ASSERT_TRUE(probe.connect("ilvane_jalv:out_l", probe.name(probe.in)));
    EXPECT_NEAR(probe.settledGain(3000), 1.0f, 1e-3f) << "at 0 dB the low shelf passes DC unchanged";

    // The low handle at 0 dB sits at 160 of the track from 68; 37 panel units
    // right is 0.7, +4.8 dB.
    int ox = 0, oy = 0;
    Window child = 0;
    XTranslateCoordinates(d, ui, DefaultRootWindow(d), 0, 0, &ox, &oy, &child);
    int event = 0, err = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(d, &event, &err, &major, &minor));
    auto step = [&] {
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    };
    const int s = at.scale;
    XTestFakeMotionEvent(d, -1, ox + s * 167, oy + s * 30, CurrentTime);
    step();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    step();
    XTestFakeMotionEvent(d, -1, ox + s * 185, oy + s * 30, CurrentTime);
    step();
    XTestFakeMotionEvent(d, -1, ox + s * 204, oy + s * 30, CurrentTime);
    step();
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    step();
    const float expected = std::pow(10.0f, 4.8f / 20.0f);
    EXPECT_NEAR(probe.settledGain(3000), expected, 2e-3f * expected) << "the drag did not reach the plug-in";

    // A picture of jalv with the editor in it.
    XMoveWindow(d, DefaultRootWindow(d), 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(writePng(d, top, at.picture));
    XCloseDisplay(d);

    EXPECT_TRUE(jalv.stop()) << "jalv.gtk3 did not end on SIGTERM";
    probe.close();
    EXPECT_TRUE(jackd.stop()) << "jackd did not end on SIGTERM";
}

const Scale kScales[] = {
    {"At1x", nullptr, 1, "jalv_ilvane.png"},
    {"At2xOnA192DpiDisplay", "192", 2, "jalv_ilvane_2x.png"},
};

INSTANTIATE_TEST_SUITE_P(Ilvane, JalvGtk3, ::testing::ValuesIn(kScales),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
