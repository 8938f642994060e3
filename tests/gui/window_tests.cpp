// The editor in a real X11 window: a parent window on an Xvfb of the test's
// own, effEditOpen with it, and a synthetic drag through the X server.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>

#include "tests/support/loaded_plugin.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include "hosting/x11_host.h"
#include <X11/extensions/XTest.h>

// Every XSync in the process, the plug-in's included (this program exports
// the symbol, so the library's calls bind here), counted and passed on.
std::atomic<int> gSyncs{0};
extern "C" __attribute__((visibility("default"))) int XSync(Display* display, Bool discard) {
    using Sync = int (*)(Display*, Bool);
    static Sync next = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "XSync"));
    gSyncs.fetch_add(1);
    return next(display, discard);
}

namespace {

// Each test: an Xvfb of its own and the probe plug-in made on it.
class EditorWindow : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        server = editorview::XServer::startXvfb(error);
        ASSERT_TRUE(server) << error;
        ASSERT_TRUE(p.create());
    }
    std::unique_ptr<editorview::XServer> server;
    LoadedPlugin p{PLUGIN_PATH_GuiProbe};  // closed before its server
};

// An open editor idled while nothing happens makes no round trip to the X
// server: a host idles it tens of times a second for as long as it is open.
TEST_F(EditorWindow, IdleWithNothingToDoWaitsForNoAnswer) {
    editorview::HostWindow window(200, 120, "probe");
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(p.plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()), 1);
    p.plugin->idleEditorFor(200);  // the first exposes are drawn
    window.pump();

    gSyncs = 0;
    p.plugin->idleEditorFor(200);
    EXPECT_EQ(gSyncs.load(), 0);

    // A change still reaches the screen.
    p.plugin->setParameter(0, 0.9f);
    p.plugin->idleEditorFor(50);
    EXPECT_GT(gSyncs.load(), 0);
    p.plugin->dispatch(effEditClose);
}

TEST_F(EditorWindow, SyntheticDragInARealWindowReachesTheHost) {
    editorview::HostWindow window(200, 120, "probe");
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(p.plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()), 1);
    p.plugin->idleEditorFor(100);

    // The window shows the panel: the frame's background is not the parent's black.
    cairo_surface_t* shot = window.capture();
    ASSERT_TRUE(shot);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shot));
    EXPECT_NE(px[5 * cairo_image_surface_get_stride(shot) / 4 + 100] & 0xffffff, 0u);
    cairo_surface_write_to_png(shot, "gui_probe_window.png");
    cairo_surface_destroy(shot);

    // Drag the level handle (at 55..65 for 0.5) 18 pixels right.
    int ox = 0, oy = 0;
    window.origin(ox, oy);
    Display* d = window.display();
    p.host.clearCalls();
    XTestFakeMotionEvent(d, -1, ox + 58, oy + 25, 0);
    XTestFakeButtonEvent(d, 1, True, 0);
    XFlush(d);
    p.plugin->idleEditorFor(50);
    for (int dx = 3; dx <= 18; dx += 3) {
        XTestFakeMotionEvent(d, -1, ox + 58 + dx, oy + 25, 0);
        XFlush(d);
        p.plugin->idleEditorFor(20);
    }
    XTestFakeButtonEvent(d, 1, False, 0);
    XFlush(d);
    p.plugin->idleEditorFor(100);

    const auto calls = p.host.calls();
    std::vector<VstInt32> order;
    for (const auto& c : calls)
        if (c.opcode == audioMasterBeginEdit || c.opcode == audioMasterAutomate || c.opcode == audioMasterEndEdit) {
            EXPECT_EQ(c.index, 0);
            order.push_back(c.opcode);
        }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), audioMasterBeginEdit);
    EXPECT_EQ(order.back(), audioMasterEndEdit);
    EXPECT_NEAR(p.plugin->getParameter(0), 0.7f, 1e-6);
    p.plugin->dispatch(effEditClose);
}

TEST_F(EditorWindow, ABadParentWindowLeavesTheEditorOffscreen) {
    EXPECT_EQ(p.plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{0x7fffff0})), 1);
    p.plugin->dispatch(effEditIdle);
    p.plugin->dispatch(effEditClose);
}

TEST_F(EditorWindow, HostDestroyingItsWindowBeforeCloseIsSurvived) {
    editorview::HostWindow window(200, 120, "probe");
    ASSERT_TRUE(window.ok());
    ASSERT_EQ(p.plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()), 1);
    p.plugin->idleEditorFor(50);
    window.destroy();
    p.plugin->setParameter(0, 0.9f);  // something to redraw into the vanished window
    p.plugin->idleEditorFor(50);
    p.plugin->dispatch(effEditClose);
    EXPECT_EQ(p.plugin->dispatch(effEditOpen), 1);  // offscreen from now on
    p.plugin->dispatch(effEditClose);
}

}  // namespace
