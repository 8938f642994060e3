// The VST 3 builds' editors as plug-in views, opened by our host side in a
// real X11 window on an Xvfb of the test's own and served only by the host's
// run loop: the panel the VST 2 build shows, one drag reaching the host as
// begin/perform/end with the VST 2 build's values, host changes redrawn, the
// view's answers on types and sizes, and 100 attach/remove cycles that give
// back everything. Each run writes the view as "<name>_vst3_view.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hosting/vst3_host.h"
#include "tests/suite/suite_plugins.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/loaded_plugin.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include "hosting/x11_host.h"
#include "tests/suite/editor_drag_x11.h"
#include "tests/support/process_resources.h"
#include "tests/support/xft_dpi.h"
#include "tests/support/xvfb_suite.h"

namespace {

using namespace hosting::vst3;
using suite::DragRow;
using suite::kDrags;

#ifndef VIEW_CYCLES
#define VIEW_CYCLES 100
#endif

const char* vst3Path(const std::string& name) {
    if (name == "Tarn") return VST3_PATH_Tarn;
    if (name == "Vesk") return VST3_PATH_Vesk;
    if (name == "Faroll") return VST3_PATH_Faroll;
    if (name == "Gelmira") return VST3_PATH_Gelmira;
    if (name == "Hoverin") return VST3_PATH_Hoverin;
    if (name == "Ilvane") return VST3_PATH_Ilvane;
    return "";
}

const suite::PluginRow& pluginRow(const std::string& name) {
    for (const auto& row : suite::plugins())
        if (name == row.name) return row;
    std::abort();
}

// The children the view made in the host's window: (width, height, viewable).
struct Child {
    int width, height;
    bool viewable;
};
std::vector<Child> childrenOf(Display* d, Window parent) {
    XSync(d, False);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<Child> out;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return out;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(d, children[i], &a))
            out.push_back({a.width, a.height, a.map_state == IsViewable});
    }
    if (children) XFree(children);
    return out;
}

// Pixels that differ between two captures of the same size (-1: sizes differ).
long differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
    long n = 0;
    for (int y = 0; y < h; ++y) {
        auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x) n += (ra[x] & 0xffffff) != (rb[x] & 0xffffff);
    }
    return n;
}

// Empty when every performEdit lies within a beginEdit and an endEdit of its
// own parameter and every begin is ended; otherwise the first fault.
std::string bracketFault(const std::vector<HandlerCall>& calls) {
    std::vector<ParamID> open;
    auto isOpen = [&](ParamID id) { return std::find(open.begin(), open.end(), id) != open.end(); };
    for (const HandlerCall& c : calls) {
        const std::string id = std::to_string(c.id);
        if (c.kind == HandlerCall::beginEdit) {
            if (isOpen(c.id)) return "a second begin of " + id;
            open.push_back(c.id);
        } else if (c.kind == HandlerCall::endEdit) {
            if (!isOpen(c.id)) return "an end of " + id + " without its begin";
            open.erase(std::find(open.begin(), open.end(), c.id));
        } else if (c.kind == HandlerCall::performEdit && !isOpen(c.id)) {
            return "a change of " + id + " outside its gesture";
        }
    }
    return open.empty() ? "" : "a gesture of " + std::to_string(open.front()) + " never ended";
}

struct Capture {
    explicit Capture(cairo_surface_t* s) : surface(s) {}
    ~Capture() {
        if (surface) cairo_surface_destroy(surface);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    cairo_surface_t* surface;
};

class Vst3View : public XvfbSuite<DragRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(server) << startError;
        std::string error;
        module = Module::load(vst3Path(GetParam().name), error);
        ASSERT_TRUE(module) << error;
        instance = newInstance();
        ASSERT_TRUE(instance);
    }
    std::unique_ptr<Instance> newInstance() {
        std::string error;
        auto made = Instance::create(module, module->classes().at(0).cid, error);
        EXPECT_TRUE(made) << error;
        if (made) {
            EXPECT_TRUE(made->start(44100, 512, 32));
        }
        return made;
    }
    // A parameter flush, as hosts send while nothing plays: the queued
    // changes, no frames.
    void flush(Instance& i) { EXPECT_EQ(i.process(static_cast<float**>(nullptr), nullptr, 0), kResultOk); }

    std::shared_ptr<Module> module;
    std::unique_ptr<Instance> instance;
};

