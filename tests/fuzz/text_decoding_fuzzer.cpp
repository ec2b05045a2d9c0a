// Text decoders of the file library: any bytes give well-formed UTF-8.

#include "fuzz_support.h"
#include "script_host/files/text_decoding.h"

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Well-formed UTF-8 passes the sanitising decoder unchanged.
bool isWellFormed(const std::string& text) {
    return keel::decodeUtf8(bytesOf(text)) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = keel::fuzz::bytesOf(data, size);
    const std::string utf8 = keel::decodeUtf8(bytes);
    KEEL_FUZZ_CHECK(isWellFormed(utf8));
    const std::string text = keel::decodeTextToUtf8(bytes);
    KEEL_FUZZ_CHECK(isWellFormed(text));
    // Without a byte-order mark both read the bytes as UTF-8.
    if (size == 0 || (data[0] != 0xEF && data[0] != 0xFF && data[0] != 0xFE && data[0] != 0x00))
        KEEL_FUZZ_CHECK(text == utf8);
    return 0;
}
