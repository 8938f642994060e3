// The pictures every library carries, painted at 1, 2 and 3 device pixels a
// panel unit: each set complete and of its exact size, strips whose frames sit
// on the panel without a visible square, handles whose corners let the panel
// through, and the finer sets really painted at their scale, not enlarged
// from the first.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "gui/control_table.h"
#include "gui/resources.h"
#include "plugins/faroll/layout.h"
#include "plugins/gelmira/layout.h"
#include "plugins/hoverin/layout.h"
#include "plugins/ilvane/layout.h"
#include "plugins/tarn/layout.h"
#include "plugins/vesk/layout.h"

namespace {

using Lookup = const gui::BitmapResource* (*)(long id, int scale);

struct Listed {
    long id;
    std::string file;
    int width;  // panel units
    int height;
};

struct Library {
    const char* name;
    Lookup find;
    const char* list;                   // its resource list
    const char* painted;                // the folder of its sets, one folder a scale
    std::span<const ControlSpec> panel;  // its panel's layout, if it has one
};

const Library kLibraries[] = {
    {"Faroll", &faroll::bitmaps::findResource, LIST_faroll, PAINTED_faroll, faroll::layout::kControls},
    {"Gelmira", &gelmira::bitmaps::findResource, LIST_gelmira, PAINTED_gelmira, gelmira::layout::kControls},
    {"Hoverin", &hoverin::bitmaps::findResource, LIST_hoverin, PAINTED_hoverin, hoverin::layout::kControls},
    {"Ilvane", &ilvane::bitmaps::findResource, LIST_ilvane, PAINTED_ilvane, ilvane::layout::kControls},
    {"Tarn", &tarn::bitmaps::findResource, LIST_tarn, PAINTED_tarn, tarn::layout::kControls},
    {"Vesk", &vesk::bitmaps::findResource, LIST_vesk, PAINTED_vesk, vesk::layout::kControls},
    {"Probe", &gui::findBitmapResource, LIST_probe, PAINTED_probe, {}},
};

constexpr int kScales[] = {1, 2, 3};
constexpr long kBackground = 128;  // every library's panel

std::vector<Listed> readList(const char* path) {
    std::vector<Listed> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        Listed e{};
        if (fields >> e.id >> e.file >> e.width >> e.height) out.push_back(e);
    }
    return out;
}

// A decoded picture: 0xRRGGBB a pixel, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Image decode(const gui::BitmapResource* r) {
    struct Reader {
        const unsigned char* data;
        std::size_t left;
    } reader{r->png, r->size};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length) {
            auto* rd = static_cast<Reader*>(closure);
            if (length > rd->left) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(out, rd->data, length);
            rd->data += length;
            rd->left -= length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    Image image;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        image.width = cairo_image_surface_get_width(s);
        image.height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                uint32_t v;
                std::memcpy(&v, data + y * stride + x * 4, 4);
                image.pixels[static_cast<std::size_t>(y) * image.width + x] = v & 0xffffff;
            }
    }
    cairo_surface_destroy(s);
    return image;
}

int channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xff); }

// The mean of each scale x scale block of a picture painted at that scale,
// channel by channel: the picture as the first set would show it.
Image blockMeans(const Image& fine, int scale) {
    Image out{fine.width / scale, fine.height / scale, {}};
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint32_t mean = 0;
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) sum += channel(fine.at(x * scale + dx, y * scale + dy), c);
                mean |= static_cast<uint32_t>((sum + scale * scale / 2) / (scale * scale)) << (8 * c);
            }
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = mean;
        }
    return out;
}

// Mean absolute difference a channel, and the share of pixels apart by more
// than a quarter of the range in some channel.
struct Difference {
    double mean = 0;
    double farApart = 0;
};

Difference compare(const Image& a, const Image& b) {
    double sum = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        int largest = 0;
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(channel(a.pixels[i], c) - channel(b.pixels[i], c));
            sum += d;
            largest = std::max(largest, d);
        }
        far += largest > 64;
    }
    const double n = static_cast<double>(a.pixels.size());
    return {sum / (3 * n), far / n};
}

