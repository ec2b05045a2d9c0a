#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keel::platform {

// The value of one hex digit (either case), or -1.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A key of N bytes written as exactly 2N hex digits; none, with a reason
// that names no digit of the value, for any other text.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> parseHexKey(std::string_view hex,
                                                       std::string* error = nullptr) {
    const auto fail = [error](std::string text) {
        if (error)
            *error = std::move(text);
        return std::nullopt;
    };
    if (hex.size() != 2 * N) {
        return fail("expected " + std::to_string(2 * N) + " hex digits, got " +
                    std::to_string(hex.size()) + " characters");
    }
    std::array<std::uint8_t, N> key{};
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const int digit = hexDigitValue(hex[i]);
        if (digit < 0)
            return fail("character " + std::to_string(i + 1) + " is not a hex digit");
        key[i / 2] = static_cast<std::uint8_t>(key[i / 2] << 4 | digit);
    }
    return key;
}

}  // namespace keel::platform
