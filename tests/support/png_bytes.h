// A cairo picture as the bytes of a PNG file, for tests that build resource
// tables of their own.
#pragma once

#include <cairo.h>

#include <vector>

namespace testpng {

// The PNG file of surface, which it destroys.
inline std::vector<unsigned char> pngOf(cairo_surface_t* surface) {
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

}  // namespace testpng
