/*
 * Decides which names may enter a bundle, for the code that reads the source. requireSafeName
 * applies the store's own path rule first and the UTF-8 check second, so a name that breaks both
 * is reported as unsafe. The path rule and the reserved names are asked of ResMgr instead of being
 * repeated here.
 */
#include "pack/bundle_spec.h"

#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "platform/bundle/asset_names.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

// Every byte belongs to a well-formed UTF-8 sequence (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Only the second byte has a narrower range. After E0 it starts at A0, since E0 80 80
            // would be an overlong form; after ED it ends at 9F, since ED A0 80 would be the
            // surrogate U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Must come before the loop, which reads up to text[i + length - 1]: a text ending in E2
        // 82 has two bytes left where three are needed.
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (byte < low || byte > high) : (byte & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

void requireSafeName(std::string_view where, std::string_view what, std::string_view name) {
    const std::string prefix =
        platform::logValue(where) + ": " + std::string(what) + " " + quotedName(name);
    if (!ResMgr::IsSafeBundlePath(name)) {
        throw PackFailure(prefix +
                          " is not a safe name (empty, absolute, ending in \"/\", with an empty or "
                          "\".\" segment, or holding \"..\", \"\\\" or NUL)");
    }
    if (!isValidUtf8(name))
        throw PackFailure(prefix + " is not valid UTF-8");
}

// The packaged folder's own files are the names the store keeps for itself.
static_assert(kManifestBundleName == ResMgr::savedManifestFile);
static_assert(kPackagedManifestFile == ResMgr::packagedManifestFile);
static_assert(kBuiltinFolder == ResMgr::builtinFolder);

bool isReservedBundleName(std::string_view name) {
    return ResMgr::IsReservedBundleName(name);
}

}  // namespace keel::pack
