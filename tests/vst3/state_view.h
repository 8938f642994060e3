// A VST 3 bundle's saved state as tests read it (the suite's format,
// version 2), with the offsets of its parts for tests that spoil one.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace vst3test {

// A saved state read as the format has it (version 2): tag, version,
// program, parameter count, program count, values, bypass, then per program
// its name's length, the name and its values. Offsets of the parts, for
// tests that spoil one.
struct StateView {
    std::int32_t version = 0, program = -1, count = 0, programs = 0;
    std::vector<float> values;
    float bypass = -1;
    std::vector<std::string> names;
    std::vector<std::vector<float>> programValues;
    std::size_t valuesAt = 0, bypassAt = 0, end = 0;
    std::vector<std::size_t> nameAt;  // of each name's length

    // From the state's first byte; bytes after it are left alone. Throws
    // std::out_of_range when the state is cut short.
    explicit StateView(const std::vector<char>& bytes, std::size_t at = 0) {
        auto take = [&](void* to, std::size_t n) {
            if (at + n > bytes.size()) throw std::out_of_range("state cut short");
            std::memcpy(to, bytes.data() + at, n);
            at += n;
        };
        char tag[4];
        take(tag, 4);
        take(&version, 4);
        take(&program, 4);
        take(&count, 4);
        take(&programs, 4);
        valuesAt = at;
        values.resize(count);
        take(values.data(), 4 * count);
        bypassAt = at;
        take(&bypass, 4);
        for (std::int32_t p = 0; p < programs; ++p) {
            nameAt.push_back(at);
            std::uint32_t length = 0;
            take(&length, 4);
            std::string name(length, 0);
            take(name.data(), length);
            names.push_back(name);
            programValues.emplace_back(count);
            take(programValues.back().data(), 4 * count);
        }
        end = at;
    }
};

}  // namespace vst3test
