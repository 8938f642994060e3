// Pictures are decoded when an editor first needs them, once for every
// instance and control of the library, and freed with their last user; the
// rule "no picture, no editor" is kept from the PNG header alone. The program
// has a resource table of its own, painted at start, with broken pictures
// beside good ones.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gui/bitmap_cache.h"
#include "gui/png_header.h"
#include "gui/resources.h"
#include "host/guieditor/panel_editor.h"
#include "tests/gui/shell_effect.h"
#include "tests/support/png_bytes.h"

namespace {

using shelltest::ShellEffect;

enum : long {
    kBackground = 1,     // 160 x 100
    kStrip = 2,          // 8 knob pictures of 20 x 20
    kTrack = 3,          // 100 x 10
    kHandle = 4,         // 8 x 12, white around a dark core
    kBrokenBody = 5,     // a valid header, then the file stops
    kBrokenHeader = 6,   // the header's CRC does not hold
    kNotPng = 7,         // text
    kTooWide = 8,        // a valid header of 40000 x 100, no more
    kMissing = 99,       // not in the table
};

using testpng::pngOf;

// A picture whose every pixel differs from its neighbours, so that a shifted
// or wrong source shows.
std::vector<unsigned char> painted(cairo_format_t format, int w, int h, unsigned seed) {
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = (x * 37u + y * 101u + seed * 53u) & 0xffu;
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                0xff000000u | (v << 16) | ((255u - v) << 8) | ((v * 7u) & 0xffu);
        }
    cairo_surface_mark_dirty(s);
    return pngOf(s);
}

std::vector<unsigned char> handlePicture() {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 12);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);  // the transparent colour
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.2, 0.3);
    cairo_rectangle(cr, 2, 2, 4, 8);
    cairo_fill(cr);
    cairo_destroy(cr);
    return pngOf(s);
}

// The IHDR chunk's fields, from the start of the file, and its CRC set right.
constexpr std::size_t kWidthAt = 16, kHeightAt = 20, kDepthAt = 24, kColourAt = 25,
                      kCompressionAt = 26, kFilterAt = 27, kInterlaceAt = 28, kCrcAt = 29;
