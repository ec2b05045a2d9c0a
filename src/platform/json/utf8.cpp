/*
 * Checks UTF-8 one sequence at a time: the lead byte fixes the length and the range of the second
 * byte, and later bytes need only be continuations. The whole-text check hops from sequence to
 * sequence and stops at the first malformed one.
 */
#include "platform/json/utf8.h"

#include <cstddef>

namespace keel::platform {
namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong below U+0800
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong below U+10000
        if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        // Continuation bytes cannot lead; 0xC0 and 0xC1 would start overlong forms, and 0xF5 and
        // up lie above U+10FFFF.
        return 0;
    }
    // Guards the reads below. Subtracting cannot wrap because i is inside text; "E2 82" at the end
    // leaves 2 bytes of 3 and gives 0.
    if (text.size() - i < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!isContinuation(static_cast<unsigned char>(text[i + k])))
            return 0;
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        // length is at least 1 here, so the loop always advances.
        i += length;
    }
    return true;
}

}  // namespace keel::platform
