#include "cbitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "bitmap_cache.h"
#include "residency.h"
#include "resources.h"

namespace {

std::atomic<long> decodes{0};
// Guards every bitmap's masked picture and transparent colour.
std::mutex maskLock;

struct PngReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
};

// A surface of its own over the pixels of image, for one draw: cairo's image
// surfaces keep state that is not safe to share between threads drawing at
// once, the pixels themselves are only read.
cairo_surface_t* viewOf(cairo_surface_t* image) {
    return cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(image), cairo_image_surface_get_format(image),
        cairo_image_surface_get_width(image), cairo_image_surface_get_height(image),
        cairo_image_surface_get_stride(image));
}

// Draws the picture source, painted at setScale device pixels a panel unit,
// placed with its top left corner at origin (panel units), clipped to dest.
// At the context's own scale the set's pixels are copied one to one, never
// filtered; at any other, only the part of the picture under dest is
// filtered, its edges repeated outwards, so that pixels beside it never show.
void paint(CDrawContext* context, cairo_surface_t* source, int setScale, const CRect& dest,
           CPoint origin, int width, int height) {
    const CRect placed(origin.x, origin.y, origin.x + width, origin.y + height);
    if (!placed.intersects(dest)) return;
    cairo_surface_t* view = viewOf(source);
    if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {  // no memory: draw nothing, keep
        cairo_surface_destroy(view);                          // the context usable
        return;
    }
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    if (static_cast<double>(setScale) == context->getScale()) {
        cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
        cairo_clip(cr);
        cairo_set_source_surface(cr, view, origin.x, origin.y);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        if (setScale != 1) {
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, setScale, setScale);
            cairo_matrix_translate(&m, -origin.x, -origin.y);
            cairo_pattern_set_matrix(pattern, &m);
        }
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
    } else {
        // Filtered once into device pixels of its own, then copied: the
        // result of a pixel never depends on what else this redraw covers.
        const double scale = context->getScale();
        const CRect shown(std::max(dest.left, placed.left), std::max(dest.top, placed.top),
                          std::min(dest.right, placed.right), std::min(dest.bottom, placed.bottom));
        const int left = static_cast<int>(std::floor(shown.left * scale));
        const int top = static_cast<int>(std::floor(shown.top * scale));
        const int w = static_cast<int>(std::ceil(shown.right * scale)) - left;
        const int h = static_cast<int>(std::ceil(shown.bottom * scale)) - top;
        cairo_surface_t* part = cairo_surface_create_for_rectangle(
            view, (shown.left - origin.x) * setScale, (shown.top - origin.y) * setScale,
            shown.width() * setScale, shown.height() * setScale);
        cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* painter = cairo_create(scaled);
        cairo_set_operator(painter, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(painter, part, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(painter);
        // Device pixel (x, y) of scaled shows picture pixel ((x + left) / scale - shown.left) * setScale.
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, setScale / scale, setScale / scale);
        cairo_matrix_translate(&m, left - shown.left * scale, top - shown.top * scale);
        cairo_pattern_set_matrix(pattern, &m);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        cairo_paint(painter);
        cairo_destroy(painter);
        cairo_surface_destroy(part);
        cairo_surface_flush(scaled);
        if (cairo_surface_status(scaled) == CAIRO_STATUS_SUCCESS) {
            cairo_rectangle(cr, shown.left, shown.top, shown.width(), shown.height());
            cairo_clip(cr);
            cairo_scale(cr, 1.0 / scale, 1.0 / scale);  // device pixels of the context
            cairo_set_source_surface(cr, scaled, left, top);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
        }
        cairo_surface_destroy(scaled);
    }
    cairo_restore(cr);
    cairo_surface_destroy(view);
}

cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->size - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The PNG resource decoded, or null when it does not decode.
cairo_surface_t* decode(const gui::BitmapResource* resource) {
    if (!resource) return nullptr;
    decodes.fetch_add(1, std::memory_order_relaxed);
    PngReader reader{resource->png, resource->size, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(image);
    return image;
}

}  // namespace

CBitmap::CBitmap(long resourceId) : resourceId(resourceId) {
    keepGraphicsLibrariesLoaded();
    std::call_once(sets[0].decoded, [this] {
        sets[0].surface = decode(gui::findBitmapResource(this->resourceId, 1));
    });
    if (!sets[0].surface) return;
    width = cairo_image_surface_get_width(sets[0].surface);
    height = cairo_image_surface_get_height(sets[0].surface);
}

