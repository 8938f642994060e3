// Room for an object of T at T's own alignment (32 or 64 bytes, for its
// vectors) inside an object that plain new aligns only to 16 bytes, so that
// the object holding it needs no over-aligned allocation. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dsp {

template <class T>
struct AlignedRoom {
    static_assert(alignof(T) >= 16, "plain new already aligns T");
    alignas(16) unsigned char bytes[sizeof(T) + alignof(T) - 16];

    // The first address in bytes at T's alignment, where T is placed.
    void* address() {
        constexpr std::uintptr_t mask = alignof(T) - 1;
        return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(bytes) + mask) & ~mask);
    }
};

}  // namespace dsp