// The view in a real window: the VST 2 build's panel, pixel for pixel; the
// drag as one begin/perform/end gesture with the values the VST 2 build
// automates, taken by the component at once (with no host forwarding it);
// a change from the host redrawn as the VST 2 editor draws it.
TEST_P(Vst3View, ShowsThePanelTakesAGestureAndRedrawsHostChanges) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);

    // The VST 2 build, the same drag in its editor.
    LoadedPlugin vst2(row.path);
    ASSERT_TRUE(vst2.create());
    editorview::HostWindow window2(row.editorWidth, row.editorHeight, "VST 2");
    ASSERT_TRUE(window2.ok());
    ASSERT_EQ(vst2.plugin->dispatch(effEditOpen, 0, 0, window2.parentHandle()), 1);
    vst2.plugin->idleEditorFor(100);
    Capture panel2(window2.capture());
    int ox = 0, oy = 0;
    window2.origin(ox, oy);
    vst2.host.clearCalls();
    suite::fakeDrag(window2.display(), ox, oy, drag, [&](int ms) { vst2.plugin->idleEditorFor(ms); });
    std::vector<float> automated;
    for (const auto& c : vst2.host.callsWithOpcode(audioMasterAutomate)) automated.push_back(c.opt);
    ASSERT_FALSE(automated.empty());
    // Then a change from the host. (Captured now: windows on a server with no
    // window manager lie on top of each other.)
    const float hostValue = 0.25f;
    vst2.plugin->setParameter(drag.index, hostValue);
    vst2.plugin->idleEditorFor(100);
    Capture changed2(window2.capture());
    vst2.plugin->dispatch(effEditClose);
    window2.destroy();

    // The VST 3 build's view in a window of the size it reports.
    editorview::HostWindow window3(row.editorWidth, row.editorHeight, "VST 3");
    ASSERT_TRUE(window3.ok());
    std::string error;
    auto view = AttachedView::open(instance->controller(), window3.parentHandle(), error);
    ASSERT_TRUE(view) << error;
    EXPECT_EQ(view->size().left, 0);
    EXPECT_EQ(view->size().top, 0);
    EXPECT_EQ(view->size().getWidth(), row.editorWidth);
    EXPECT_EQ(view->size().getHeight(), row.editorHeight);
    auto children = childrenOf(window3.display(), window3.id());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].width, row.editorWidth);
    EXPECT_EQ(children[0].height, row.editorHeight);
    EXPECT_TRUE(children[0].viewable);
    EXPECT_EQ(view->frame().handlerCount(), 2u);  // the X connection and the idle timer

    view->runFor(100);
    {
        Capture panel3(window3.capture());
        ASSERT_TRUE(panel2.surface && panel3.surface);
        std::string png = std::string(row.name) + "_vst3_view.png";
        for (char& c : png) c = static_cast<char>(std::tolower(c));
        cairo_surface_write_to_png(panel3.surface, png.c_str());
        EXPECT_EQ(differingPixels(panel2.surface, panel3.surface), 0) << "not the VST 2 build's panel";
    }

    window3.origin(ox, oy);
    instance->handler().clear();
    suite::fakeDrag(window3.display(), ox, oy, drag, [&](int ms) { view->runFor(ms); });
    std::vector<HandlerCall::Kind> order;
    std::vector<float> performed;
    for (const HandlerCall& c : instance->handler().calls()) {
        if (c.kind != HandlerCall::beginEdit && c.kind != HandlerCall::performEdit && c.kind != HandlerCall::endEdit)
            continue;
        EXPECT_EQ(c.id, static_cast<ParamID>(drag.index));
        order.push_back(c.kind);
        if (c.kind == HandlerCall::performEdit) performed.push_back(static_cast<float>(c.value));
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(bracketFault(instance->handler().calls()), "");
    EXPECT_EQ(order.front(), HandlerCall::beginEdit);
    EXPECT_EQ(order.back(), HandlerCall::endEdit);
    ASSERT_FALSE(performed.empty());
    EXPECT_EQ(performed.back(), automated.back());
    EXPECT_FLOAT_EQ(performed.back(), drag.last);
    EXPECT_EQ(instance->parameterValue(drag.index), double(automated.back()));

    // The component took the value itself: its state is that of an instance
    // the host gave the value to.
    auto told = newInstance();
    ASSERT_TRUE(told);
    told->setParameter(drag.index, automated.back());
    flush(*told);
    EXPECT_EQ(instance->componentState(), told->componentState());

    // A host change (controller and processor, as hosts send it) shows as the
    // VST 2 editor shows the same value.
    Capture before3(window3.capture());
    instance->setParameter(drag.index, hostValue);
    flush(*instance);
    view->runFor(100);
    Capture changed3(window3.capture());
    EXPECT_GT(differingPixels(before3.surface, changed3.surface), 0) << "the host's change was not drawn";
    EXPECT_EQ(differingPixels(changed2.surface, changed3.surface), 0) << "not drawn as the VST 2 build draws it";

}

