#pragma once

#include <string_view>

namespace keel::platform {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF): exactly the strings a JSON document can hold and
// that a JSON dump accepts without an error.
bool isUtf8(std::string_view text);

}  // namespace keel::platform
