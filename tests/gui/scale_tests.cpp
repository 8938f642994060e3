// Frames at a scale: device pixels for the back buffer, panel units for the
// views and their input; bitmaps from the painted set of the scale, filtered
// from the next larger one between sets, never bleeding across a strip's
// frames; partial redraws that match a full one. The program has a resource
// table of its own, painted at start, with sets at 1, 2 and 3 and gaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "gui/resources.h"
#include "gui/vstgui.h"
#include "tests/support/png_bytes.h"

namespace {

enum : long {
    kStrip = 1,      // 3 frames of 10 x 10, red, green, blue; sets 1, 2, 3
    kOnly1 = 2,      // the same strip at 1 only
    kOnly1And3 = 3,  // at 1 and 3
    kWrongSize = 4,  // at 1, and a "set 2" of the wrong size
    kPattern = 5,    // 40 x 30, every pixel differs; sets 1 and 2
    kHandle = 6,     // 6 x 8, white (transparent) around a dark core; sets 1 and 2
};

using testpng::pngOf;

uint32_t& pixel(cairo_surface_t* s, int x, int y) {
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                       y * cairo_image_surface_get_stride(s))[x];
}

// Frame i of the strip painted at set: channel i (red, green, blue) bright,
// darker the larger the set, so a draw shows which set it came from.
uint32_t stripColour(int frame, int set) {
    const uint32_t level = 255u - 40u * static_cast<uint32_t>(set - 1);
    return 0xff000000u | (level << (16 - 8 * frame));
}

std::vector<unsigned char> strip(int set, int frameSize = 10) {
    const int side = frameSize * set;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side * 3);
    cairo_surface_flush(s);
    for (int y = 0; y < side * 3; ++y)
        for (int x = 0; x < side; ++x) pixel(s, x, y) = stripColour(y / side, set);
    cairo_surface_mark_dirty(s);
    return pngOf(s);
}

uint32_t patternColour(int x, int y) {
    const uint32_t v = (x * 37u + y * 101u) & 0xffu;
    return 0xff000000u | (v << 16) | ((255u - v) << 8) | ((v * 7u) & 0xffu);
}

std::vector<unsigned char> pattern(int set) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40 * set, 30 * set);
    cairo_surface_flush(s);
    for (int y = 0; y < 30 * set; ++y)
        for (int x = 0; x < 40 * set; ++x) pixel(s, x, y) = patternColour(x + set, y * set);
    cairo_surface_mark_dirty(s);
    return pngOf(s);
}

std::vector<unsigned char> handle(int set) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 6 * set, 8 * set);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, 2 * set, 2 * set, 2 * set, 4 * set);
    cairo_fill(cr);
    cairo_destroy(cr);
    return pngOf(s);
}

struct Table {
    std::vector<std::vector<unsigned char>> files;
    std::vector<gui::BitmapResource> resources;
    Table() {
        for (int set = 1; set <= 3; ++set) add(kStrip, set, strip(set));
        add(kOnly1, 1, strip(1));
        add(kOnly1And3, 1, strip(1));
        add(kOnly1And3, 3, strip(3));
        add(kWrongSize, 1, strip(1));
        add(kWrongSize, 2, strip(1, 15));
        add(kPattern, 1, pattern(1));
        add(kPattern, 2, pattern(2));
        add(kHandle, 1, handle(1));
        add(kHandle, 2, handle(2));
        for (std::size_t i = 0; i < files.size(); ++i) resources[i].png = files[i].data();
    }
    void add(long id, int set, std::vector<unsigned char> bytes) {
        resources.push_back({id, set, nullptr, bytes.size()});
        files.push_back(std::move(bytes));
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

const gui::BitmapResource* gui::findBitmapResource(long id, int scale) {
    for (const auto& r : table().resources)
        if (r.id == id && r.scale == scale) return &r;
    return nullptr;
}

namespace {

struct Quiet : CControlListener, CEditorInterface {
    void valueChanged(CDrawContext*, CControl*) override {}
    void beginEdit(long) override {}
    void endEdit(long) override {}
    void doIdleStuff() override {}
};

// A surface of the frame's device size with the whole frame drawn afresh.
cairo_surface_t* fullDraw(CFrame& frame) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.getDeviceWidth(), frame.getDeviceHeight());
    frame.drawTo(s);
    cairo_surface_flush(s);
    return s;
}

// Every channel of a within tolerance of b's (filtering may round a solid colour by one).
bool near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xffu) - static_cast<int>((b >> shift) & 0xffu);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

int differingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return -1;
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) n += (pixel(a, x, y) & 0xffffffu) != (pixel(b, x, y) & 0xffffffu);
    return n;
}

struct SizeRow {
    double scale;
    int width, height;  // of a 160 x 100 panel, device pixels
    double used;        // the scale the frame draws at
};

class FrameSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(FrameSize, BackBufferIsTheRoundedDeviceSize) {
    const SizeRow& row = GetParam();
    CFrame frame(CRect(0, 0, 160, 100), nullptr, nullptr, row.scale);
    EXPECT_EQ(frame.getScale(), row.used);
    EXPECT_EQ(frame.getDeviceWidth(), row.width);
    EXPECT_EQ(frame.getDeviceHeight(), row.height);
    EXPECT_EQ(cairo_image_surface_get_width(frame.getSurface()), row.width);
    EXPECT_EQ(cairo_image_surface_get_height(frame.getSurface()), row.height);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, FrameSize,
    ::testing::Values(SizeRow{1, 160, 100, 1}, SizeRow{1.25, 200, 125, 1.25}, SizeRow{1.5, 240, 150, 1.5},
                      SizeRow{1.7, 272, 170, 1.7}, SizeRow{2, 320, 200, 2}, SizeRow{3, 480, 300, 3},
                      SizeRow{4, 640, 400, 4}, SizeRow{0.5, 160, 100, 1}, SizeRow{9, 640, 400, 4},
                      SizeRow{NAN, 160, 100, 1}, SizeRow{INFINITY, 160, 100, 1}));

TEST(FrameScale, DevicePixelsMapToThePanelUnitUnderTheirCentre) {
    for (double s : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        CFrame frame(CRect(0, 0, 160, 100), nullptr, nullptr, s);
        for (int p = 0; p < 160; ++p) {
            // The first device pixel whose centre lies in a panel unit maps to it.
            EXPECT_EQ(frame.toPanel(CPoint(static_cast<int>(std::ceil(p * s - 0.5)), 0)).x, p) << s;
        }
        for (int d = 0; d < frame.getDeviceWidth(); ++d)
            EXPECT_EQ(frame.toPanel(CPoint(d, d)).x, static_cast<int>(std::floor((d + 0.5) / s))) << s;
        const CRect r = frame.toDevice(CRect(10, 11, 21, 33));
        EXPECT_EQ(r.left, static_cast<int>(std::floor(10 * s)));
        EXPECT_EQ(r.bottom, static_cast<int>(std::ceil(33 * s)));
    }
}

struct SetRow {
    long id;
    double scale;
    int set;  // the painted set a draw takes
};

class SetChoice : public ::testing::TestWithParam<SetRow> {};

TEST_P(SetChoice, ExactSetElseNextLargerElseWhatThereIs) {
    const SetRow& row = GetParam();
    CBitmap* b = new CBitmap(row.id);
    ASSERT_TRUE(b->isLoaded());
    EXPECT_EQ(b->getWidth(), 10);  // panel units, whatever the set
    EXPECT_EQ(b->getHeight(), 30);
    EXPECT_EQ(b->setFor(row.scale), row.set);

    // Drawn: the middle of frame 1 (green) has the colour of that set.
    CFrame frame(CRect(0, 0, 20, 20), nullptr, nullptr, row.scale);
    auto* knob = new CAnimKnob(CRect(5, 5, 15, 15), nullptr, 0, 3, 10, b);
    knob->setValue(0.5f);
    frame.addView(knob);
    cairo_surface_t* shot = fullDraw(frame);
    const int centre = static_cast<int>(10 * frame.getScale());
    EXPECT_TRUE(near(pixel(shot, centre, centre), stripColour(1, row.set), 2))
        << std::hex << pixel(shot, centre, centre);
    cairo_surface_destroy(shot);
    b->forget();
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SetChoice,
    ::testing::Values(SetRow{kStrip, 1, 1}, SetRow{kStrip, 1.25, 2}, SetRow{kStrip, 1.5, 2},
                      SetRow{kStrip, 2, 2}, SetRow{kStrip, 2.5, 3}, SetRow{kStrip, 3, 3},
                      SetRow{kStrip, 4, 3}, SetRow{kOnly1, 1.5, 1}, SetRow{kOnly1, 3, 1},
                      SetRow{kOnly1And3, 1.5, 3}, SetRow{kOnly1And3, 2, 3}, SetRow{kOnly1And3, 1, 1},
                      SetRow{kWrongSize, 2, 1}));

