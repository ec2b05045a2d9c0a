#include "platform/log/log_value.h"

#include <cstdint>
#include <cstdio>

#include "platform/json/utf8.h"

namespace keel::platform {
namespace {

constexpr std::string_view kCut = "...";

// The length of the character at text[at] when it prints as itself, else 0.
std::size_t printableLength(std::string_view text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 1 && (byte(at) < 0x20 || byte(at) == 0x7F))
        return 0;
    // U+0080..U+009F, the C1 controls.
    if (length == 2 && byte(at) == 0xC2 && byte(at + 1) < 0xA0)
        return 0;
    return length;
}

bool isContinuation(char c) {
    return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80;
}

// True when a cut before text[at] would split an escape "\xNN".
bool insideEscape(std::string_view text, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        if (text.substr(at - back, 2) == "\\x")
            return true;
    }
    return false;
}

bool badCut(std::string_view text, std::size_t at) {
    return at < text.size() && (isContinuation(text[at]) || insideEscape(text, at));
}

// Printable text cut to at most maxBytes around the cut mark.
std::string cutMiddle(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    if (maxBytes <= kCut.size())
        return std::string(kCut.substr(0, maxBytes));
    const std::size_t room = maxBytes - kCut.size();
    std::size_t head = room / 3;
    std::size_t tail = text.size() - (room - head);
    while (head > 0 && badCut(text, head))
        --head;
    while (badCut(text, tail))
        ++tail;
    return text.substr(0, head) + std::string(kCut) + text.substr(tail);
}

}  // namespace

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = printableLength(text, at); length > 0) {
            out.append(text.substr(at, length));
            at += length;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<std::uint8_t>(text[at]));
        out += escape;
        ++at;
    }
    return out;
}

std::string logValue(std::string_view value, std::size_t maxBytes) {
    // Only the ends that can be kept are escaped: a huge value is never
    // copied whole. Escaping only lengthens, so each end still holds all the
    // cut keeps of it, and a character split where an end was taken lies in
    // the part that is cut away.
    if (value.size() / 4 > maxBytes) {
        return cutMiddle(printableText(value.substr(0, maxBytes)) +
                             printableText(value.substr(value.size() - maxBytes)),
                         maxBytes);
    }
    return cutMiddle(printableText(value), maxBytes);
}

}  // namespace keel::platform
