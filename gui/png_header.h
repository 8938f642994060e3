// The size a PNG file declares, read from its header without decoding it.
#pragma once

#include <cstddef>
#include <optional>

namespace gui {

struct PngSize {
    int width;   // pixels, 1 .. 2^31 − 1
    int height;  // pixels, 1 .. 2^31 − 1
};

// The size in the header of the PNG file bytes[0, size): the signature, then
// an IHDR chunk of 13 bytes whose CRC holds, a width and height of at least
// 1, a bit depth that the colour type allows, and known compression, filter
// and interlace methods. nullopt for anything else (too short, a null
// pointer). Reads at most the first 33 bytes. Any thread.
std::optional<PngSize> pngSize(const unsigned char* bytes, std::size_t size);

}  // namespace gui