// A Reset button clicked in the view: every band it sets reaches the host as
// a gesture of its own, within the Reset's, and the controller keeps the
// values. For the plug-ins with a Reset button.
struct ResetRow {
    const char* name;
    int x, y;  // the button, on the panel
    ParamID reset;
    std::vector<std::pair<ParamID, double>> bands;  // what the Reset sets them to
};
const ResetRow kResets[] = {
    {"Faroll", 200, 275, 9, {{0, 0.5}, {1, 0.5}, {2, 0.5}, {3, 1}, {4, 1}, {5, 1}, {6, 0.5}, {7, 0.5}, {8, 0.5}}},
    {"Ilvane", 306, 102, 2, {{0, 0.5}, {1, 0.5}}},
};

TEST_P(Vst3View, AResetReachesTheHostAsAGestureForEveryBand) {
    const ResetRow* reset = nullptr;
    for (const ResetRow& r : kResets)
        if (std::string(r.name) == GetParam().name) reset = &r;
    if (!reset) GTEST_SKIP() << GetParam().name << " has no Reset button";
    const suite::PluginRow& row = pluginRow(GetParam().name);
    for (const auto& [id, value] : reset->bands) instance->setParameter(id, value == 1 ? 0.0 : 0.9);
    flush(*instance);
    editorview::HostWindow window(row.editorWidth, row.editorHeight, "VST 3");
    ASSERT_TRUE(window.ok());
    std::string error;
    auto view = AttachedView::open(instance->controller(), window.parentHandle(), error);
    ASSERT_TRUE(view) << error;
    view->runFor(50);
    instance->handler().clear();
    int ox = 0, oy = 0;
    window.origin(ox, oy);
    XTestFakeMotionEvent(window.display(), -1, ox + reset->x, oy + reset->y, 0);
    XTestFakeButtonEvent(window.display(), 1, True, 0);
    XFlush(window.display());
    view->runFor(50);
    XTestFakeButtonEvent(window.display(), 1, False, 0);
    XFlush(window.display());
    view->runFor(50);

    const auto calls = instance->handler().calls();
    EXPECT_EQ(bracketFault(calls), "");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().kind, HandlerCall::beginEdit);
    EXPECT_EQ(calls.front().id, reset->reset);
    EXPECT_EQ(calls.back().kind, HandlerCall::endEdit);
    EXPECT_EQ(calls.back().id, reset->reset);
    for (const auto& [id, value] : reset->bands) {
        auto at = std::find_if(calls.begin(), calls.end(), [&](const HandlerCall& c) {
            return c.id == id && c.kind <= HandlerCall::endEdit;
        });
        ASSERT_GE(std::distance(at, calls.end()), 3) << "no gesture for " << id;
        EXPECT_EQ(at[0].kind, HandlerCall::beginEdit);
        EXPECT_EQ(at[1].kind, HandlerCall::performEdit);
        EXPECT_EQ(at[1].value, value) << id;
        EXPECT_EQ(at[2].kind, HandlerCall::endEdit);
        EXPECT_EQ(instance->parameterValue(id), value) << id;
    }
}