CBitmap::~CBitmap() {
    for (Set& set : sets) {
        if (set.surface) cairo_surface_destroy(set.surface);
        if (set.masked) cairo_surface_destroy(set.masked);
    }
}

long CBitmap::decodeCount() { return decodes.load(std::memory_order_relaxed); }

void CBitmap::forget() {
    if (shared) {
        gui::BitmapCache::release(this);
        return;
    }
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

cairo_surface_t* CBitmap::setSurface(int scale) {
    if (scale < 1 || scale > kPaintedSets || !isLoaded()) return nullptr;
    Set& set = sets[scale - 1];
    std::call_once(set.decoded, [&] {
        cairo_surface_t* image = decode(gui::findBitmapResource(resourceId, scale));
        // A set whose size is not exactly the scale's is none.
        if (image && (cairo_image_surface_get_width(image) != width * scale ||
                      cairo_image_surface_get_height(image) != height * scale)) {
            cairo_surface_destroy(image);
            image = nullptr;
        }
        set.surface = image;
    });
    return set.surface;
}

int CBitmap::setFor(double scale) {
    int wanted = scale <= 1.0 || !(scale == scale) ? 1 : scale >= kPaintedSets ? kPaintedSets
                                                          : static_cast<int>(std::ceil(scale));
    for (int k = wanted; k <= kPaintedSets; ++k)
        if (setSurface(k)) return k;
    for (int k = wanted - 1; k >= 1; --k)
        if (setSurface(k)) return k;
    return 0;
}

void CBitmap::setTransparentColor(const CColor& colour) {
    std::lock_guard<std::mutex> hold(maskLock);
    transparent = colour;
    // A draw still using an old one holds a reference of its own.
    for (Set& set : sets) {
        if (set.masked) cairo_surface_destroy(set.masked);
        set.masked = nullptr;
    }
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, CPoint offset) {
    drawSet(context, dest, offset, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, CPoint offset) {
    drawSet(context, dest, offset, true);
}

void CBitmap::drawSet(CDrawContext* context, const CRect& dest, CPoint offset, bool masked) {
    if (!context || dest.isEmpty() || !isLoaded()) return;
    const int scale = setFor(context->getScale());
    if (!scale) return;
    cairo_surface_t* picture = masked ? maskedSurface(scale) : cairo_surface_reference(setSurface(scale));
    if (!picture) return;
    paint(context, picture, scale, dest, CPoint(dest.left - offset.x, dest.top - offset.y), width, height);
    cairo_surface_destroy(picture);
}

cairo_surface_t* CBitmap::maskedSurface(int scale) {
    cairo_surface_t* surface = setSurface(scale);
    if (!surface) return nullptr;
    std::lock_guard<std::mutex> hold(maskLock);
    cairo_surface_t*& masked = sets[scale - 1].masked;
    if (!masked) {
        const int w = cairo_image_surface_get_width(surface);
        const int h = cairo_image_surface_get_height(surface);
        masked = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        const int inStride = cairo_image_surface_get_stride(surface);
        const int outStride = cairo_image_surface_get_stride(masked);
        const unsigned char* in = cairo_image_surface_get_data(surface);
        unsigned char* out = cairo_image_surface_get_data(masked);
        if (!out) {  // no memory: an error surface that draws nothing
            cairo_surface_destroy(masked);
            masked = nullptr;
            return nullptr;
        }
        const uint32_t key = (uint32_t{transparent.red} << 16) | (uint32_t{transparent.green} << 8) |
                             transparent.blue;
        const bool hasAlpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
        for (int y = 0; y < h; ++y) {
            auto* src = reinterpret_cast<const uint32_t*>(in + y * inStride);
            auto* dst = reinterpret_cast<uint32_t*>(out + y * outStride);
            for (int x = 0; x < w; ++x) {
                uint32_t p = src[x];
                if (!hasAlpha) p |= 0xff000000u;
                dst[x] = (p & 0x00ffffffu) == key && (p >> 24) == 0xff ? 0u : p;
            }
        }
        cairo_surface_mark_dirty(masked);
    }
    return cairo_surface_reference(masked);
}
