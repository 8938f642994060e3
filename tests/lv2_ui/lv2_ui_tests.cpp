// The LV2 UIs of the six plug-ins, loaded and embedded by our own UI host in
// a real X11 window under an Xvfb of the test's own: the same panel as the
// VST 2 editor, pixel for pixel; port values from the host shown at once;
// gestures written to the right port in its units inside touch brackets;
// bad host input ignored; 100 opens and closes without growth.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/lv2/description.h"
#include "hosting/lv2_ui_host.h"
#include "tests/support/exported_symbols.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/lv2_descriptions.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "hosting/x11_host.h"
#include "tests/support/process_resources.h"
#include "tests/support/xft_dpi.h"
#include "tests/support/xvfb_suite.h"

namespace {

using resources::heapInUse;
using resources::openDescriptors;
using resources::windowsUnder;
using lv2desc::ControlKind;
using lv2desc::ControlPort;
using lv2desc::PluginDescription;
using lv2uihost::UiInstance;
using lv2uihost::UiLibrary;

struct Row {
    const char* name;
    const PluginDescription& (*description)();
    const char* vstPath;
    const char* uiLibrary;
    const char* bundle;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"Tarn", tarn::lv2Description, PLUGIN_PATH_Tarn, UI_LIBRARY_Tarn, BUNDLE_Tarn},
        {"Vesk", vesk::lv2Description, PLUGIN_PATH_Vesk, UI_LIBRARY_Vesk, BUNDLE_Vesk},
        {"Faroll", faroll::lv2Description, PLUGIN_PATH_Faroll, UI_LIBRARY_Faroll, BUNDLE_Faroll},
        {"Gelmira", gelmira::lv2Description, PLUGIN_PATH_Gelmira, UI_LIBRARY_Gelmira, BUNDLE_Gelmira},
        {"Hoverin", hoverin::lv2Description, PLUGIN_PATH_Hoverin, UI_LIBRARY_Hoverin, BUNDLE_Hoverin},
        {"Ilvane", ilvane::lv2Description, PLUGIN_PATH_Ilvane, UI_LIBRARY_Ilvane, BUNDLE_Ilvane},
    };
    return table;
}

std::string pluginUri(const PluginDescription& d) { return std::string(lv2desc::kUriBase) + d.uriName; }

struct CairoImage {
    cairo_surface_t* surface = nullptr;
    explicit CairoImage(cairo_surface_t* s) : surface(s) {}
    ~CairoImage() {
        if (surface) cairo_surface_destroy(surface);
    }
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;
};

// How many pixels differ between two captures of the same size (-1: sizes differ).
long differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    const unsigned char* da = cairo_image_surface_get_data(a);
    const unsigned char* db = cairo_image_surface_get_data(b);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            n += reinterpret_cast<const uint32_t*>(da + y * sa)[x] != reinterpret_cast<const uint32_t*>(db + y * sb)[x];
    return n;
}

// A port to move in the tests: the first that is not a trigger, and a value
// of it away from its default (its maximum, or its minimum where that is the default).
struct Setting {
    uint32_t port;
    int parameter;
    float value;
};
Setting settingOf(const PluginDescription& d) {
    for (int i = 0; i < d.numPorts; ++i) {
        const ControlPort& p = d.ports[i];
        if (p.kind == ControlKind::trigger) continue;
        const float v = p.defaultValue == p.maximum ? p.minimum : p.maximum;
        return {static_cast<uint32_t>(lv2desc::kAudioPorts + i), p.parameter, v};
    }
    return {0, -1, 0.0f};
}