// The wheel and keys the host hands the view go to the control under the
// pointer, and the one last clicked, as gestures of their own.
TEST_P(Vst3View, WheelAndKeysFromTheHostReachTheControls) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);
    editorview::HostWindow window(row.editorWidth, row.editorHeight, "VST 3");
    ASSERT_TRUE(window.ok());
    std::string error;
    auto view = AttachedView::open(instance->controller(), window.parentHandle(), error);
    ASSERT_TRUE(view) << error;
    view->runFor(50);
    EXPECT_EQ(view->view()->onKeyDown(0, KEY_UP, 0), kResultFalse) << "no control has the keys yet";

    int ox = 0, oy = 0;
    window.origin(ox, oy);
    XTestFakeMotionEvent(window.display(), -1, ox + drag.x, oy + drag.y, 0);
    XTestFakeButtonEvent(window.display(), 1, True, 0);
    XTestFakeButtonEvent(window.display(), 1, False, 0);
    XFlush(window.display());
    view->runFor(50);
    const double start = instance->parameterValue(drag.index);
    struct Step {
        const char* what;
        std::function<tresult()> send;
        double value;  // where the control ends
    } steps[] = {
        {"wheel up", [&] { return view->view()->onWheel(1.0f); }, start + 0.1},
        {"Down", [&] { return view->view()->onKeyDown(0, KEY_DOWN, 0); }, start},
        {"Shift+Up", [&] { return view->view()->onKeyDown(0, KEY_UP, kShiftKey); }, start + 0.01},
    };
    for (const Step& step : steps) {
        instance->handler().clear();
        EXPECT_EQ(step.send(), kResultTrue) << step.what;
        const auto calls = instance->handler().calls();
        EXPECT_EQ(bracketFault(calls), "") << step.what;
        ASSERT_EQ(calls.size(), 3u) << step.what;
        EXPECT_EQ(calls[1].id, static_cast<ParamID>(drag.index)) << step.what;
        EXPECT_NEAR(calls[1].value, step.value, 1e-6) << step.what;
    }
    EXPECT_EQ(view->view()->onKeyDown('a', 0, 0), kResultFalse) << "a letter moves no knob or slider";
}

