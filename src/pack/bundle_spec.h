#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/source_files.h"
#include "platform/bundle/asset.h"
#include "platform/fs/files.h"
#include "storage/res_mgr.h"

namespace keel::pack {

using platform::AssetType;
using platform::Bytes;

// One asset as it goes into a bundle: its full name, type and stored data.
// The data is either bytes the pipeline made (descriptions, prelude scripts,
// default scenes) or a source file, read only while the bundle is written.
struct AssetSpec {
    AssetSpec() = default;
    AssetSpec(std::string name, AssetType type, Bytes data)
        : name(std::move(name)), type(type), data(std::move(data)) {}

    std::string name;
    AssetType type = AssetType::Text;
    Bytes data;                                    // when there is no file
    std::optional<SourceFile> file;                // else the stored bytes' source
    std::optional<ResMgr::ScriptKey> scrambleKey;  // stored XOR-scrambled with this key

    std::uint64_t size() const { return file ? file->size : data.size(); }
};

// One bundle before it is written: its name, direct dependencies and assets
// (their names unique ignoring ASCII case), and where it comes from for
// messages (its content.json, or the folder it is made of; empty for a
// bundle that the pipeline makes by itself).
struct BundleSpec {
    BundleSpec() = default;
    BundleSpec(std::string name, std::vector<std::string> dependencies,
               std::vector<AssetSpec> assets, std::string origin = {})
        : name(std::move(name)),
          dependencies(std::move(dependencies)),
          assets(std::move(assets)),
          origin(std::move(origin)) {}

    std::string name;
    std::vector<std::string> dependencies;
    std::vector<AssetSpec> assets;
    std::string origin;
};

// Throws PackFailure "<where>: <what> '<name>' is not a safe name" for a
// name that is empty, absolute, or holds "..", "\" or NUL, and
// "<where>: <what> '<name>' is not valid UTF-8" for one that the bundle
// table, the manifest and the version table could not store as text.
void requireSafeName(std::string_view where, std::string_view what, std::string_view name);

// Bundle names that the packaged folder or the update-server folder uses for
// something else: "ab", "builtin" and names below it, and the packaged
// version table's and manifest's file names (compared ignoring case).
bool isReservedBundleName(std::string_view name);

}  // namespace keel::pack
