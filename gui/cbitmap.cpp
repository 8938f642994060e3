#include "cbitmap.h"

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

void paint(CDrawContext* context, cairo_surface_t* source, const CRect& dest, CPoint offset) {
    if (!context || !source || dest.isEmpty()) return;
    cairo_surface_t* view = viewOf(source);
    if (cairo_surface_status(view) != CAIRO_STATUS_SUCCESS) {  // no memory: draw nothing, keep
        cairo_surface_destroy(view);                          // the context usable
        return;
    }
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_rectangle(cr, dest.left, dest.top, dest.width(), dest.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, view, dest.left - offset.x, dest.top - offset.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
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

}  // namespace

CBitmap::CBitmap(long resourceId) : resourceId(resourceId) {
    keepGraphicsLibrariesLoaded();
    const gui::BitmapResource* resource = gui::findBitmapResource(resourceId);
    if (!resource) return;
    decodes.fetch_add(1, std::memory_order_relaxed);
    PngReader reader{resource->png, resource->size, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return;
    }
    cairo_surface_flush(image);
    surface = image;
    width = cairo_image_surface_get_width(image);
    height = cairo_image_surface_get_height(image);
}

CBitmap::~CBitmap() {
    if (surface) cairo_surface_destroy(surface);
    if (masked) cairo_surface_destroy(masked);
}

long CBitmap::decodeCount() { return decodes.load(std::memory_order_relaxed); }

void CBitmap::forget() {
    if (shared) {
        gui::BitmapCache::release(this);
        return;
    }
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void CBitmap::setTransparentColor(const CColor& colour) {
    std::lock_guard<std::mutex> hold(maskLock);
    transparent = colour;
    // A draw still using the old one holds a reference of its own.
    if (masked) cairo_surface_destroy(masked);
    masked = nullptr;
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, CPoint offset) {
    paint(context, surface, dest, offset);
}

cairo_surface_t* CBitmap::maskedSurface() {
    std::lock_guard<std::mutex> hold(maskLock);
    if (!masked) {
        masked = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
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
        for (int y = 0; y < height; ++y) {
            auto* src = reinterpret_cast<const uint32_t*>(in + y * inStride);
            auto* dst = reinterpret_cast<uint32_t*>(out + y * outStride);
            for (int x = 0; x < width; ++x) {
                uint32_t p = src[x];
                if (!hasAlpha) p |= 0xff000000u;
                dst[x] = (p & 0x00ffffffu) == key && (p >> 24) == 0xff ? 0u : p;
            }
        }
        cairo_surface_mark_dirty(masked);
    }
    return cairo_surface_reference(masked);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, CPoint offset) {
    if (!surface || !context || dest.isEmpty()) return;
    cairo_surface_t* picture = maskedSurface();
    if (!picture) return;
    paint(context, picture, dest, offset);
    cairo_surface_destroy(picture);
}