// The share of scale x scale blocks whose pixels are not all alike (some
// channel spans more than 16 levels): none in a picture enlarged by repeating
// pixels.
double detailedBlocks(const Image& fine, int scale) {
    std::size_t detailed = 0, blocks = 0;
    for (int y = 0; y + scale <= fine.height; y += scale)
        for (int x = 0; x + scale <= fine.width; x += scale, ++blocks) {
            int span = 0;
            for (int c = 0; c < 3; ++c) {
                int lo = 255, hi = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int v = channel(fine.at(x + dx, y + dy), c);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                span = std::max(span, hi - lo);
            }
            detailed += span > 16;
        }
    return static_cast<double>(detailed) / static_cast<double>(blocks);
}

bool sameRegion(const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a.at(ax + x, ay + y) != b.at(bx + x, by + y)) return false;
    return true;
}

bool sameFrame(const Image& strip, int frameHeight, int i, int j) {
    return sameRegion(strip, 0, i * frameHeight, strip, 0, j * frameHeight, strip.width, frameHeight);
}

struct PaintedSets : ::testing::TestWithParam<Library> {
    std::vector<Listed> listed = readList(GetParam().list);
    std::map<std::pair<long, int>, Image> decoded;
    // The picture of that id at that scale, decoded once a test; empty if none.
    const Image& picture(long id, int scale) {
        const auto key = std::make_pair(id, scale);
        auto it = decoded.find(key);
        if (it == decoded.end()) {
            const gui::BitmapResource* r = GetParam().find(id, scale);
            it = decoded.emplace(key, r ? decode(r) : Image{}).first;
        }
        return it->second;
    }
};

// Each table entry holds the painted file's bytes exactly.
TEST_P(PaintedSets, EveryPictureAtEveryScaleIsThereAtThatMultipleOfItsSize) {
    ASSERT_FALSE(listed.empty());
    for (const Listed& e : listed)
        for (int scale : kScales) {
            SCOPED_TRACE(e.file + " at " + std::to_string(scale));
            const gui::BitmapResource* r = GetParam().find(e.id, scale);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->id, e.id);
            EXPECT_EQ(r->scale, scale);
            std::ifstream file(std::string(GetParam().painted) + "/" + std::to_string(scale) + "/" + e.file,
                               std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            ASSERT_EQ(r->size, bytes.size());
            EXPECT_EQ(std::memcmp(r->png, bytes.data(), bytes.size()), 0);
            const Image& image = picture(e.id, scale);
            EXPECT_EQ(image.width, e.width * scale);
            EXPECT_EQ(image.height, e.height * scale);
        }
}

TEST_P(PaintedSets, TheLookupAnswersNothingForScalesNotPaintedOrUnknownIds) {
    long highest = 0;
    for (const Listed& e : listed) {
        highest = std::max(highest, e.id);
        for (int scale : {4, 0, -1, 100}) EXPECT_EQ(GetParam().find(e.id, scale), nullptr) << e.file << " " << scale;
    }
    for (long id : {0L, -1L, kBackground - 1, highest + 1, 1L << 40})
        for (int scale : {1, 2, 3}) EXPECT_EQ(GetParam().find(id, scale), nullptr) << id << " " << scale;
}

// The libraries with a panel layout to read: the suite's six.
struct PaintedPanels : PaintedSets {};

// Knob strips and buttons: each frame differs from the next (every step
// shows); a knob's frames share their corners, so no neighbouring frame bleeds
// in, and those corners are the panel under the knob, so no square shows
// around it. (The outermost unit is left out of the last comparison: a bevel
// of a neighbouring inset may run along the knob's edge under the picture.)
TEST_P(PaintedPanels, StripFramesAreDistinctAndKnobsSitOnThePanel) {
    for (int scale : kScales) {
        const Image& background = picture(kBackground, scale);
        ASSERT_GT(background.width, 0);
        for (const ControlSpec& c : GetParam().panel) {
            const bool knob = c.kind == ControlKind::animKnob;
            const bool twoStates = c.kind == ControlKind::onOffButton || c.kind == ControlKind::kickButton;
            if (!knob && !twoStates) continue;
            SCOPED_TRACE("control " + std::to_string(c.tag) + " (picture " + std::to_string(c.bitmap) +
                         ") at " + std::to_string(scale));
            const Image& strip = picture(c.bitmap, scale);
            ASSERT_GT(strip.height, 0);
            const int frames = knob ? c.subPixmaps : 2;
            const int frameHeight = strip.height / frames;
            ASSERT_EQ(frameHeight * frames, strip.height);
            ASSERT_EQ(frameHeight, scale * static_cast<int>(c.size.height()));
            for (int i = 0; i + 1 < frames; ++i) EXPECT_FALSE(sameFrame(strip, frameHeight, i, i + 1)) << i;
            if (!knob) continue;
            const int corner = 3 * scale, w = strip.width, h = frameHeight;
            const std::pair<int, int> corners[] = {{0, 0}, {w - corner, 0}, {0, h - corner}, {w - corner, h - corner}};
            for (int i = 1; i < frames; ++i)
                for (const auto& [x, y] : corners)
                    ASSERT_TRUE(sameRegion(strip, x, i * h + y, strip, x, y, corner, corner))
                        << "frame " << i << " corner " << x << "," << y;
            const int left = scale * static_cast<int>(c.size.left), top = scale * static_cast<int>(c.size.top);
            const int inner = corner - scale;
            for (const auto& [x, y] : corners) {
                const int ix = x == 0 ? scale : x, iy = y == 0 ? scale : y;
                EXPECT_TRUE(sameRegion(strip, ix, iy, background, left + ix, top + iy, inner, inner))
                    << "corner " << x << "," << y;
            }
        }
    }
}

