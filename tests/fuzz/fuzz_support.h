#pragma once

// Small helpers shared by the libFuzzer harnesses.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

namespace keel::fuzz {

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property the reader promises was broken: abort, so that libFuzzer keeps the
// input as a crash.
[[noreturn]] inline void propertyFailed(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: fuzz property failed: %s\n", file, line, what);
    std::abort();
}

}  // namespace keel::fuzz

#define KEEL_FUZZ_CHECK(condition)                                        \
    do {                                                                  \
        if (!(condition))                                                 \
            ::keel::fuzz::propertyFailed(#condition, __FILE__, __LINE__); \
    } while (false)