// What the view answers before and around attaching: the X11 window type
// only, a fixed size, one view at a time, a bad parent refused, and a view
// that outlives its controller's terminate.
TEST_P(Vst3View, AnswersTypesSizesAndMisuse) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);
    IEditController* controller = instance->controller();
    EXPECT_EQ(controller->createView("another"), nullptr);
    EXPECT_EQ(controller->createView(nullptr), nullptr);
    auto view = Ref<IPlugView>::adopt(controller->createView(kEditorViewType));
    ASSERT_TRUE(view);
    EXPECT_EQ(controller->createView(kEditorViewType), nullptr) << "a second view of the one editor";
    EXPECT_TRUE(Ref<IParameterFinder>::query(view.get()));
    EXPECT_TRUE(Ref<IPlugViewContentScaleSupport>::query(view.get()));

    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    for (const char* other : {"HWND", "NSView", "X11EmbedWindowI", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse) << other;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);

    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), row.editorWidth);
    EXPECT_EQ(size.getHeight(), row.editorHeight);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
    EXPECT_EQ(view->canResize(), kResultFalse);
    ViewRect same{10, 20, 10 + row.editorWidth, 20 + row.editorHeight};
    EXPECT_EQ(view->onSize(&same), kResultOk);
    ViewRect larger{0, 0, row.editorWidth + 50, row.editorHeight};
    EXPECT_EQ(view->onSize(&larger), kResultFalse);
    ViewRect wanted{5, 7, 900, 900};
    EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
    EXPECT_EQ(wanted.left, 5);
    EXPECT_EQ(wanted.top, 7);
    EXPECT_EQ(wanted.getWidth(), row.editorWidth);
    EXPECT_EQ(wanted.getHeight(), row.editorHeight);

    auto frame = PlugFrame::create();
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    editorview::HostWindow window(row.editorWidth, row.editorHeight, "VST 3");
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(view->attached(window.parentHandle(), "HWND"), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t{0x7fffff0}), kPlatformTypeX11EmbedWindowID),
              kResultFalse);
    EXPECT_EQ(frame->handlerCount(), 0u);
    EXPECT_EQ(view->removed(), kResultFalse) << "nothing attached";

    ASSERT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultFalse);
    frame->runFor(50);
    ParamID found = 12345;
    EXPECT_EQ(Ref<IParameterFinder>::query(view.get())->findParameter(drag.x, drag.y, found), kResultTrue);
    EXPECT_EQ(found, static_cast<ParamID>(drag.index));
    EXPECT_EQ(Ref<IParameterFinder>::query(view.get())->findParameter(-5, -5, found), kResultFalse);

    // A drag still held when the host removes the view ends its gesture.
    int ox = 0, oy = 0;
    window.origin(ox, oy);
    instance->handler().clear();
    XTestFakeMotionEvent(window.display(), -1, ox + drag.x, oy + drag.y, 0);
    XTestFakeButtonEvent(window.display(), 1, True, 0);
    XFlush(window.display());
    frame->runFor(50);
    ASSERT_EQ(view->removed(), kResultOk);
    XTestFakeButtonEvent(window.display(), 1, False, 0);
    XFlush(window.display());
    const auto held = instance->handler().calls();
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front().kind, HandlerCall::beginEdit);
    EXPECT_EQ(held.back().kind, HandlerCall::endEdit);
    EXPECT_EQ(bracketFault(held), "");
    EXPECT_EQ(frame->handlerCount(), 0u);
    ASSERT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);

    // A frame changed while attached takes the run loop's registrations along.
    auto other = PlugFrame::create();
    ASSERT_EQ(view->setFrame(other.get()), kResultOk);
    EXPECT_EQ(frame->handlerCount(), 0u);
    EXPECT_EQ(other->handlerCount(), 2u);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(other->handlerCount(), 0u);
    EXPECT_TRUE(childrenOf(window.display(), window.id()).empty());

    // Attached again, then the host terminates the controller before removing
    // the view: the editor closes with the effect, and the view is inert.
    ASSERT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    other->runFor(20);
    instance.reset();
    EXPECT_EQ(other->handlerCount(), 0u);
    EXPECT_TRUE(childrenOf(window.display(), window.id()).empty());
    EXPECT_EQ(view->getSize(&size), kResultFalse);
    EXPECT_EQ(view->removed(), kResultFalse);
    EXPECT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kInvalidArgument);
    view->setFrame(nullptr);
}

