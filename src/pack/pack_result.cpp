#include "pack/pack_result.h"

#include <cstdint>
#include <cstdio>

namespace keel::pack {
namespace {

constexpr std::string_view kCut = "...";

// The length of the valid UTF-8 sequence of a printable code point at the
// start of text, or 0.
std::size_t printableSequence(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead >= 0x20 && lead < 0x7F)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    const bool control = code >= 0x80 && code < 0xA0;
    if (overlong || surrogate || control || code > 0x10FFFF)
        return 0;
    return length;
}

bool isContinuation(char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

// Cuts printable text to at most maxLength bytes (plus the cut mark) without
// splitting a UTF-8 sequence or an escape.
std::string cutMiddle(const std::string& text, std::size_t maxLength) {
    if (text.size() <= maxLength)
        return text;
    std::size_t head = maxLength / 3;
    std::size_t tail = text.size() - (maxLength - head);
    const auto insideEscape = [&text](std::size_t at) {
        for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
            if (text.compare(at - back, 2, "\\x") == 0)
                return true;
        }
        return false;
    };
    while (head > 0 && (isContinuation(text[head]) || insideEscape(head)))
        --head;
    while (tail < text.size() && (isContinuation(text[tail]) || insideEscape(tail)))
        ++tail;
    return text.substr(0, head) + std::string(kCut) + text.substr(tail);
}

}  // namespace

PackResult PackResult::failure(std::string error) {
    PackResult result;
    result.error_ = error.empty() ? std::string("failed") : errorLine(error);
    return result;
}

PackFailure::PackFailure(std::string_view message) : std::runtime_error(errorLine(message)) {}

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        if (const std::size_t length = printableSequence(text); length > 0) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<std::uint8_t>(text.front()));
        out += escape;
        text.remove_prefix(1);
    }
    return out;
}

std::string shownText(std::string_view text, std::size_t maxLength) {
    // Only the kept ends need escaping; a huge value is not copied whole.
    if (text.size() > 4 * maxLength) {
        const std::string head = printableText(text.substr(0, maxLength));
        const std::string tail = printableText(text.substr(text.size() - maxLength));
        return cutMiddle(head + tail, maxLength);
    }
    return cutMiddle(printableText(text), maxLength);
}

std::string quotedName(std::string_view text) {
    return "'" + shownText(text) + "'";
}

std::string errorLine(std::string_view message) {
    return shownText(message, kErrorLineLength);
}

}  // namespace keel::pack