void putBig(std::vector<unsigned char>& png, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
void fixHeaderCrc(std::vector<unsigned char>& png) {
    putBig(png, kCrcAt, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
}

struct Table {
    std::vector<std::vector<unsigned char>> files;
    std::vector<gui::BitmapResource> resources;

    Table() {
        add(kBackground, painted(CAIRO_FORMAT_RGB24, 160, 100, 1));
        add(kStrip, painted(CAIRO_FORMAT_ARGB32, 20, 160, 2));
        add(kTrack, painted(CAIRO_FORMAT_RGB24, 100, 10, 3));
        add(kHandle, handlePicture());
        std::vector<unsigned char> cut = files[0];
        cut.resize(60);
        add(kBrokenBody, cut);
        std::vector<unsigned char> crc = files[0];
        crc[kCrcAt] ^= 1;
        add(kBrokenHeader, crc);
        const char text[] = "not a picture, but long enough to hold a PNG header";
        add(kNotPng, std::vector<unsigned char>(text, text + sizeof text));
        std::vector<unsigned char> wide(files[0].begin(), files[0].begin() + 33);
        putBig(wide, kWidthAt, 40000);
        fixHeaderCrc(wide);
        add(kTooWide, wide);
        for (std::size_t i = 0; i < files.size(); ++i) resources[i].png = files[i].data();
    }
    void add(long id, std::vector<unsigned char> bytes) {
        resources.push_back({id, 1, nullptr, bytes.size()});
        files.push_back(std::move(bytes));
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

const gui::BitmapResource* gui::findBitmapResource(long id, int scale) {
    for (const gui::BitmapResource& r : table().resources)
        if (r.id == id && r.scale == scale) return &r;
    return nullptr;
}

namespace {

struct HeaderCase {
    const char* what;
    void (*change)(std::vector<unsigned char>& png);  // then the CRC is set right
    bool valid;
    int width = 160, height = 100;
};

const HeaderCase kHeaders[] = {
    {"as written", [](std::vector<unsigned char>&) {}, true},
    {"interlaced", [](std::vector<unsigned char>& p) { p[kInterlaceAt] = 1; }, true},
    {"largest size", [](std::vector<unsigned char>& p) {
         putBig(p, kWidthAt, 0x7fffffff);
         putBig(p, kHeightAt, 1);
     }, true, 0x7fffffff, 1},
    {"palette of 4 bits", [](std::vector<unsigned char>& p) { p[kColourAt] = 3, p[kDepthAt] = 4; }, true},
    {"grey of 16 bits", [](std::vector<unsigned char>& p) { p[kColourAt] = 0, p[kDepthAt] = 16; }, true},
    {"signature", [](std::vector<unsigned char>& p) { p[1] = 'p'; }, false},
    {"line ending of the signature", [](std::vector<unsigned char>& p) { p[4] = '\n'; }, false},
    {"chunk of 12 bytes", [](std::vector<unsigned char>& p) { p[11] = 12; }, false},
    {"IDAT first", [](std::vector<unsigned char>& p) { std::memcpy(&p[12], "IDAT", 4); }, false},
    {"width 0", [](std::vector<unsigned char>& p) { putBig(p, kWidthAt, 0); }, false},
    {"height 0", [](std::vector<unsigned char>& p) { putBig(p, kHeightAt, 0); }, false},
    {"width 2^31", [](std::vector<unsigned char>& p) { putBig(p, kWidthAt, 0x80000000u); }, false},
    {"height 2^32 - 1", [](std::vector<unsigned char>& p) { putBig(p, kHeightAt, 0xffffffffu); }, false},
    {"RGB of 4 bits", [](std::vector<unsigned char>& p) { p[kDepthAt] = 4; }, false},
    {"palette of 16 bits", [](std::vector<unsigned char>& p) { p[kColourAt] = 3, p[kDepthAt] = 16; }, false},
    {"colour type 5", [](std::vector<unsigned char>& p) { p[kColourAt] = 5; }, false},
    {"compression 1", [](std::vector<unsigned char>& p) { p[kCompressionAt] = 1; }, false},
    {"filter 1", [](std::vector<unsigned char>& p) { p[kFilterAt] = 1; }, false},
    {"interlace 2", [](std::vector<unsigned char>& p) { p[kInterlaceAt] = 2; }, false},
};

TEST(PngHeader, GivesTheDeclaredSizeOfAValidHeaderAndNothingElse) {
    const std::vector<unsigned char>& good = table().files[0];
    for (const HeaderCase& c : kHeaders) {
        std::vector<unsigned char> png = good;
        c.change(png);
        fixHeaderCrc(png);
        const auto size = gui::pngSize(png.data(), png.size());
        ASSERT_EQ(size.has_value(), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(size->width, c.width) << c.what;
            EXPECT_EQ(size->height, c.height) << c.what;
        }
    }
    // The header alone is enough; one byte less, a wrong CRC or no bytes are not.
    EXPECT_TRUE(gui::pngSize(good.data(), 33).has_value());
    EXPECT_FALSE(gui::pngSize(good.data(), 32).has_value());
    std::vector<unsigned char> crc = good;
    crc[kCrcAt + 3] ^= 0x80;
    EXPECT_FALSE(gui::pngSize(crc.data(), crc.size()).has_value());
    EXPECT_FALSE(gui::pngSize(nullptr, 100).has_value());
    EXPECT_FALSE(gui::pngSize(good.data(), 0).has_value());
}

// Knobs sharing one strip, their texts, a slider whose handle is drawn
// transparent, on the background kBackground.
constexpr ControlSpec kPanel[] = {
    {.kind = ControlKind::animKnob, .tag = 0, .size = CRect(10, 10, 30, 30), .bitmap = kStrip,
     .subPixmaps = 8, .imageHeight = 20},
    {.kind = ControlKind::animKnob, .tag = 1, .size = CRect(40, 10, 60, 30), .bitmap = kStrip,
     .subPixmaps = 8, .imageHeight = 20},
    {.kind = ControlKind::animKnob, .tag = 2, .size = CRect(70, 10, 90, 30), .bitmap = kStrip,
     .subPixmaps = 8, .imageHeight = 20},
    {.kind = ControlKind::animKnob, .tag = 2, .size = CRect(100, 10, 120, 30), .bitmap = kStrip,
     .subPixmaps = 8, .imageHeight = 20},
    {.kind = ControlKind::horizontalSlider, .tag = 1, .size = CRect(10, 60, 110, 72),
     .bitmap = kTrack, .handleBitmap = kHandle, .minPos = 10, .maxPos = 102},
};
constexpr long kKnobs = 4;
constexpr long kPanelPictures = 4;  // background, strip, track, handle

class Panel : public PanelEditor {
public:
    explicit Panel(AudioEffect* effect, long picture = kBackground)
        : PanelEditor(effect, picture, kPanel) {}
    void valueChanged(CDrawContext*, CControl*) override {}
    CControl* view(std::size_t entry) const { return controls.view(entry); }

private:
    void show(VstInt32 index, float value) override { controls.show(index, value); }
};

template <long Picture>
class PanelOf : public Panel {
public:
    explicit PanelOf(AudioEffect* effect) : Panel(effect, Picture) {}
};

// What the open frame shows, as RGB pixels.
std::vector<uint32_t> pixelsOf(CFrame* frame) {
    const CRect size = frame->getViewSize();
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width(), size.height());
    frame->drawTo(image);
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffffu);
    cairo_surface_destroy(image);
    return pixels;
}

TEST(SharedPictures, NothingIsDecodedUntilAnEditorOpens) {
    const long before = CBitmap::decodeCount();
    ShellEffect a, b;
    Panel* pa = PanelEditor::attach<Panel>(&a);
    Panel* pb = PanelEditor::attach<Panel>(&b);
    ASSERT_TRUE(pa && pb);
    ERect* rect = nullptr;
    ASSERT_EQ(pa->getRect(&rect), 1);
    EXPECT_EQ(rect->right, 160);  // from the header
    EXPECT_EQ(rect->bottom, 100);
    a.setParameter(0, 0.5f);
    EXPECT_EQ(CBitmap::decodeCount(), before);
    EXPECT_EQ(gui::sharedBitmapCount(), 0);
}

TEST(SharedPictures, EveryInstanceAndControlShareOneDecodeFreedWithTheLastClose) {
    ShellEffect a, b;
    Panel* pa = PanelEditor::attach<Panel>(&a);
    Panel* pb = PanelEditor::attach<Panel>(&b);
    ASSERT_TRUE(pa && pb);

    const long before = CBitmap::decodeCount();
    ASSERT_EQ(pa->open(nullptr), 1);
    EXPECT_EQ(CBitmap::decodeCount() - before, kPanelPictures);
    EXPECT_EQ(gui::sharedBitmapCount(), kPanelPictures);
    ASSERT_EQ(pb->open(nullptr), 1);
    EXPECT_EQ(CBitmap::decodeCount() - before, kPanelPictures);  // nothing more

    CBitmap* strip = pa->view(0)->getBackground();
    ASSERT_NE(strip, nullptr);
    for (long knob = 0; knob < kKnobs; ++knob) {
        EXPECT_EQ(pa->view(knob)->getBackground(), strip) << knob;
        EXPECT_EQ(pb->view(knob)->getBackground(), strip) << knob;
    }
    EXPECT_EQ(pa->getFrame()->getBackground(), pb->getFrame()->getBackground());
    EXPECT_EQ(strip->getNbReference(), 2 * kKnobs);  // the views' references only

    // The shared pictures draw as the panel's own would.
    a.setParameter(2, 0.6f);
    b.setParameter(2, 0.6f);
    EXPECT_EQ(pixelsOf(pa->getFrame()), pixelsOf(pb->getFrame()));
    const std::vector<uint32_t> shown = pixelsOf(pa->getFrame());
    EXPECT_NE(shown[15 * 160 + 15], shown[15 * 160 + 45]);  // knobs 0.25 and 0.5 differ
    EXPECT_EQ(shown[15 * 160 + 75], shown[15 * 160 + 105]);  // two knobs of one value

    pa->close();
    EXPECT_EQ(gui::sharedBitmapCount(), kPanelPictures);  // b still shows them
    EXPECT_EQ(pb->getFrame()->getBackground()->getWidth(), 160);
    pb->close();
    EXPECT_EQ(gui::sharedBitmapCount(), 0);

    // The next open decodes them again, and shows the same.
    ASSERT_EQ(pb->open(nullptr), 1);
    EXPECT_EQ(CBitmap::decodeCount() - before, 2 * kPanelPictures);
    b.setParameter(2, 0.6f);
    EXPECT_EQ(pixelsOf(pb->getFrame()), shown);
    delete pb;  // open: the editor's end closes it
    b.setEditor(nullptr);
    EXPECT_EQ(gui::sharedBitmapCount(), 0);
}

TEST(SharedPictures, WithoutAValidPictureThereIsNoEditorAndWithABrokenBodyNoFrame) {
    struct Case {
        const char* what;
        Panel* (*attach)(AudioEffect*);
    };
    const Case noEditor[] = {
        {"missing", [](AudioEffect* e) -> Panel* { return PanelEditor::attach<PanelOf<kMissing>>(e); }},
        {"header CRC", [](AudioEffect* e) -> Panel* { return PanelEditor::attach<PanelOf<kBrokenHeader>>(e); }},
        {"not a PNG", [](AudioEffect* e) -> Panel* { return PanelEditor::attach<PanelOf<kNotPng>>(e); }},
        {"wider than an editor", [](AudioEffect* e) -> Panel* { return PanelEditor::attach<PanelOf<kTooWide>>(e); }},
    };
    const long before = CBitmap::decodeCount();
    for (const Case& c : noEditor) {
        ShellEffect fx;
        EXPECT_EQ(c.attach(&fx), nullptr) << c.what;
        EXPECT_EQ(fx.getEditor(), nullptr) << c.what;
        EXPECT_FALSE(fx.getAeffect()->flags & effFlagsHasEditor) << c.what;
    }
    EXPECT_EQ(CBitmap::decodeCount(), before);

    // The header holds, the pixels do not: an editor of the header's size
    // whose open fails, builds nothing and keeps nothing; the host may try again.
    ShellEffect fx;
    Panel* panel = PanelEditor::attach<PanelOf<kBrokenBody>>(&fx);
    ASSERT_NE(panel, nullptr);
    ERect* rect = nullptr;
    ASSERT_EQ(panel->getRect(&rect), 1);
    EXPECT_EQ(rect->right, 160);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(panel->open(nullptr), 0);
        EXPECT_EQ(panel->getFrame(), nullptr);
        EXPECT_FALSE(panel->isOpen());
        EXPECT_EQ(gui::sharedBitmapCount(), 0);
        fx.setParameter(0, 0.5f);  // nothing to show it on
        panel->idle();
        panel->close();
    }
}

// Two hosts' UI threads, each opening, drawing and closing its own
// instance's editor at the same moment: one picture of each id at any time,
// every drawing the same, nothing held at the end.
TEST(SharedPictures, TwoThreadsOpenEditorsOfTwoInstancesAtOnce) {
    std::vector<uint32_t> reference;
    {
        ShellEffect fx;
        Panel* panel = PanelEditor::attach<Panel>(&fx);
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->open(nullptr), 1);
        reference = pixelsOf(panel->getFrame());
    }
    ASSERT_EQ(gui::sharedBitmapCount(), 0);

    constexpr int kRounds = 40;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    auto ui = [&] {
        ShellEffect fx;
        Panel* panel = PanelEditor::attach<Panel>(&fx);
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int round = 0; round < kRounds; ++round) {
            if (!panel || panel->open(nullptr) != 1) {
                failures.fetch_add(1);
                return;
            }
            if (gui::sharedBitmapCount() != kPanelPictures) failures.fetch_add(1);
            if (pixelsOf(panel->getFrame()) != reference) failures.fetch_add(1);
            panel->idle();
            panel->close();
        }
    };
    std::thread first(ui), second(ui);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(gui::sharedBitmapCount(), 0);
}

}  // namespace
