// Every editor at a content scale, built in-process through its plug-in's
// factory (all six in one program): the frame and the host's rectangle are
// round(panel size x scale) device pixels, a partial redraw matches a full
// one, a scale set while open takes effect at once, and a gesture made in
// device pixels at 2 or 3 (pressed at the scaled point, dragged the scaled
// distance) tells the host exactly what the same gesture does at 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "gui/resources.h"
#include "plugins/faroll/faroll.h"
#include "plugins/faroll/resources/bitmaps.h"
#include "plugins/gelmira/gelmira.h"
#include "plugins/gelmira/resources/bitmaps.h"
#include "plugins/hoverin/hoverin.h"
#include "plugins/hoverin/resources/bitmaps.h"
#include "plugins/ilvane/ilvane.h"
#include "plugins/ilvane/resources/bitmaps.h"
#include "plugins/tarn/tarn.h"
#include "plugins/tarn/resources/bitmaps.h"
#include "plugins/vesk/vesk.h"
#include "plugins/vesk/resources/bitmaps.h"
#include "tests/suite/row_bitmaps.h"
#include "tests/suite/suite_rows.h"
#include "tests/support/editor_in_process.h"

namespace {

using Lookup = suite::BitmapLookup;

struct ScaleRow {
    const char* name;
    InProcess::Factory factory;
    Lookup bitmaps;
    int width, height;  // the panel, in panel units
};

void PrintTo(const ScaleRow& row, std::ostream* os) { *os << row.name; }

const ScaleRow kRows[] = {
    {"Tarn", &tarn::createEffect, &tarn::bitmaps::findResource, 216, 238},
    {"Vesk", &vesk::createEffect, &vesk::bitmaps::findResource, 633, 141},
    {"Faroll", &faroll::createEffect, &faroll::bitmaps::findResource, 252, 308},
    {"Gelmira", &gelmira::createEffect, &gelmira::bitmaps::findResource, 210, 342},
    {"Hoverin", &hoverin::createEffect, &hoverin::bitmaps::findResource, 360, 98},
    {"Ilvane", &ilvane::createEffect, &ilvane::bitmaps::findResource, 339, 131},
};

const ScaleRow& rowOf(const char* name) {
    for (const ScaleRow& row : kRows)
        if (std::string(row.name) == name) return row;
    std::abort();
}

ERect rectOf(InProcess& p) {
    ERect* rect = nullptr;
    EXPECT_EQ(p.dispatch(effEditGetRect, 0, 0, &rect), 1);
    return rect ? *rect : ERect{};
}

// Pixels of the frame's back buffer that differ from a full draw afresh.
int differingFromAFullDraw(CFrame* frame) {
    cairo_surface_t* fresh =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame->getDeviceWidth(), frame->getDeviceHeight());
    frame->drawTo(fresh);
    cairo_surface_flush(fresh);
    cairo_surface_t* shown = frame->getSurface();
    cairo_surface_flush(shown);
    int n = 0;
    for (int y = 0; y < frame->getDeviceHeight(); ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(shown) +
                                                          y * cairo_image_surface_get_stride(shown));
        const auto* b = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(fresh) +
                                                          y * cairo_image_surface_get_stride(fresh));
        for (int x = 0; x < frame->getDeviceWidth(); ++x) n += (a[x] & 0xffffffu) != (b[x] & 0xffffffu);
    }
    cairo_surface_destroy(fresh);
    return n;
}

class SuiteEditorScale : public ::testing::TestWithParam<ScaleRow> {
protected:
    void SetUp() override { suite::useBitmaps(GetParam().bitmaps); }
    void TearDown() override { suite::useBitmaps(nullptr); }
};