class LV2Ui : public XvfbSuite<Row> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server) << startError;
        library = std::make_unique<UiLibrary>(GetParam().uiLibrary);
        ASSERT_TRUE(library->descriptor()) << library->error();
        vst = std::make_unique<LoadedPlugin>(GetParam().vstPath);
        ASSERT_TRUE(vst->create());
        const auto rect = vst->plugin->editorRect();
        ASSERT_TRUE(rect);
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }

    const PluginDescription& description() const { return GetParam().description(); }

    std::unique_ptr<UiInstance> open(editorview::HostWindow& parent, lv2uihost::Features features = {}) {
        return std::make_unique<UiInstance>(library->descriptor(), pluginUri(description()), GetParam().bundle,
                                            parent.id(), features);
    }

    // The VST 2 editor as its host window shows it: opened at the effect's
    // current values, then changed while open by change when given.
    cairo_surface_t* captureVst(const std::function<void()>& change = {}) {
        editorview::HostWindow window(width, height, "VST 2");
        EXPECT_EQ(vst->plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()), 1);
        vst->plugin->idleEditorFor(30);
        window.pump();
        if (change) {
            change();
            vst->plugin->idleEditorFor(30);
            window.pump();
        }
        cairo_surface_t* image = window.capture();
        vst->plugin->dispatch(effEditClose);
        return image;
    }

    // Saves both captures beside the test when they differ, for a look.
    void keepOnFailure(cairo_surface_t* ui, cairo_surface_t* vst2, const char* what) {
        if (!HasFailure()) return;
        const std::string base = std::string(GetParam().name) + "_" + what;
        cairo_surface_write_to_png(ui, (base + "_lv2.png").c_str());
        cairo_surface_write_to_png(vst2, (base + "_vst2.png").c_str());
    }

    std::unique_ptr<UiLibrary> library;
    std::unique_ptr<LoadedPlugin> vst;
    int width = 0;
    int height = 0;
};

// Every symbol a library defines, demangled (`nm -C`), one a line.
std::string definedSymbols(const std::string& path) {
    std::string out;
    if (FILE* pipe = popen(("nm -C --defined-only '" + path + "'").c_str(), "r")) {
        char line[2048];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        pclose(pipe);
    }
    return out;
}

TEST_P(LV2Ui, TheLibraryExportsItsDescriptorAloneAndHoldsNoEffect) {
    EXPECT_EQ(exportedSymbols(GetParam().uiLibrary), (std::set<std::string>{"lv2ui_descriptor"}));
    // The editor is there; the effect class and its factory are not.
    std::string ns = GetParam().name;
    for (char& c : ns) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string symbols = definedSymbols(GetParam().uiLibrary);
    ASSERT_FALSE(symbols.empty());
    EXPECT_NE(symbols.find(ns + "::Editor::"), std::string::npos);
    EXPECT_EQ(symbols.find(ns + "::createEffect"), std::string::npos);
    EXPECT_EQ(symbols.find(ns + "::" + GetParam().name + "::"), std::string::npos);
}

TEST_P(LV2Ui, EmbedsTheVst2PanelAsAChildOfTheParentAndTellsItsSize) {
    EXPECT_STREQ(library->descriptor()->URI, (pluginUri(description()) + "#ui").c_str());
    editorview::HostWindow parent(width, height, "LV2 UI");
    ASSERT_TRUE(parent.ok());
    auto ui = open(parent);
    ASSERT_TRUE(ui->ok());
    EXPECT_EQ(ui->resizes(), (std::vector<std::pair<int, int>>{{width, height}}));
    EXPECT_GE(ui->idle(), 0) << "no idle interface";

    Window root = 0, parentOfWidget = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(parent.display(), ui->widget(), &root, &parentOfWidget, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parentOfWidget, parent.id());
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(parent.display(), ui->widget(), &a));
    EXPECT_EQ(a.width, width);
    EXPECT_EQ(a.height, height);
    EXPECT_EQ(a.map_state, IsViewable);

    // At the defaults the panel is the VST 2 editor's, pixel for pixel.
    ui->idleFor(30);
    parent.pump();
    CairoImage lv2(parent.capture());
    CairoImage vst2(captureVst());
    ASSERT_TRUE(lv2.surface && vst2.surface);
    EXPECT_EQ(differingPixels(lv2.surface, vst2.surface), 0);
    keepOnFailure(lv2.surface, vst2.surface, "defaults");
    EXPECT_TRUE(ui->writes().empty()) << "the UI wrote a port without a gesture";
}

