#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keel::platform {

// The texts a string tween writes on its way from one text to another. At
// share s the first round(s * n) characters of the end text (n: its character
// count) replace as many characters of the start text; the start text's
// remaining characters follow. Share 1 gives the end text exactly. Characters
// are UTF-8 code points, never split; in rich-text mode a markup tag, from
// '<' to the next '>', is kept whole and counts as no character, and the tags
// that follow the last written character come with it.
class TextSteps {
public:
    TextSteps() = default;
    TextSteps(std::string from, std::string to, bool richText);

    // The text at share s in out (its memory is reused from call to call).
    void at(double share, std::string& out) const;
    std::size_t endCharacters() const { return toCount_; }
    const std::string& from() const { return from_; }
    const std::string& to() const { return to_; }

    // Characters of text; tags count none in rich-text mode.
    static std::size_t countCharacters(std::string_view text, bool richText);

private:
    // Byte offset in text after its first count characters, and, when
    // takeTags, after the tags that follow them.
    std::size_t offsetAfter(std::string_view text, std::size_t count, bool takeTags) const;

    std::string from_;
    std::string to_;
    bool richText_ = false;
    std::size_t toCount_ = 0;
};

}  // namespace keel::platform