// The host's content scale: before attaching it sets the size the view
// reports and opens at; while attached the panel takes the new size at once
// and the view asks the frame for it. Factors that are not finite or not
// positive change nothing. A drag at 2x, by doubled device pixels, sets what
// the same drag sets at 1x, and the parameter finder takes device pixels.
TEST_P(Vst3View, TakesTheHostsContentScaleBeforeAndWhileAttached) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);
    const int w = row.editorWidth, h = row.editorHeight;
    auto view = Ref<IPlugView>::adopt(instance->controller()->createView(kEditorViewType));
    ASSERT_TRUE(view);
    auto scaling = Ref<IPlugViewContentScaleSupport>::query(view.get());
    ASSERT_TRUE(scaling);
    auto sizeOf = [&] {
        ViewRect r{};
        EXPECT_EQ(view->getSize(&r), kResultTrue);
        return std::make_pair(r.getWidth(), r.getHeight());
    };
    ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
    EXPECT_EQ(sizeOf(), std::make_pair(2 * w, 2 * h));
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity(), 0.0f, -1.0f, -0.0f}) {
        EXPECT_EQ(scaling->setContentScaleFactor(bad), kResultFalse) << bad;
        EXPECT_EQ(sizeOf(), std::make_pair(2 * w, 2 * h)) << bad;
    }
    ViewRect wanted{0, 0, w, h};
    EXPECT_EQ(view->checkSizeConstraint(&wanted), kResultTrue);
    EXPECT_EQ(std::make_pair(wanted.getWidth(), wanted.getHeight()), std::make_pair(2 * w, 2 * h));
    EXPECT_EQ(view->onSize(&wanted), kResultOk);

    // Attached at 2: the child window is the doubled size, and nothing asks
    // the frame for a size the host already has.
    editorview::HostWindow window(2 * w, 2 * h, "VST 3 at 2x");
    ASSERT_TRUE(window.ok());
    auto frame = PlugFrame::create();
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(window.parentHandle(), kPlatformTypeX11EmbedWindowID), kResultOk);
    frame->runFor(50);
    auto children = childrenOf(window.display(), window.id());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(std::make_pair(children[0].width, children[0].height), std::make_pair(2 * w, 2 * h));
    EXPECT_FALSE(frame->lastResize());
    ParamID found = 12345;
    EXPECT_EQ(Ref<IParameterFinder>::query(view.get())->findParameter(2 * drag.x, 2 * drag.y, found), kResultTrue);
    EXPECT_EQ(found, static_cast<ParamID>(drag.index));

    // The same drag at doubled device coordinates ends on the same value.
    int ox = 0, oy = 0;
    window.origin(ox, oy);
    DragRow doubled = drag;
    doubled.x *= 2, doubled.y *= 2, doubled.dx *= 2, doubled.dy *= 2;
    instance->handler().clear();
    suite::fakeDrag(window.display(), ox, oy, doubled, [&](int ms) { frame->runFor(ms); });
    std::vector<HandlerCall> edits;
    for (const HandlerCall& c : instance->handler().calls())
        if (c.kind == HandlerCall::performEdit) edits.push_back(c);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.back().id, static_cast<ParamID>(drag.index));
    EXPECT_FLOAT_EQ(static_cast<float>(edits.back().value), drag.last);
    EXPECT_EQ(bracketFault(instance->handler().calls()), "");

    // While attached: each new factor resizes the panel and its window and
    // asks the frame for the new size; a bad one asks for nothing.
    struct Step {
        float factor;
        int width, height;
    } steps[] = {{1.0f, w, h}, {1.5f, int(std::lround(1.5 * w)), int(std::lround(1.5 * h))}, {2.0f, 2 * w, 2 * h}};
    for (const Step& step : steps) {
        ASSERT_EQ(scaling->setContentScaleFactor(step.factor), kResultTrue) << step.factor;
        frame->runFor(30);
        ASSERT_TRUE(frame->lastResize()) << step.factor;
        EXPECT_EQ(std::make_pair(frame->lastResize()->getWidth(), frame->lastResize()->getHeight()),
                  std::make_pair(step.width, step.height)) << step.factor;
        EXPECT_EQ(sizeOf(), std::make_pair(step.width, step.height)) << step.factor;
        children = childrenOf(window.display(), window.id());
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(std::make_pair(children[0].width, children[0].height), std::make_pair(step.width, step.height))
            << step.factor;
    }
    const ViewRect last = *frame->lastResize();
    EXPECT_EQ(scaling->setContentScaleFactor(std::numeric_limits<float>::quiet_NaN()), kResultFalse);
    EXPECT_EQ(scaling->setContentScaleFactor(0.0f), kResultFalse);
    EXPECT_EQ(frame->lastResize()->getWidth(), last.getWidth());
    EXPECT_EQ(sizeOf(), std::make_pair(2 * w, 2 * h));
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}