TEST_P(LV2Ui, APortEventIsShownAtOnceAsTheVst2EditorShowsThatValue) {
    const Setting s = settingOf(description());
    ASSERT_GE(s.parameter, 0);
    editorview::HostWindow parent(width, height, "LV2 UI");
    auto ui = open(parent);
    ASSERT_TRUE(ui->ok());
    ui->idleFor(30);
    CairoImage before(parent.capture());
    ui->portEvent(s.port, s.value);
    // No idle call in between: the event itself redraws.
    CairoImage after(parent.capture());
    ASSERT_TRUE(before.surface && after.surface);
    EXPECT_GT(differingPixels(before.surface, after.surface), 0) << "port " << s.port << " = " << s.value;

    CairoImage vst2(captureVst([&] {
        vst->plugin->setParameter(s.parameter, lv2desc::normalisedValue(description().ports[s.port - 4], s.value));
    }));
    EXPECT_EQ(differingPixels(after.surface, vst2.surface), 0);
    keepOnFailure(after.surface, vst2.surface, "port_event");

    // The echo of a value the UI holds changes nothing; the default again restores the panel.
    ui->idleFor(30);  // repaints what the VST 2 editor's window covered
    ui->portEvent(s.port, s.value);
    CairoImage echoed(parent.capture());
    EXPECT_EQ(differingPixels(echoed.surface, after.surface), 0);
    ui->portEvent(s.port, description().ports[s.port - 4].defaultValue);
    CairoImage restored(parent.capture());
    EXPECT_EQ(differingPixels(restored.surface, before.surface), 0);
    EXPECT_TRUE(ui->writes().empty()) << "a host's value came back as a write";
}

TEST_P(LV2Ui, BadHostInputIsIgnored) {
    editorview::HostWindow parent(width, height, "LV2 UI");
    {
        // Another plug-in's URI: no UI.
        UiInstance other(library->descriptor(), "http://example.org/not-ours", GetParam().bundle, parent.id());
        EXPECT_FALSE(other.ok());
    }
    auto ui = open(parent);
    ASSERT_TRUE(ui->ok());
    ui->idleFor(20);
    CairoImage before(parent.capture());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double wide = 1.0;
    const uint32_t controls = static_cast<uint32_t>(lv2desc::kAudioPorts + description().numPorts);
    for (uint32_t port : {0u, 3u, controls, controls + 1000u, 0xffffffffu}) ui->portEvent(port, 1.0e6f);
    for (uint32_t port = lv2desc::kAudioPorts; port < controls; ++port) {
        ui->portEvent(port, nan);
        ui->portEventRaw(port, sizeof wide, 0, &wide);          // not a float
        ui->portEventRaw(port, sizeof(float), 77, &inf);        // another protocol
        ui->portEventRaw(port, sizeof(float), 0, nullptr);      // no value
    }
    ui->idleFor(20);
    CairoImage unchanged(parent.capture());
    EXPECT_EQ(differingPixels(unchanged.surface, before.surface), 0);
    // Values beyond a port's range show as its ends.
    const Setting s = settingOf(description());
    const ControlPort& port = description().ports[s.port - 4];
    ui->portEvent(s.port, port.maximum + 1.0e6f);
    CairoImage beyond(parent.capture());
    ui->portEvent(s.port, port.minimum);
    ui->portEvent(s.port, port.maximum);
    CairoImage atMaximum(parent.capture());
    EXPECT_EQ(differingPixels(atMaximum.surface, beyond.surface), 0);
    EXPECT_TRUE(ui->writes().empty());
}

TEST_P(LV2Ui, WorksWithoutTheOptionalFeatures) {
    editorview::HostWindow parent(width, height, "LV2 UI");
    lv2uihost::Features bare;
    bare.parent = bare.resize = bare.touch = false;
    auto ui = open(parent, bare);
    ASSERT_TRUE(ui->ok());
    // Without a parent the window is the root's child, for the host to reparent.
    Window root = 0, parentOfWidget = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(parent.display(), ui->widget(), &root, &parentOfWidget, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parentOfWidget, root);
    const Setting s = settingOf(description());
    ui->portEvent(s.port, s.value);
    ui->idleFor(20);
}

TEST_P(LV2Ui, OutlivesTheHostWindowDestroyedBeforeCleanup) {
    editorview::HostWindow parent(width, height, "LV2 UI");
    auto ui = open(parent);
    ASSERT_TRUE(ui->ok());
    ui->idleFor(20);
    parent.destroy();  // as a host closing its window before it cleans the UI up
    const Setting s = settingOf(description());
    ui->portEvent(s.port, s.value);
    ui->idleFor(20);
    ui.reset();
}