TEST_P(SuiteEditorScale, DrawsAtRoundedDeviceSizeAndRedrawsPartsAsAWhole) {
    const ScaleRow& row = GetParam();
    for (double scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        InProcess p(row.factory);
        ASSERT_TRUE(p.record);
        p.editor()->setContentScale(scale);
        const int w = static_cast<int>(std::lround(row.width * scale));
        const int h = static_cast<int>(std::lround(row.height * scale));
        const ERect before = rectOf(p);  // asked before open, as hosts do
        EXPECT_EQ(before.right - before.left, w);
        EXPECT_EQ(before.bottom - before.top, h);
        p.open();
        ASSERT_TRUE(p.frame());
        EXPECT_EQ(p.frame()->getDeviceWidth(), w);
        EXPECT_EQ(p.frame()->getDeviceHeight(), h);
        p.dispatch(effEditIdle);
        EXPECT_EQ(cairo_surface_status(p.frame()->getSurface()), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(differingFromAFullDraw(p.frame()), 0);
        // Every control moved, then one idle: the dirty views redrawn alone.
        const VstInt32 count = p.effect()->getAeffect()->numParams;
        for (VstInt32 i = 0; i < count; ++i) p.effect()->setParameter(i, i % 2 ? 0.8f : 0.15f);
        p.dispatch(effEditIdle);
        EXPECT_EQ(differingFromAFullDraw(p.frame()), 0);
    }
}

TEST_P(SuiteEditorScale, AScaleSetWhileOpenResizesAtOnce) {
    const ScaleRow& row = GetParam();
    InProcess p(row.factory);
    ASSERT_TRUE(p.record);
    p.open();
    EXPECT_EQ(p.frame()->getDeviceWidth(), row.width);
    p.editor()->setContentScale(2.0);
    EXPECT_EQ(p.editor()->getContentScale(), 2.0);
    EXPECT_EQ(p.frame()->getDeviceWidth(), 2 * row.width);
    EXPECT_EQ(p.frame()->getDeviceHeight(), 2 * row.height);
    const ERect r = rectOf(p);
    EXPECT_EQ(r.right, 2 * row.width);
    EXPECT_EQ(r.bottom, 2 * row.height);
    EXPECT_EQ(differingFromAFullDraw(p.frame()), 0);
    // Hints that are no scale change nothing; others are clamped.
    for (double ignored : {0.0, -1.0, double(NAN), double(INFINITY)}) p.editor()->setContentScale(ignored);
    EXPECT_EQ(p.editor()->getContentScale(), 2.0);
    p.editor()->setContentScale(0.5);
    EXPECT_EQ(p.editor()->getContentScale(), 1.0);
    p.editor()->setContentScale(10.0);
    EXPECT_EQ(p.editor()->getContentScale(), 4.0);
    EXPECT_EQ(p.frame()->getDeviceWidth(), 4 * row.width);
}

// A gesture on one control, in panel units: pressed at (x, y), moved
// (dx, dy) in steps of 5, released. A click when dx and dy are 0.
struct GestureRow {
    const char* name;
    const char* control;
    int x, y;
    int dx, dy;
};


const GestureRow kGestures[] = {
    {"Tarn", "mid gain knob", 107, 157, 0, -40},
    {"Tarn", "limiter switch", 110, 224, 0, 0},
    {"Vesk", "1000 Hz slider", 386, 72, 0, -39},
    {"Faroll", "mid gain knob", 125, 55, 0, -40},
    {"Faroll", "low cut switch", 30, 220, 0, 0},
    {"Faroll", "reset button", 190, 265, 0, 0},
    {"Gelmira", "dry/wet knob", 105, 296, 30, -25},
    {"Hoverin", "feedback knob", 97, 52, 0, -40},
    {"Ilvane", "low slider", 165, 30, 37, 0},
    {"Ilvane", "reset button", 300, 100, 0, 0},
};

// What the host is told (begin, automate with its value, end) during the
// row's gesture made at scale in the frame's device pixels.
using Told = std::vector<std::tuple<VstInt32, VstInt32, float>>;  // opcode, index, value

Told gestureAt(const GestureRow& g, double scale, int knobMode) {
    const ScaleRow& row = rowOf(g.name);
    suite::useBitmaps(row.bitmaps);
    InProcess p(row.factory);
    EXPECT_TRUE(p.record);
    if (!p.record) return {};
    p.editor()->setContentScale(scale);
    p.dispatch(effSetEditKnobMode, 0, knobMode);
    p.open();
    CFrame* frame = p.frame();
    const auto device = [scale](int x, int y) {
        return CPoint(static_cast<int>(std::lround(x * scale)), static_cast<int>(std::lround(y * scale)));
    };
    p.host.clearCalls();
    frame->onDeviceMouseDown(device(g.x, g.y), kLButton);
    const int distance = std::abs(g.dx) + std::abs(g.dy);
    for (int step = 5; step < distance; step += 5)
        frame->onDeviceMouseMoved(device(g.x + g.dx * step / distance, g.y + g.dy * step / distance), kLButton);
    frame->onDeviceMouseMoved(device(g.x + g.dx, g.y + g.dy), kLButton);
    frame->onDeviceMouseUp(device(g.x + g.dx, g.y + g.dy), 0);
    Told told;
    for (const auto& c : p.gestureCalls()) told.emplace_back(c.opcode, c.index, c.opt);
    suite::useBitmaps(nullptr);
    return told;
}

TEST_P(SuiteEditorScale, AScaledGestureSetsWhatItSetsAtOne) {
    const int mode = getGlobalKnobMode();
    int gestures = 0;
    for (const GestureRow& g : kGestures) {
        if (std::string(g.name) != GetParam().name) continue;
        ++gestures;
        SCOPED_TRACE(g.control);
        for (int knobs : {kCircularMode, kLinearMode}) {
            const auto atOne = gestureAt(g, 1.0, knobs);
            ASSERT_GE(atOne.size(), 3u) << "the gesture at 1 reaches no control";
            for (double scale : {2.0, 3.0})
                EXPECT_EQ(gestureAt(g, scale, knobs), atOne) << "scale " << scale << ", knob mode " << knobs;
        }
    }
    EXPECT_GT(gestures, 0);
    setGlobalKnobMode(mode);
    suite::useBitmaps(GetParam().bitmaps);
}

INSTANTIATE_TEST_SUITE_P(Plugins, SuiteEditorScale, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

SUITE_ROWS_MATCH_THE_BUILD(kRows);

}  // namespace
