// A picture loaded by resource id from the library's own resources.
// Reference-counted: created with one reference; remember() adds one, forget()
// drops one and deletes the bitmap with the last. A bitmap made with new is
// its maker's and is decoded at once; gui::sharedBitmap (bitmap_cache.h) hands
// out the library's one bitmap of an id instead, decoded on first use.
// remember, forget and the drawing calls may run on several UI threads at once
// (two editors on different threads drawing the same shared picture); the
// picture's pixels never change after decoding.
#pragma once

#include <cairo.h>

#include <atomic>

#include "cdrawcontext.h"

namespace gui {
class BitmapCache;
}

class CBitmap {
public:
    // A missing or unreadable resource gives an empty (0 x 0) bitmap that draws nothing.
    explicit CBitmap(long resourceId);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Only by a holder of a reference.
    void remember() { references.fetch_add(1, std::memory_order_relaxed); }
    void forget();
    int getNbReference() const { return references.load(std::memory_order_relaxed); }

    long getResourceId() const { return resourceId; }
    bool isLoaded() const { return surface != nullptr; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Copies the part of the picture starting at offset into dest.
    void draw(CDrawContext* context, const CRect& dest, CPoint offset = {});
    // The same with the pixels of the transparent colour left out.
    void drawTransparent(CDrawContext* context, const CRect& dest, CPoint offset = {});
    // For every holder of this bitmap, from their next transparent draw.
    void setTransparentColor(const CColor& colour);

    // How many pictures this library has decoded so far. For tests and
    // benchmarks; any thread.
    static long decodeCount();

private:
    friend class gui::BitmapCache;
    ~CBitmap();
    cairo_surface_t* maskedSurface();

    long resourceId;
    std::atomic<int> references{1};
    int width = 0;
    int height = 0;
    cairo_surface_t* surface = nullptr;  // the decoded pixels, never changed
    cairo_surface_t* masked = nullptr;   // built on first transparent draw, under its lock
    CColor transparent = kWhiteCColor;
    bool shared = false;                 // one of the cache's
    CBitmap* nextShared = nullptr;       // the cache's next bitmap
};