TEST_P(LV2Ui, OpensAndClosesAHundredTimesWithoutGrowth) {
    constexpr int kWarmUp = 10;
    constexpr int kCycles = 100;
    // cairo's and pixman's glyph caches, bounded and process-wide, may still fill a little.
    constexpr long kHeapSlack = 128 * 1024;
    editorview::HostWindow parent(width, height, "LV2 UI");
    const Setting s = settingOf(description());
    long heapBefore = 0;
    int fdsBefore = 0, windowsBefore = 0;
    for (int cycle = 0; cycle < kWarmUp + kCycles; ++cycle) {
        if (cycle == kWarmUp) {
            heapBefore = heapInUse();
            fdsBefore = openDescriptors();
            windowsBefore = windowsUnder(parent.display(), DefaultRootWindow(parent.display()));
        }
        auto ui = open(parent);
        ASSERT_TRUE(ui->ok()) << "cycle " << cycle;
        ui->portEvent(s.port, cycle % 2 ? s.value : description().ports[s.port - 4].defaultValue);
        ui->idle();
        parent.pump();
        ui.reset();
        parent.pump();
    }
    const long heapAfter = heapInUse();
    const int fdsAfter = openDescriptors();
    const int windowsAfter = windowsUnder(parent.display(), DefaultRootWindow(parent.display()));
    std::printf("%s: %d cycles; heap %+ld bytes, descriptors %d -> %d, X windows %d -> %d\n", GetParam().name,
                kCycles, heapAfter - heapBefore, fdsBefore, fdsAfter, windowsBefore, windowsAfter);
    EXPECT_LE(heapAfter - heapBefore, kHeapSlack);
    EXPECT_EQ(fdsAfter, fdsBefore);
    EXPECT_EQ(windowsAfter, windowsBefore);
}

// The size of the UI's window.
std::pair<int, int> windowSize(Display* d, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return {0, 0};
    return {a.width, a.height};
}

// The host's ui:scaleFactor at instantiation sets the size the UI asks for
// and draws at; a new one through the options interface resizes it and asks
// the host again; values that are not finite or not positive change nothing.
// Back at 1 the panel is the VST 2 editor's, pixel for pixel.
TEST_P(LV2Ui, DrawsAtTheHostsScaleFactorAndFollowsItsChanges) {
    const std::pair<int, int> one(width, height), two(2 * width, 2 * height);
    // The parent at the 1x size: the one captured at the end, on screen
    // whatever the panel's size (the UI's window at 2x overhangs it).
    editorview::HostWindow parent(width, height, "LV2 UI at 2x");
    ASSERT_TRUE(parent.ok());
    lv2uihost::Features features;
    features.scaleFactor = 2.0f;
    auto ui = open(parent, features);
    ASSERT_TRUE(ui->ok());
    EXPECT_EQ(ui->resizes(), (std::vector<std::pair<int, int>>{two}));
    EXPECT_EQ(windowSize(parent.display(), ui->widget()), two);
    EXPECT_EQ(ui->scaleFactor(), 2.0f);
    ui->idleFor(20);

    ui->clearLogs();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float bad : {nan, inf, -inf, 0.0f, -1.0f})
        EXPECT_EQ(ui->setScaleFactor(bad), LV2_OPTIONS_ERR_BAD_VALUE) << bad;
    EXPECT_TRUE(ui->resizes().empty());
    EXPECT_EQ(ui->scaleFactor(), 2.0f);

    struct Step {
        float factor;
        std::pair<int, int> size;
    } steps[] = {{1.5f, {int(std::lround(1.5 * width)), int(std::lround(1.5 * height))}}, {1.0f, one}, {2.0f, two},
                 {1.0f, one}};
    for (const Step& step : steps) {
        ui->clearLogs();
        EXPECT_EQ(ui->setScaleFactor(step.factor), LV2_OPTIONS_SUCCESS) << step.factor;
        EXPECT_EQ(ui->resizes(), (std::vector<std::pair<int, int>>{step.size})) << step.factor;
        EXPECT_EQ(windowSize(parent.display(), ui->widget()), step.size) << step.factor;
        EXPECT_EQ(ui->scaleFactor(), step.factor);
        ui->idleFor(20);
    }
    // The same factor again asks for no new size.
    ui->clearLogs();
    EXPECT_EQ(ui->setScaleFactor(1.0f), LV2_OPTIONS_SUCCESS);
    EXPECT_TRUE(ui->resizes().empty());

    // Back at 1, what the window shows is the 1x panel.
    ui->idleFor(30);
    parent.pump();
    CairoImage panel(parent.capture());
    ASSERT_TRUE(panel.surface);
    CairoImage vst2(captureVst());
    EXPECT_EQ(differingPixels(panel.surface, vst2.surface), 0);
    keepOnFailure(panel.surface, vst2.surface, "scale_back_to_1");
    EXPECT_TRUE(ui->writes().empty());
}