// Slider handles are drawn with white left out: no white inside the handle
// (it would show the panel through it); at 2 and 3 the rounded corners'
// outermost pixels are white, so the panel shows there. (At 1 the rounding
// covers part of every corner pixel.)
TEST_P(PaintedPanels, HandlesKeepWhiteOutOfTheirFaceAndInTheirCorners) {
    std::vector<long> handles;
    for (const ControlSpec& c : GetParam().panel)
        if (c.handleBitmap && std::find(handles.begin(), handles.end(), c.handleBitmap) == handles.end())
            handles.push_back(c.handleBitmap);
    for (long id : handles)
        for (int scale : kScales) {
            SCOPED_TRACE("picture " + std::to_string(id) + " at " + std::to_string(scale));
            const Image& h = picture(id, scale);
            ASSERT_GT(h.width, 0);
            const int inset = 3 * scale;  // clear of the rounded corners
            for (int y = inset; y < h.height - inset; ++y)
                for (int x = 0; x < h.width; ++x) ASSERT_NE(h.at(x, y), 0xffffffu) << x << "," << y;
            for (int y = 0; y < h.height; ++y)
                for (int x = inset; x < h.width - inset; ++x) ASSERT_NE(h.at(x, y), 0xffffffu) << x << "," << y;
            if (scale > 1) {
                const std::pair<int, int> corners[] = {
                    {0, 0}, {h.width - 1, 0}, {0, h.height - 1}, {h.width - 1, h.height - 1}};
                for (const auto& [x, y] : corners) EXPECT_EQ(h.at(x, y), 0xffffffu) << x << "," << y;
            }
        }
}

// Every picture at 2 and 3, averaged over each block of scale x scale pixels,
// is nearly the picture at 1: the same design, nothing moved or missing. (The
// two differ by a few levels where texts are hinted to another grid, and
// where the brushing, a line every other pixel row, is finer.) Backgrounds
// and knob strips, whose texts and curves are finer there, are not that
// picture enlarged.
TEST_P(PaintedSets, FinerSetsAreTheSameDesignPaintedFiner) {
    std::vector<long> detailed = {kBackground};
    for (const ControlSpec& c : GetParam().panel)
        if (c.kind == ControlKind::animKnob) detailed.push_back(c.bitmap);
    for (const Listed& e : listed) {
        const Image& base = picture(e.id, 1);
        ASSERT_GT(base.width, 0) << e.file;
        for (int scale : {2, 3}) {
            SCOPED_TRACE(e.file + " at " + std::to_string(scale));
            const Image& fine = picture(e.id, scale);
            ASSERT_EQ(fine.width, base.width * scale);
            const Difference d = compare(blockMeans(fine, scale), base);
            EXPECT_LT(d.mean, 6.0);
            EXPECT_LT(d.farApart, 0.05);
            if (std::find(detailed.begin(), detailed.end(), e.id) != detailed.end()) {
                EXPECT_GT(detailedBlocks(fine, scale), 0.005);
            }
        }
    }
}

void PrintTo(const Library& library, std::ostream* out) { *out << library.name; }

const auto kName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(, PaintedSets, ::testing::ValuesIn(kLibraries), kName);
INSTANTIATE_TEST_SUITE_P(, PaintedPanels, ::testing::ValuesIn(std::span(kLibraries).first(6)), kName);

}  // namespace
