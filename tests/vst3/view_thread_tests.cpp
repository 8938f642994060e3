// A VST 3 build's view in a real window taking mouse drags on the host's
// user-interface thread, served by its run loop, while another thread
// processes blocks with the host's changes (of the dragged parameter too,
// where the control is a knob, which takes a drag wherever it is turned): no
// race, finite output, and every gesture reaches the host whole.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "hosting/vst3_host.h"
// The X headers last: their macros (None, Bool) clash with GoogleTest's names.
#include "hosting/x11_host.h"
#include "tests/suite/editor_drag_x11.h"

namespace {

using namespace hosting::vst3;

struct Row {
    const char* name;
    const char* path;
    std::vector<ParamID> automated;  // by the processing thread
    bool slider;  // the dragged control keeps its handle where a drag left it
};

TEST(Vst3ViewThreads, DragsWhileProcessingWithChanges) {
    std::string error;
    auto server = editorview::XServer::startXvfb(error);
    ASSERT_TRUE(server) << error;
    for (const Row& row : {Row{"Ilvane", VST3_PATH_Ilvane, {1}, true}, Row{"Hoverin", VST3_PATH_Hoverin, {1, 2}, false}}) {
        SCOPED_TRACE(row.name);
        const suite::DragRow* drag = nullptr;
        for (const auto& d : suite::kDrags)
            if (std::string(d.name) == row.name) drag = &d;
        ASSERT_TRUE(drag);
        auto module = Module::load(row.path, error);
        ASSERT_TRUE(module) << error;
        auto in = Instance::create(module, module->classes()[0].cid, error);
        ASSERT_TRUE(in) << error;
        ASSERT_TRUE(in->start(48000, 128, 32));
        editorview::HostWindow window(400, 400, row.name);
        ASSERT_TRUE(window.ok());
        auto view = AttachedView::open(in->controller(), window.parentHandle(), error);
        ASSERT_TRUE(view) << error;
        view->runFor(50);

        std::atomic<bool> done{false}, finite{true};
        std::thread audio([&] {
            std::vector<float> left(128), right(128);
            for (int b = 0; !done.load(std::memory_order_relaxed); ++b) {
                for (int i = 0; i < 128; ++i) left[i] = right[i] = std::sin(0.05f * float(b * 128 + i)) * 0.5f;
                for (ParamID id : row.automated) in->setParameter(id, ((b + id) % 10) / 9.0, (b * 7 + id) % 128);
                in->processStereo(left, right);
                for (float v : left) finite = finite && std::isfinite(v);
                std::this_thread::yield();
            }
        });
        int ox = 0, oy = 0;
        window.origin(ox, oy);
        // A knob's drag three times; a slider's there, back from where its
        // handle went, and there again.
        suite::DragRow back = *drag;
        if (row.slider) back.x += drag->dx, back.y += drag->dy, back.dx = -drag->dx, back.dy = -drag->dy;
        for (const suite::DragRow* d : {drag, static_cast<const suite::DragRow*>(&back), drag})
            suite::fakeDrag(window.display(), ox, oy, *d, [&](int ms) { view->runFor(ms); });
        done = true;
        audio.join();
        view.reset();
        EXPECT_TRUE(finite);

        int begins = 0, ends = 0, performs = 0;
        for (const HandlerCall& c : in->handler().calls()) {
            if (c.kind == HandlerCall::beginEdit) ++begins;
            if (c.kind == HandlerCall::endEdit) ++ends;
            if (c.kind == HandlerCall::performEdit) ++performs;
        }
        EXPECT_EQ(begins, 3);
        EXPECT_EQ(ends, 3);
        EXPECT_GE(performs, 3);
    }
}

}  // namespace