// Without ui:scaleFactor (no options, or an option the UI cannot take) the UI
// draws at the scale the display's Xft.dpi asks for, the exact ratio; the
// host's factor, when it gives one, wins over the display's.
TEST_P(LV2Ui, WithoutTheOptionTakesTheDisplaysScale) {
    const std::pair<int, int> one(width, height), atDisplay(int(std::lround(1.5 * width)), int(std::lround(1.5 * height)));
    xftdpi::Setting dpi("144");
    ASSERT_TRUE(dpi.ok());
    editorview::HostWindow parent(width, height, "LV2 UI");
    ASSERT_TRUE(parent.ok());
    struct Case {
        const char* what;
        std::optional<float> factor;
        std::pair<int, int> size;
    } cases[] = {
        {"no options", std::nullopt, atDisplay},
        {"a factor of 0", 0.0f, atDisplay},
        {"a factor of -2", -2.0f, atDisplay},
        {"a factor that is not a number", std::numeric_limits<float>::quiet_NaN(), atDisplay},
        {"the host's factor of 1", 1.0f, one},
    };
    for (const Case& c : cases) {
        lv2uihost::Features features;
        features.scaleFactor = c.factor;
        auto ui = open(parent, features);
        ASSERT_TRUE(ui->ok()) << c.what;
        EXPECT_EQ(ui->resizes(), (std::vector<std::pair<int, int>>{c.size})) << c.what;
        EXPECT_EQ(windowSize(parent.display(), ui->widget()), c.size) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, LV2Ui, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Gestures, through the X server as a user makes them (XTest).
class Gestures : public LV2Ui {
protected:
    Display* display() const { return parentWindow->display(); }

    // Pointer and keys at frame coordinates of the UI, idling between events as a host does.
    void move(int x, int y) {
        int ox = 0, oy = 0;
        parentWindow->origin(ox, oy);
        XTestFakeMotionEvent(display(), -1, ox + x, oy + y, CurrentTime);
        settle();
    }
    void button(bool down) {
        XTestFakeButtonEvent(display(), 1, down, CurrentTime);
        settle();
    }
    void key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display(), sym);
        XTestFakeKeyEvent(display(), code, True, CurrentTime);
        XTestFakeKeyEvent(display(), code, False, CurrentTime);
        settle();
    }
    void settle() {
        XSync(display(), False);
        ui->idleFor(25);
        parentWindow->pump();
    }
    // The UI in a window of its size at the host's scale factor (none: 1).
    void openUi(std::optional<float> scale = std::nullopt) {
        const float s = scale.value_or(1.0f);
        parentWindow = std::make_unique<editorview::HostWindow>(int(std::lround(width * s)),
                                                                int(std::lround(height * s)), "LV2 UI");
        ASSERT_TRUE(parentWindow->ok());
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display(), &event, &error, &major, &minor)) << "no XTest";
        lv2uihost::Features features;
        features.scaleFactor = scale;
        ui = open(*parentWindow, features);
        ASSERT_TRUE(ui->ok());
        settle();
    }

    std::unique_ptr<editorview::HostWindow> parentWindow;
    std::unique_ptr<UiInstance> ui;
};

const Row& rowNamed(const char* name) {
    for (const Row& row : rows())
        if (std::string(row.name) == name) return row;
    return rows().front();
}

// Ilvane's panel: its low gain is port 4 in dB, from -12 to 12 over the
// slider's 185 pixels; its high gain port 5, Reset port 6.
class IlvaneGestures : public Gestures {};

