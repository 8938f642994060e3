// A picture loaded by resource id from the library's own resources.
// Reference-counted: created with one reference; remember() adds one, forget()
// drops one and deletes the bitmap with the last. A bitmap made with new is
// its maker's and is decoded at once; gui::sharedBitmap (bitmap_cache.h) hands
// out the library's one bitmap of an id instead, decoded on first use.
// remember, forget and the drawing calls may run on several UI threads at once
// (two editors on different threads drawing the same shared picture); the
// picture's pixels never change after decoding.
//
// A picture is painted in sets, at 1 (its panel size) and at larger whole
// scales. Sizes are the panel's, from the set at 1. A draw takes the set of
// the context's scale when there is one, otherwise the next larger set scaled
// down (or the largest, scaled up), decoding a set the first time it is drawn.
#pragma once

#include <cairo.h>

#include <atomic>
#include <mutex>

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
    // The picture at 1 decoded: the bitmap draws.
    bool isLoaded() const { return sets[0].surface != nullptr; }
    // In panel units.
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Copies the part of the picture starting at offset (panel units) into
    // dest, clipped to dest. Between painted sets, the picture is filtered
    // down or up from the part that dest shows only, so the pixels beside it
    // (the neighbouring frames of a strip) never bleed in.
    void draw(CDrawContext* context, const CRect& dest, CPoint offset = {});
    // The same with the pixels of the transparent colour left out.
    void drawTransparent(CDrawContext* context, const CRect& dest, CPoint offset = {});
    // For every holder of this bitmap, from their next transparent draw.
    void setTransparentColor(const CColor& colour);

    // How many pictures (sets of a picture counted one by one) this library
    // has decoded so far. For tests and benchmarks; any thread.
    static long decodeCount();

    // The painted scales a bitmap can draw from: 1, 2 and 3.
    static constexpr int kPaintedSets = 3;
    // The painted scale a draw at scale takes (1 ... kPaintedSets), among
    // those this picture has; 0 when it has none.
    int setFor(double scale);

private:
    friend class gui::BitmapCache;
    ~CBitmap();
    struct Set {
        cairo_surface_t* surface = nullptr;  // the decoded pixels, never changed
        cairo_surface_t* masked = nullptr;   // built on first transparent draw, under its lock
        std::once_flag decoded;
    };
    // The set painted at scale, decoded on first use; null when the library
    // has none of that size.
    cairo_surface_t* setSurface(int scale);
    cairo_surface_t* maskedSurface(int scale);
    void drawSet(CDrawContext* context, const CRect& dest, CPoint offset, bool transparent);

    long resourceId;
    std::atomic<int> references{1};
    int width = 0;
    int height = 0;
    Set sets[kPaintedSets];
    CColor transparent = kWhiteCColor;
    bool shared = false;                 // one of the cache's
    CBitmap* nextShared = nullptr;       // the cache's next bitmap
};
