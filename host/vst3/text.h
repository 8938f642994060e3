// UTF-16 text fields of the VST 3 interface to and from UTF-8, bounded by
// the field's size. Any thread; no allocation in the copying forms.
#pragma once

#include <cstddef>
#include <string>

#include "host/vst3/abi.h"

namespace vst3 {

// The UTF-8 form of a UTF-16 text of at most `limit` units, ending at the
// first terminator. Unpaired surrogates become U+FFFD.
inline std::string toUtf8(const char16* text, std::size_t limit) {
    std::string out;
    if (!text) return out;
    for (std::size_t i = 0; i < limit && text[i]; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < limit && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Writes UTF-8 `text` into a UTF-16 field of `size` units (size >= 1),
// cut at a whole character and always terminated. Malformed bytes become
// U+FFFD. Returns the units written before the terminator.
inline std::size_t copyUtf16(char16* to, std::size_t size, const char* text, std::size_t length) {
    if (!to || size == 0) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < length;) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c = 0xFFFD;
        std::size_t extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 4;
        if (extra == 4) {
            ++i;
        } else if (extra && i + extra >= length) {  // cut short at the end
            i = length;
        } else {
            c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
            bool good = true;
            for (std::size_t k = 1; k <= extra; ++k) {
                unsigned char t = static_cast<unsigned char>(text[i + k]);
                if ((t & 0xC0) != 0x80) good = false;
                c = (c << 6) | (t & 0x3F);
            }
            if (!good || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
            i += good ? extra + 1 : 1;
        }
        std::size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units >= size) break;
        if (units == 2) {
            to[n++] = static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
            to[n++] = static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            to[n++] = static_cast<char16>(c);
        }
    }
    to[n] = 0;
    return n;
}

inline std::size_t copyUtf16(char16* to, std::size_t size, const std::string& text) {
    return copyUtf16(to, size, text.data(), text.size());
}

// Bounded copy of an 8-bit text into a fixed field, always terminated.
inline void copyAscii(char* to, std::size_t size, const char* text) {
    if (!to || size == 0) return;
    std::size_t n = 0;
    for (; text && text[n] && n + 1 < size; ++n) to[n] = text[n];
    to[n] = 0;
}

}  // namespace vst3