// The same drag at 1x and, by doubled device pixels, at the host's 2x.
TEST_P(IlvaneGestures, DraggingTheLowHandleWritesPortFourInDbInsideATouch) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(openUi(scale == 1.0f ? std::nullopt : std::optional<float>(scale)));
        ui->portEvent(4, -12.0f);  // the handle at the track's left end (68)
        settle();
        ui->clearLogs();
        const auto at = [&](int x) { return static_cast<int>(x * scale); };
        move(at(75), at(30));
        button(true);
        move(at(112), at(30));
        move(at(149), at(30));
        button(false);
        ASSERT_FALSE(ui->writes().empty());
        for (const auto& w : ui->writes()) {
            EXPECT_EQ(w.port, 4u);
            EXPECT_EQ(w.protocol, 0u);
            EXPECT_EQ(w.size, sizeof(float));
        }
        // 74 of 185 pixels: 0.4 of the range, -2.4 dB, as the VST 2 editor's drag sets it.
        EXPECT_NEAR(ui->writes().back().value, -2.4f, 1e-5f);
        EXPECT_EQ(ui->touches().size(), 2u);
        EXPECT_TRUE(ui->touches().front().port == 4 && ui->touches().front().grabbed);
        EXPECT_TRUE(ui->touches().back().port == 4 && !ui->touches().back().grabbed);
        ui.reset();
        parentWindow.reset();
    }
}

TEST_P(IlvaneGestures, TypingAGainWritesThatGainAndResetWritesBothGainsAndTheTrigger) {
    ASSERT_NO_FATAL_FAILURE(openUi());
    ui->clearLogs();
    // The low gain's field: a click to edit, then "6.5" and Return.
    move(300, 30);
    button(true);
    button(false);
    key(XK_End);
    for (int i = 0; i < 12; ++i) key(XK_BackSpace);
    for (KeySym k : {XK_6, XK_period, XK_5, XK_Return}) key(k);
    ASSERT_FALSE(ui->writes().empty());
    EXPECT_EQ(ui->writes().back().port, 4u);
    EXPECT_FLOAT_EQ(ui->writes().back().value, 6.5f);

    // Reset: both gains to 0 dB and the Reset trigger pressed, then released.
    ui->clearLogs();
    move(300, 100);
    button(true);
    button(false);
    std::vector<std::pair<uint32_t, float>> writes;
    for (const auto& w : ui->writes()) writes.emplace_back(w.port, w.value);
    EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, float>>{
                          {4, 0.0f}, {5, 0.0f}, {6, 1.0f}, {4, 0.0f}, {5, 0.0f}, {6, 0.0f}}));
    ASSERT_FALSE(ui->touches().empty());
    EXPECT_EQ(ui->touches().front().port, 6u);
}

INSTANTIATE_TEST_SUITE_P(Plugins, IlvaneGestures, ::testing::Values(rowNamed("Ilvane")),
                         [](const auto& info) { return std::string(info.param.name); });

// Faroll's panel: the low band's cut switch is a toggled port (7), 1 when the
// band is cut, 0 (the band passes) by default.
class FarollGestures : public Gestures {};

TEST_P(FarollGestures, TheCutSwitchWritesItsToggledPortOffAndOnAgain) {
    ASSERT_NO_FATAL_FAILURE(openUi());
    ui->clearLogs();
    for (int click = 0; click < 2; ++click) {
        move(42, 232);
        button(true);
        button(false);
    }
    std::vector<std::pair<uint32_t, float>> writes;
    for (const auto& w : ui->writes()) writes.emplace_back(w.port, w.value);
    EXPECT_EQ(writes, (std::vector<std::pair<uint32_t, float>>{{7, 1.0f}, {7, 0.0f}}));
    ASSERT_EQ(ui->touches().size(), 4u);
    for (const auto& t : ui->touches()) EXPECT_EQ(t.port, 7u);
    // The host switching it shows on the panel.
    ui->idleFor(20);
    CairoImage passing(parentWindow->capture());
    ui->portEvent(7, 1.0f);
    CairoImage cut(parentWindow->capture());
    EXPECT_GT(differingPixels(passing.surface, cut.surface), 0);
}

INSTANTIATE_TEST_SUITE_P(Plugins, FarollGestures, ::testing::Values(rowNamed("Faroll")),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
