// Every editor in a real X11 window on an Xvfb of the test's own: a synthetic
// mouse drag on one control reaches the host as one gesture (begin, rising
// automation, end) for that control's parameter, one table row a plug-in.
// Each run also writes the window as "<name>_editor_window.png".
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "tests/suite/suite_plugins.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/loaded_plugin.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include "hosting/x11_host.h"
#include "tests/suite/editor_drag_x11.h"

namespace {

using suite::DragRow;
using suite::kDrags;

const suite::PluginRow& pluginRow(const char* name) {
    for (const auto& row : suite::plugins())
        if (std::string(row.name) == name) return row;
    std::abort();
}

class EditorWindow : public ::testing::TestWithParam<DragRow> {};

// Opens the plug-in's editor in window, lets it draw, and keeps what the
// window shows as <name><suffix> (lower case) in the working folder.
void openAndSave(LoadedPlugin& p, editorview::HostWindow& window, const char* name,
                 const char* suffix) {
    ASSERT_EQ(p.plugin->dispatch(effEditOpen, 0, 0, window.parentHandle()), 1);
    p.plugin->idleEditorFor(100);
    cairo_surface_t* shot = window.capture();
    ASSERT_TRUE(shot);
    std::string png = std::string(name) + suffix;
    for (char& c : png) c = static_cast<char>(std::tolower(c));
    cairo_surface_write_to_png(shot, png.c_str());
    cairo_surface_destroy(shot);
}

TEST_P(EditorWindow, ADragReachesTheHostAsOneGesture) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    ASSERT_TRUE(server) << error;
    LoadedPlugin p(row.path);
    ASSERT_TRUE(p.create());
    editorview::HostWindow window(row.editorWidth, row.editorHeight, row.name);
    ASSERT_TRUE(window.ok());
    ASSERT_NO_FATAL_FAILURE(openAndSave(p, window, row.name, "_editor_window.png"));

    int ox = 0, oy = 0;
    window.origin(ox, oy);
    p.host.clearCalls();
    suite::fakeDrag(window.display(), ox, oy, drag, [&](int ms) { p.plugin->idleEditorFor(ms); });

    std::vector<VstInt32> order;
    float last = -1;
    for (const auto& c : p.host.calls()) {
        if (c.opcode != audioMasterBeginEdit && c.opcode != audioMasterAutomate &&
            c.opcode != audioMasterEndEdit)
            continue;
        EXPECT_EQ(c.index, drag.index);
        order.push_back(c.opcode);
        if (c.opcode != audioMasterAutomate) continue;
        EXPECT_GT(c.opt, last);  // rising
        last = c.opt;
    }
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), audioMasterBeginEdit);
    EXPECT_EQ(order.back(), audioMasterEndEdit);
    EXPECT_FLOAT_EQ(last, drag.last);
    EXPECT_FLOAT_EQ(p.plugin->getParameter(drag.index), last);
    if (drag.display) {
        EXPECT_EQ(p.plugin->parameterDisplay(drag.index), drag.display);
    }
    p.plugin->dispatch(effEditClose);
}

// At a content scale of 2, as a host that scales VST 2 editors asks for it:
// a window of twice the size, and the drag pressed at the doubled point and
// moved twice as far ends on the value the drag at 1 ends on.
TEST_P(EditorWindow, ADragAtTwiceTheScaleSetsWhatItSetsAtOne) {
    const DragRow& drag = GetParam();
    const suite::PluginRow& row = pluginRow(drag.name);
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    ASSERT_TRUE(server) << error;
    LoadedPlugin p(row.path);
    ASSERT_TRUE(p.create());
    ASSERT_EQ(p.plugin->dispatch(effVendorSpecific, fourCharCode('P', 'r', 'e', 'S'),
                                 fourCharCode('A', 'e', 'C', 's'), nullptr, 2.0f),
              1);
    const auto rect = p.plugin->editorRect();
    ASSERT_TRUE(rect);
    ASSERT_EQ(rect->right - rect->left, 2 * row.editorWidth);
    ASSERT_EQ(rect->bottom - rect->top, 2 * row.editorHeight);
    editorview::HostWindow window(2 * row.editorWidth, 2 * row.editorHeight, row.name);
    ASSERT_TRUE(window.ok());
    ASSERT_NO_FATAL_FAILURE(openAndSave(p, window, row.name, "_editor_window_2x.png"));

    int ox = 0, oy = 0;
    window.origin(ox, oy);
    DragRow doubled = drag;
    doubled.x *= 2, doubled.y *= 2, doubled.dx *= 2, doubled.dy *= 2;
    p.host.clearCalls();
    suite::fakeDrag(window.display(), ox, oy, doubled, [&](int ms) { p.plugin->idleEditorFor(ms); });
    EXPECT_FALSE(p.host.callsWithOpcode(audioMasterBeginEdit).empty());
    EXPECT_FLOAT_EQ(p.plugin->getParameter(drag.index), drag.last);
    p.plugin->dispatch(effEditClose);
}

INSTANTIATE_TEST_SUITE_P(Plugins, EditorWindow, ::testing::ValuesIn(kDrags),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kDrags);

}  // namespace
