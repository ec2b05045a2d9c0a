#include "pack/bundle_spec.h"

#include <stdexcept>

#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "platform/bundle/asset_names.h"
#include "platform/bundle/bundle_format.h"
#include "storage/res_mgr.h"

namespace keel::pack {

Bytes writeBundle(const BundleSpec& bundle) {
    try {
        platform::BundleWriter writer(bundle.name);
        for (const AssetSpec& asset : bundle.assets)
            writer.add(asset.name, asset.type, asset.data);
        return writer.build();
    } catch (const std::invalid_argument& e) {
        throw PackFailure("bundle '" + bundle.name + "': " + e.what());
    }
}

void requireSafeName(std::string_view what, std::string_view name) {
    if (!ResMgr::IsSafeBundleName(name)) {
        throw PackFailure(std::string(what) + " '" + std::string(name) +
                          "' is not a safe name (empty, absolute, or holding \"..\", \"\\\" or "
                          "NUL)");
    }
}

bool isReservedBundleName(std::string_view name) {
    const std::string lower = platform::lowerAscii(name);
    const std::string builtin(kBuiltinFolder);
    return lower == kManifestBundleName || lower == builtin || lower.starts_with(builtin + "/") ||
           lower == platform::lowerAscii(ResMgr::verFile) ||
           lower == platform::lowerAscii(kPackagedManifestFile);
}

}  // namespace keel::pack