// Without the host's scale, the view takes the one the display's Xft.dpi asks
// for, the exact ratio (144 dpi: 1.5); the host's, when it comes, wins.
TEST_P(Vst3View, WithoutAHostScaleTakesTheDisplays) {
    const suite::PluginRow& row = pluginRow(GetParam().name);
    const int w = row.editorWidth, h = row.editorHeight;
    const std::pair<int, int> atDisplay(int(std::lround(1.5 * w)), int(std::lround(1.5 * h)));
    {
        xftdpi::Setting dpi("144");
        auto view = Ref<IPlugView>::adopt(instance->controller()->createView(kEditorViewType));
        ASSERT_TRUE(view);
        ViewRect r{};
        ASSERT_EQ(view->getSize(&r), kResultTrue);
        EXPECT_EQ(std::make_pair(r.getWidth(), r.getHeight()), atDisplay);
        ASSERT_EQ(Ref<IPlugViewContentScaleSupport>::query(view.get())->setContentScaleFactor(1.0f), kResultTrue);
        ASSERT_EQ(view->getSize(&r), kResultTrue);
        EXPECT_EQ(std::make_pair(r.getWidth(), r.getHeight()), std::make_pair(w, h));
    }
    // Through our host, attached at the display's scale.
    xftdpi::Setting dpi("144");
    editorview::HostWindow window(atDisplay.first, atDisplay.second, "VST 3 at the display's scale");
    ASSERT_TRUE(window.ok());
    std::string error;
    auto attached = AttachedView::open(instance->controller(), window.parentHandle(), error);
    ASSERT_TRUE(attached) << error;
    EXPECT_EQ(std::make_pair(attached->size().getWidth(), attached->size().getHeight()), atDisplay);
    const auto children = childrenOf(window.display(), window.id());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(std::make_pair(children[0].width, children[0].height), atDisplay);
}

// Attached and removed 100 times: afterwards no more heap, descriptors or X
// windows than after the first few, the run loop empty each time, and the
// controller's references as they were.
TEST_P(Vst3View, AttachAndRemoveAHundredTimesLeavesNothingBehind) {
    const suite::PluginRow& row = pluginRow(GetParam().name);
    editorview::HostWindow window(row.editorWidth, row.editorHeight, "VST 3");
    ASSERT_TRUE(window.ok());
    IEditController* controller = instance->controller();
    const uint32 references = controller->addRef() - 1;
    controller->release();
    constexpr int kWarmUp = 5;
    long heapBefore = 0;
    int fdsBefore = 0, windowsBefore = 0;
    for (int cycle = 0; cycle < kWarmUp + VIEW_CYCLES; ++cycle) {
        if (cycle == kWarmUp) {
            heapBefore = resources::heapInUse();
            fdsBefore = resources::openDescriptors();
            windowsBefore = resources::windowsOnServer();
        }
        std::string error;
        auto view = AttachedView::open(controller, window.parentHandle(), error);
        ASSERT_TRUE(view) << "cycle " << cycle << ": " << error;
        view->runFor(2);
        ASSERT_EQ(view->frame().handlerCount(), 2u);
        view->frame().addRef();
        auto frame = Ref<PlugFrame>::adopt(&view->frame());
        view.reset();
        ASSERT_EQ(frame->handlerCount(), 0u) << "cycle " << cycle;
        window.pump();
    }
    const long heapGrowth = resources::heapInUse() - heapBefore;
    std::printf("%s: %d cycles; heap %+ld bytes, descriptors %d -> %d, X windows %d -> %d\n", row.name,
                VIEW_CYCLES, heapGrowth, fdsBefore, resources::openDescriptors(), windowsBefore,
                resources::windowsOnServer());
    // Room for the process-wide caches of cairo and fontconfig (bounded); a
    // leak of a frame or its window a cycle is far more.
    EXPECT_LE(heapGrowth, 64 * 1024);
    EXPECT_EQ(resources::openDescriptors(), fdsBefore);
    EXPECT_EQ(resources::windowsOnServer(), windowsBefore);
    EXPECT_EQ(controller->addRef() - 1, references);
    controller->release();
}

INSTANTIATE_TEST_SUITE_P(Plugins, Vst3View, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kDrags);

}  // namespace
