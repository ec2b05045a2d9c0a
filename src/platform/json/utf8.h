#pragma once

#include <cstddef>
#include <string_view>

namespace keel::platform {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF): exactly the strings a JSON document can hold and
// that a JSON dump accepts without an error.
bool isUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when it is malformed there. at must be inside text.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

}  // namespace keel::platform