TEST(BitmapScale, AtAPaintedScaleTheSetsPixelsAreCopiedOneToOne) {
    for (int s : {1, 2}) {
        CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr, s);
        CBitmap* b = new CBitmap(kPattern);
        frame.setBackground(b);
        b->forget();
        cairo_surface_t* shot = fullDraw(frame);
        int wrong = 0;
        for (int y = 0; y < 30 * s; ++y)
            for (int x = 0; x < 40 * s; ++x)
                wrong += (pixel(shot, x, y) & 0xffffffu) != (patternColour(x + s, y * s) & 0xffffffu);
        EXPECT_EQ(wrong, 0) << s;
        cairo_surface_destroy(shot);
    }
}

TEST(BitmapScale, StripFramesNeverBleedIntoEachOtherBetweenSets) {
    for (double s : {1.25, 1.5, 1.75, 2.5, 3.5}) {
        for (long id : {kStrip, kOnly1, kOnly1And3}) {
            // Frame 1 (green) between neighbours red and blue, on a green ground
            // so that only a neighbour's colour can show.
            CFrame frame(CRect(0, 0, 30, 30), nullptr, nullptr, s);
            CBitmap* b = new CBitmap(id);
            auto* knob = new CAnimKnob(CRect(7, 7, 17, 17), nullptr, 0, 3, 10, b);
            knob->setValue(0.5f);
            b->forget();
            frame.addView(knob);
            cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.getDeviceWidth(),
                                                               frame.getDeviceHeight());
            cairo_t* cr = cairo_create(shot);
            cairo_set_source_rgb(cr, 0, 1, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            frame.drawTo(shot);
            cairo_surface_flush(shot);
            int bled = 0;
            for (int y = 0; y < frame.getDeviceHeight(); ++y)
                for (int x = 0; x < frame.getDeviceWidth(); ++x)
                    bled += (pixel(shot, x, y) & 0xff00ffu) != 0;  // any red or blue
            EXPECT_EQ(bled, 0) << "scale " << s << ", picture " << id;
            cairo_surface_destroy(shot);
        }
    }
}

TEST(BitmapScale, TheTransparentColourIsLeftOutOfEverySet) {
    for (double s : {1.0, 1.5, 2.0, 3.0}) {
        CFrame frame(CRect(0, 0, 6, 8), nullptr, nullptr, s);
        CBitmap* h = new CBitmap(kHandle);
        cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.getDeviceWidth(),
                                                           frame.getDeviceHeight());
        cairo_t* cr = cairo_create(shot);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_scale(cr, s, s);
        CDrawContext context(cr, s);
        h->drawTransparent(&context, CRect(0, 0, 6, 8));
        cairo_destroy(cr);
        cairo_surface_flush(shot);
        int whiteish = 0;
        for (int y = 0; y < frame.getDeviceHeight(); ++y)
            for (int x = 0; x < frame.getDeviceWidth(); ++x)
                whiteish += ((pixel(shot, x, y) >> 8) & 0xffu) > 0x40;  // green shows only from white
        EXPECT_EQ(whiteish, 0) << s;
        // The ground shows at a corner, the core at the middle.
        EXPECT_EQ(pixel(shot, 0, 0) & 0xffffffu, 0xff0000u) << s;
        const uint32_t middle = pixel(shot, static_cast<int>(3 * s), static_cast<int>(4 * s));
        EXPECT_TRUE(near(middle, 0x1a1a1au, 2)) << s << ": " << std::hex << middle;
        cairo_surface_destroy(shot);
        h->forget();
    }
}

