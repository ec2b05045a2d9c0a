#include "pack/pack_result.h"

#include <cstdio>

namespace keel::pack {

PackResult PackResult::failure(std::string error) {
    PackResult result;
    result.error_ = error.empty() ? std::string("failed") : printableText(error);
    return result;
}

std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            out += c;
            continue;
        }
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", byte);
        out += escape;
    }
    return out;
}

}  // namespace keel::pack
