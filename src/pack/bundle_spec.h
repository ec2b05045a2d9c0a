#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/asset.h"
#include "platform/fs/files.h"

namespace keel::pack {

using platform::AssetType;
using platform::Bytes;

// One asset as it goes into a bundle: its full name, type and stored data.
struct AssetSpec {
    std::string name;
    AssetType type = AssetType::Text;
    Bytes data;
};

// One bundle before it is written: its name, direct dependencies and assets.
struct BundleSpec {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<AssetSpec> assets;
};

// The container bytes of a bundle (its container name is the bundle name).
// Throws PackFailure when two assets share a name, ignoring ASCII case.
Bytes writeBundle(const BundleSpec& bundle);

// Throws PackFailure "<what> '<name>' is not a safe name" for a name that is
// empty, absolute, or holds "..", "\" or NUL.
void requireSafeName(std::string_view what, std::string_view name);

// Bundle names that the packaged folder or the update-server folder uses for
// something else: "ab", "builtin" and names below it, and the packaged
// version table's and manifest's file names (compared ignoring case).
bool isReservedBundleName(std::string_view name);

}  // namespace keel::pack
