/*
 * Computes the mixed text part-way through a string tween: it counts the end text once, turns the
 * share into a character count, then joins the end text's head to the start text's tail. Both byte
 * offsets come from one scan over code points and tags.
 */
#include "platform/tween/text_steps.h"

#include <cmath>

namespace keel::platform {
namespace {

// Bytes of the UTF-8 sequence led by c (1 for a stray byte), never beyond end.
std::size_t codePointBytes(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 1;
    // A cut-off sequence ends at its last good byte: E2 82 at the end of the text gives 2. The
    // result is at least 1, so the scanning loops advance.
    for (std::size_t k = 1; k < n; ++k) {
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80)
            return k;
    }
    return n;
}

// Bytes of the tag starting at at ('<' to the next '>'), or 0 for none.
std::size_t tagBytes(std::string_view text, std::size_t at) {
    if (text[at] != '<')
        return 0;
    const std::size_t close = text.find('>', at + 1);
    return close == std::string_view::npos ? 0 : close - at + 1;
}

}  // namespace

// toCount_ reads to_, since the parameter has been moved from by then; this relies on to_ being
// declared first.
TextSteps::TextSteps(std::string from, std::string to, bool richText)
    : from_(std::move(from)),
      to_(std::move(to)),
      richText_(richText),
      toCount_(countCharacters(to_, richText)) {}

std::size_t TextSteps::countCharacters(std::string_view text, bool richText) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (const std::size_t tag = richText ? tagBytes(text, i) : 0) {
            i += tag;
            continue;
        }
        i += codePointBytes(text, i);
        ++count;
    }
    return count;
}

// For "a<b>c" in rich-text mode and count 1 this gives 4 with takeTags and 1 without, so the start
// text's own tags stay in its tail.
std::size_t TextSteps::offsetAfter(std::string_view text, std::size_t count, bool takeTags) const {
    std::size_t i = 0;
    std::size_t seen = 0;
    while (i < text.size()) {
        const std::size_t tag = richText_ ? tagBytes(text, i) : 0;
        if (tag) {
            // Tags before the first character wait for it.
            if (seen == count && (!takeTags || count == 0))
                break;
            i += tag;
            continue;
        }
        if (seen == count)
            break;
        i += codePointBytes(text, i);
        ++seen;
    }
    return i;
}

void TextSteps::at(double share, std::string& out) const {
    if (share >= 1) {
        out.assign(to_);
        return;
    }
    // A negative or NaN share counts as 0. Halves round up: 5 characters at 0.5 give floor(3.0),
    // so 3 are written.
    const double scaled = share > 0 ? share * static_cast<double>(toCount_) : 0.0;
    std::size_t written = static_cast<std::size_t>(std::floor(scaled + 0.5));
    if (written > toCount_)
        written = toCount_;
    const std::string_view to(to_);
    const std::string_view from(from_);
    out.assign(to.substr(0, offsetAfter(to, written, true)));
    const std::size_t rest = offsetAfter(from, written, false);
    if (rest < from.size())
        out.append(from.substr(rest));
}

}  // namespace keel::platform
