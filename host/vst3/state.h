// The state a VST 3 bundle of the suite saves: its own format, versioned,
// read whole or not at all. Main thread (the host's state calls); allocates.
//
// Little-endian, every number 32 bits:
//   "JV3S", version
//   version 2: current program, parameter count, program count,
//              every parameter value, bypass (0 or 1),
//              then per program: name length (bytes, at most kMostNameBytes),
//              the name (UTF-8, no terminator), its parameter values
//   version 1: current program, parameter count, every parameter value,
//              bypass (the programs other than the current one not held)
// Values are the effect's own normalised values, finite, from 0 to 1.
#pragma once

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/vst3/abi.h"

namespace vst3adapter {

constexpr char kStateTag[4] = {'J', 'V', '3', 'S'};
constexpr vst3::uint32 kStateVersion = 2;
constexpr vst3::int32 kMostParameters = 4096;
constexpr vst3::int32 kMostPrograms = 4096;
constexpr vst3::uint32 kMostNameBytes = 255;

struct SavedProgram {
    std::string name;
    std::vector<float> values;
};

struct SavedState {
    vst3::uint32 version = kStateVersion;
    vst3::int32 program = 0;
    std::vector<float> values;
    float bypass = 0;
    std::vector<SavedProgram> programs;  // empty for a version 1 state
};

namespace detail {

inline bool readAll(vst3::IBStream* s, void* to, vst3::int32 n) {
    vst3::int32 got = 0;
    return n == 0 || (s->read(to, n, &got) == vst3::kResultOk && got == n);
}

inline bool writeAll(vst3::IBStream* s, const void* from, vst3::int32 n) {
    vst3::int32 put = 0;
    return n == 0 || (s->write(const_cast<void*>(from), n, &put) == vst3::kResultOk && put == n);
}

inline bool readValues(vst3::IBStream* s, std::vector<float>& values, vst3::int32 count) {
    values.resize(static_cast<std::size_t>(count));
    if (!readAll(s, values.data(), 4 * count)) return false;
    for (float v : values)
        if (!(v >= 0.0f && v <= 1.0f)) return false;
    return true;
}

}  // namespace detail

// Reads a whole state of an effect with numParams parameters and numPrograms
// programs, or nothing: false for another tag or an unknown version, counts
// that are not the effect's, a program out of range, a truncated stream, a
// name too long or holding a zero byte, or a value that is not a finite
// number from 0 to 1. Bytes after the state are left unread.
inline bool readState(vst3::IBStream* s, vst3::int32 numParams, vst3::int32 numPrograms, SavedState& out) {
    using detail::readAll;
    if (!s || numParams < 0 || numParams > kMostParameters || numPrograms < 0 || numPrograms > kMostPrograms)
        return false;
    try {
        char tag[4];
        vst3::int32 count = 0, programs = 0;
        if (!readAll(s, tag, 4) || std::memcmp(tag, kStateTag, 4) != 0) return false;
        if (!readAll(s, &out.version, 4) || (out.version != 1 && out.version != 2)) return false;
        if (!readAll(s, &out.program, 4) || !readAll(s, &count, 4) || count != numParams) return false;
        if (numPrograms > 1 ? out.program < 0 || out.program >= numPrograms : out.program != 0) return false;
        if (out.version >= 2 && (!readAll(s, &programs, 4) || programs != numPrograms)) return false;
        if (!detail::readValues(s, out.values, count) || !readAll(s, &out.bypass, 4)) return false;
        if (out.bypass != 0.0f && out.bypass != 1.0f) return false;
        out.programs.clear();
        if (out.version < 2) return true;
        out.programs.resize(static_cast<std::size_t>(programs));
        for (SavedProgram& p : out.programs) {
            vst3::uint32 length = 0;
            if (!readAll(s, &length, 4) || length > kMostNameBytes) return false;
            p.name.resize(length);
            if (!readAll(s, p.name.data(), static_cast<vst3::int32>(length))) return false;
            if (p.name.find('\0') != std::string::npos) return false;
            if (!detail::readValues(s, p.values, count)) return false;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Writes a version 2 state; false when the stream takes less than all of it.
// Names longer than kMostNameBytes are cut (at a whole character).
inline bool writeState(vst3::IBStream* s, const SavedState& state) {
    using detail::writeAll;
    if (!s) return false;
    const vst3::int32 count = static_cast<vst3::int32>(state.values.size());
    const vst3::int32 programs = static_cast<vst3::int32>(state.programs.size());
    bool good = writeAll(s, kStateTag, 4) && writeAll(s, &kStateVersion, 4) && writeAll(s, &state.program, 4) &&
                writeAll(s, &count, 4) && writeAll(s, &programs, 4) &&
                writeAll(s, state.values.data(), 4 * count) && writeAll(s, &state.bypass, 4);
    for (const SavedProgram& p : state.programs) {
        vst3::uint32 length = static_cast<vst3::uint32>(std::min<std::size_t>(p.name.size(), kMostNameBytes));
        while (length > 0 && length < p.name.size() && (static_cast<unsigned char>(p.name[length]) & 0xC0) == 0x80)
            --length;
        good = good && writeAll(s, &length, 4) && writeAll(s, p.name.data(), static_cast<vst3::int32>(length)) &&
               p.values.size() == state.values.size() && writeAll(s, p.values.data(), 4 * count);
    }
    return good;
}

}  // namespace vst3adapter
