#pragma once

#include <string>
#include <string_view>

namespace keel::platform {

// UTF-8 to UTF-16 and back. A malformed sequence or a lone surrogate becomes
// U+FFFD, so every input converts and the output is always well formed.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace keel::platform
