#include "bitmap_cache.h"

#include <mutex>
#include <new>

#include "resources.h"

namespace gui {

namespace {

// Both constant-initialised and trivially destroyed, so usable from any
// static initialiser or destructor of the library. The list is short (a
// library's pictures): a walk finds an id.
std::mutex lock;
CBitmap* first = nullptr;

}  // namespace

std::optional<PngSize> bitmapSize(long resourceId) {
    const BitmapResource* resource = findBitmapResource(resourceId);
    if (!resource) return std::nullopt;
    return pngSize(resource->png, resource->size);
}

CBitmap* sharedBitmap(long resourceId) { return BitmapCache::acquire(resourceId); }

int sharedBitmapCount() { return BitmapCache::count(); }

CBitmap* BitmapCache::acquire(long resourceId) {
    std::lock_guard<std::mutex> hold(lock);
    for (CBitmap* b = first; b; b = b->nextShared)
        if (b->resourceId == resourceId) {
            b->remember();
            return b;
        }
    // Decoded under the lock: two threads asking for one id at once decode it once.
    CBitmap* made = new (std::nothrow) CBitmap(resourceId);
    if (!made) return nullptr;
    made->shared = true;
    made->nextShared = first;
    first = made;
    return made;
}

void BitmapCache::release(CBitmap* bitmap) {
    {
        std::lock_guard<std::mutex> hold(lock);
        // Under the lock: acquire must not find a bitmap on its way out.
        if (bitmap->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        for (CBitmap** link = &first; *link; link = &(*link)->nextShared)
            if (*link == bitmap) {
                *link = bitmap->nextShared;
                break;
            }
    }
    delete bitmap;
}

int BitmapCache::count() {
    std::lock_guard<std::mutex> hold(lock);
    int n = 0;
    for (CBitmap* b = first; b; b = b->nextShared) ++n;
    return n;
}

}  // namespace gui
