// The library's decoded pictures, shared: one CBitmap a resource id, decoded
// when the first user asks for it and freed when its last user forgets it,
// whichever instance or control of the library that user is. Any thread (the
// host's UI threads; never the audio thread: decoding allocates and locks).
#pragma once

#include <optional>

#include "cbitmap.h"
#include "png_header.h"

namespace gui {

// The size of this library's picture resourceId from its PNG header, without
// decoding it: nullopt when there is no such resource or its header is not a
// valid PNG header.
std::optional<PngSize> bitmapSize(long resourceId);

// The library's one bitmap of resourceId with a reference for the caller,
// who forgets it. Decoded here if no one holds it; a second caller, on this
// thread or another, gets the same bitmap and waits for its decoding. An
// unreadable picture is an empty bitmap (isLoaded() false), as with new
// CBitmap. Null only without memory for it.
CBitmap* sharedBitmap(long resourceId);

// How many bitmaps sharedBitmap holds for their users now. For tests and
// benchmarks.
int sharedBitmapCount();

class BitmapCache {
    friend class ::CBitmap;
    friend CBitmap* sharedBitmap(long);
    friend int sharedBitmapCount();
    static CBitmap* acquire(long resourceId);
    static void release(CBitmap* bitmap);
    static int count();
};

}  // namespace gui
