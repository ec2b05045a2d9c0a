#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace keel {

// Decodes file content to UTF-8. A UTF-8 byte-order mark is skipped; a UTF-16 or
// UTF-32 mark (either byte order) selects that encoding; without a mark the bytes
// are read as UTF-8. Every malformed sequence, unpaired surrogate, out-of-range
// code point or incomplete trailing unit becomes U+FFFD.
std::string decodeTextToUtf8(std::span<const std::uint8_t> bytes);

// Reads the bytes as UTF-8 whatever they start with (a byte-order mark stays as
// U+FEFF); every maximal ill-formed part becomes U+FFFD.
std::string decodeUtf8(std::span<const std::uint8_t> bytes);

}  // namespace keel
