/*
 * Reads the pixel size from the header of PNG bytes without decoding any image data. pngSize
 * checks the fixed 33-byte prefix in order: the signature, the IHDR length and type, the chunk's
 * CRC, and then the header fields. It returns nullopt at the first check that fails. The helpers
 * read big-endian numbers, compute the chunk CRC and check bit depth against colour type, and they
 * keep no state.
 */
#include "png_header.h"

#include <cstdint>

namespace gui {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// This is 33 bytes, the first offset past the IHDR chunk's CRC, and the only length pngSize needs.
constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, length, type, data, CRC

uint32_t bigEndian(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The CRC-32 of PNG chunks (ISO 3309, reflected polynomial 0xEDB88320).
uint32_t crc32(const unsigned char* p, std::size_t n) {
    uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // The mask 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

bool depthAllowed(unsigned colourType, unsigned depth) {
    switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;  // grey
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;               // palette
    case 2:                                                                              // RGB
    case 4:                                                                              // grey, alpha
    case 6: return depth == 8 || depth == 16;                                           // RGBA
    default: return false;
    }
}

}  // namespace

std::optional<PngSize> pngSize(const unsigned char* bytes, std::size_t size) {
    // Checking length and null first means every fixed offset below stays inside the buffer.
    if (!bytes || size < kHeaderEnd) return std::nullopt;
    for (std::size_t i = 0; i < sizeof kSignature; ++i)
        if (bytes[i] != kSignature[i]) return std::nullopt;
    const unsigned char* chunk = bytes + 8;
    if (bigEndian(chunk) != 13) return std::nullopt;
    const unsigned char* type = chunk + 4;
    if (type[0] != 'I' || type[1] != 'H' || type[2] != 'D' || type[3] != 'R') return std::nullopt;
    // The CRC covers the four type bytes and the 13 data bytes, and is compared with the four
    // bytes that follow the data.
    if (crc32(type, 4 + 13) != bigEndian(type + 4 + 13)) return std::nullopt;
    const unsigned char* data = type + 4;
    // For example, width bytes 00 00 01 00 read as 256.
    const uint32_t width = bigEndian(data);
    const uint32_t height = bigEndian(data + 4);
    const uint32_t limit = 0x7fffffffu;
    // Capping at 0x7fffffff keeps the int casts below in range.
    if (width == 0 || height == 0 || width > limit || height > limit) return std::nullopt;
    // Byte 8 is the bit depth and byte 9 the colour type.
    if (!depthAllowed(data[9], data[8])) return std::nullopt;
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) return std::nullopt;  // deflate, adaptive, none/Adam7
    return PngSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace gui
