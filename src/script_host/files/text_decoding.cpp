/*
 * Turns bytes of unknown encoding into well-formed UTF-8 without ever rejecting the input.
 * decodeTextToUtf8 picks a decoder by the byte-order mark and passes on the bytes after it, while
 * decodeUtf8 goes straight to sanitizeUtf8. The decoders append to the caller's string, write
 * U+FFFD for what they cannot decode and move forward on every step, so they end on any input.
 */
#include "script_host/files/text_decoding.h"

#include <cstddef>

#include "platform/text/utf16.h"

namespace keel {
namespace {

using platform::appendUtf8;

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// Shape of a well-formed UTF-8 sequence by its lead byte: total length and the
// range allowed for the second byte (later bytes are always 80..BF).
struct Utf8Lead {
    int length = 0;  // 0: the byte cannot start a sequence
    std::uint8_t secondMin = 0x80;
    std::uint8_t secondMax = 0xBF;
};

// Bytes 80..C1 and F5..FF match no case and get length 0: they are continuation bytes, leads of
// overlong two-byte forms, or leads of values above U+10FFFF.
Utf8Lead classifyLead(std::uint8_t b) {
    if (b >= 0xC2 && b <= 0xDF)
        return {2};
    // A second byte below A0 would be an overlong form of a code point under U+0800.
    if (b == 0xE0)
        return {3, 0xA0, 0xBF};
    // Must come before the E1..EF test, which includes ED. The limit 9F keeps out the surrogates
    // D800..DFFF.
    if (b == 0xED)
        return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {3};
    // A second byte below 90 would encode a value under U+10000, which fits in three bytes.
    if (b == 0xF0)
        return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {4};
    // A second byte above 8F would go past U+10FFFF.
    if (b == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

// Copies well-formed UTF-8 and puts one U+FFFD for each maximal ill-formed part.
void sanitizeUtf8(std::span<const std::uint8_t> in, std::string& out) {
    out.reserve(out.size() + in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t lead = in[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const Utf8Lead shape = classifyLead(lead);
        // Counts the lead and the continuation bytes that fit. In E2 82 41 it stops at 2, so E2 82
        // becomes one U+FFFD and 41 is then read afresh as "A".
        std::size_t taken = 1;
        while (shape.length > 0 && taken < static_cast<std::size_t>(shape.length) &&
               i + taken < in.size()) {
            const std::uint8_t b = in[i + taken];
            const std::uint8_t lo = taken == 1 ? shape.secondMin : 0x80;
            const std::uint8_t hi = taken == 1 ? shape.secondMax : 0xBF;
            if (b < lo || b > hi)
                break;
            ++taken;
        }
        if (shape.length > 0 && taken == static_cast<std::size_t>(shape.length)) {
            out.append(reinterpret_cast<const char*>(in.data() + i), taken);
        } else {
            appendUtf8(out, kReplacement);
        }
        i += taken;
    }
}

// Joins width bytes into one number; the caller makes sure they are all there. Bytes 20 AC give
// 0x20AC as big-endian and 0xAC20 as little-endian.
char32_t readUnit(std::span<const std::uint8_t> in, std::size_t at, int width, bool bigEndian) {
    char32_t value = 0;
    for (int k = 0; k < width; ++k) {
        const int shift = bigEndian ? 8 * (width - 1 - k) : 8 * k;
        value |= static_cast<char32_t>(in[at + static_cast<std::size_t>(k)]) << shift;
    }
    return value;
}

void decodeUtf16(std::span<const std::uint8_t> in, bool bigEndian, std::string& out) {
    std::size_t i = 0;
    while (i + 2 <= in.size()) {
        const char32_t unit = readUnit(in, i, 2, bigEndian);
        i += 2;
        // Only a high surrogate looks ahead. If the next unit is not a low one, i stays before it,
        // so that unit is decoded on its own in the next round.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 <= in.size()) {
            const char32_t low = readUnit(in, i, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                // For D83D DE00 this is 0x10000 + 0xF400 + 0x200, which is U+1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        appendUtf8(out, isSurrogate(unit) ? kReplacement : unit);
    }
    // An odd byte left at the end cannot form a unit and becomes one U+FFFD.
    if (i < in.size())
        appendUtf8(out, kReplacement);
}

void decodeUtf32(std::span<const std::uint8_t> in, bool bigEndian, std::string& out) {
    std::size_t i = 0;
    for (; i + 4 <= in.size(); i += 4) {
        const char32_t cp = readUnit(in, i, 4, bigEndian);
        appendUtf8(out, cp > 0x10FFFF || isSurrogate(cp) ? kReplacement : cp);
    }
    // One to three bytes left over give a single U+FFFD together.
    if (i < in.size())
        appendUtf8(out, kReplacement);
}

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> mark) {
    // Input shorter than the mark cannot match, and the indexing below relies on this check to
    // stay in range.
    if (bytes.size() < mark.size())
        return false;
    std::size_t i = 0;
    for (std::uint8_t b : mark) {
        if (bytes[i++] != b)
            return false;
    }
    return true;
}

}  // namespace

std::string decodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    sanitizeUtf8(bytes, out);
    return out;
}

std::string decodeTextToUtf8(std::span<const std::uint8_t> bytes) {
    std::string out;
    // The UTF-32 LE mark begins with the UTF-16 LE one, so it is tested first.
    if (startsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) {
        decodeUtf32(bytes.subspan(4), false, out);
    } else if (startsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) {
        decodeUtf32(bytes.subspan(4), true, out);
    } else if (startsWith(bytes, {0xFF, 0xFE})) {
        decodeUtf16(bytes.subspan(2), false, out);
    } else if (startsWith(bytes, {0xFE, 0xFF})) {
        decodeUtf16(bytes.subspan(2), true, out);
    } else if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        sanitizeUtf8(bytes.subspan(3), out);
    } else {
        sanitizeUtf8(bytes, out);
    }
    return out;
}

}  // namespace keel