// A small panel: a background, two knobs side by side, a slider with a
// handle, a value display with text.
struct Panel {
    Quiet quiet;
    CFrame frame;
    CAnimKnob* left;
    CAnimKnob* right;
    CHorizontalSlider* slider;
    CParamDisplay* display;
    explicit Panel(double s) : frame(CRect(0, 0, 40, 30), nullptr, &quiet, s) {
        CBitmap* ground = new CBitmap(kPattern);
        CBitmap* knobs = new CBitmap(kStrip);
        CBitmap* grip = new CBitmap(kHandle);
        frame.setBackground(ground);
        left = new CAnimKnob(CRect(3, 1, 13, 11), &quiet, 0, 3, 10, knobs);
        right = new CAnimKnob(CRect(13, 1, 23, 11), &quiet, 1, 3, 10, knobs);
        slider = new CHorizontalSlider(CRect(1, 13, 39, 21), &quiet, 2, 1, 33, grip, nullptr, {}, kLeft);
        display = new CParamDisplay(CRect(25, 1, 39, 11));
        display->setFont(kNormalFontVerySmall);
        for (CView* v : {static_cast<CView*>(left), static_cast<CView*>(right),
                         static_cast<CView*>(slider), static_cast<CView*>(display)})
            frame.addView(v);
        for (CBitmap* b : {ground, knobs, grip}) b->forget();
        frame.redrawDirty();
    }
};

TEST(FrameScale, PartialRedrawsMatchAFullDrawAtEveryScale) {
    for (double s : {1.0, 1.25, 1.5, 2.0, 2.5, 3.0}) {
        Panel p(s);
        const float values[] = {0.0f, 1.0f, 0.5f, 0.3f};
        for (float v : values) {
            p.left->setValue(v);
            p.left->setDirty();
            p.frame.redrawDirty();
            p.slider->setValue(1.0f - v);
            p.slider->setDirty();
            p.display->setValue(v * 7.0f);
            p.display->setDirty();
            p.frame.redrawDirty();
            cairo_surface_t* fresh = fullDraw(p.frame);
            EXPECT_EQ(differingPixels(p.frame.getSurface(), fresh), 0) << "scale " << s << ", value " << v;
            cairo_surface_destroy(fresh);
        }
    }
}

TEST(FrameScale, ANewScaleResizesAndRedrawsTheWhole) {
    Panel p(1.0);
    p.frame.setScale(2.0);
    EXPECT_EQ(p.frame.getDeviceWidth(), 80);
    EXPECT_EQ(cairo_image_surface_get_width(p.frame.getSurface()), 80);
    EXPECT_EQ(cairo_image_surface_get_height(p.frame.getSurface()), 60);
    cairo_surface_t* fresh = fullDraw(p.frame);
    EXPECT_EQ(differingPixels(p.frame.getSurface(), fresh), 0);
    cairo_surface_destroy(fresh);
    p.frame.setScale(NAN);  // clamped to 1
    EXPECT_EQ(p.frame.getDeviceWidth(), 40);
}

TEST(FrameScale, DeviceInputReachesViewsInPanelUnits) {
    for (double s : {1.0, 1.5, 2.0, 3.0}) {
        Panel p(s);
        p.slider->setValue(0.0f);
        // The handle's middle at panel (4, 17); dragged 16 panel units right.
        const auto device = [s](int x, int y) {
            return CPoint(static_cast<int>(std::ceil(x * s)), static_cast<int>(std::ceil(y * s)));
        };
        EXPECT_TRUE(p.frame.onDeviceMouseDown(device(4, 17), kLButton));
        EXPECT_TRUE(p.frame.isTracking());
        p.frame.onDeviceMouseMoved(device(20, 17), kLButton);
        p.frame.onDeviceMouseUp(device(20, 17), 0);
        EXPECT_FLOAT_EQ(p.slider->getValue(), 0.5f) << s;
        // A wheel notch over the right knob steps it, and only it.
        const float before = p.right->getValue();
        EXPECT_TRUE(p.frame.onDeviceWheel(device(20, 9), 1.0f, 0));
        EXPECT_NE(p.right->getValue(), before) << s;
        // Beside the views nothing takes the press.
        EXPECT_FALSE(p.frame.onDeviceMouseDown(device(39, 28), kLButton)) << s;
    }
}

}  // namespace
