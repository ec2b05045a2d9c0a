#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/bundle/asset.h"
#include "platform/fs/files.h"

namespace keel::platform {

// The bundle container, format version 1. Every integer is little-endian.
//
//   size   field
//   4      magic "KBDL"
//   4      u32 format version: 1
//   4      u32 length N of the bundle's name
//   N      the bundle's name, UTF-8, not empty
//   4      u32 asset count C
//   C x    asset entry:
//            4  u32 length L of the asset's name
//            L  the asset's full name, UTF-8, not empty, e.g. "assets/lua_ab/main.bytes"
//            4  u32 type code (AssetType: 1 text ... 10 manifest)
//            8  u64 offset of the asset's data from the start of the data section
//            8  u64 size of the asset's data
//   rest   the data section
//
// Asset names are unique ignoring ASCII case. The writer sorts the entries by
// name (byte order) and lays their data out back to back in that order, so
// the same assets always give the same bytes. The reader checks every length,
// count and range before it reads or allocates: a truncated or corrupt bundle
// is an error with a reason, never a crash.

inline constexpr char kBundleMagic[4] = {'K', 'B', 'D', 'L'};
inline constexpr std::uint32_t kBundleFormatVersion = 1;

struct BundleEntry {
    std::string name;
    AssetType type;
    std::uint64_t offset;  // into the data section
    std::uint64_t size;
};

struct ParsedBundle {
    std::string name;
    std::vector<BundleEntry> entries;  // in table order
    std::size_t dataStart = 0;         // where the data section begins in the bytes
};

// The bundle's table, checked; nullopt with the reason in *error otherwise.
std::optional<ParsedBundle> parseBundle(std::span<const std::uint8_t> bytes, std::string* error);

// Builds a bundle's bytes.
class BundleWriter {
public:
    // Throws std::invalid_argument for an empty name.
    explicit BundleWriter(std::string bundleName);

    // Throws std::invalid_argument for an empty name, a name already added
    // (ignoring ASCII case) or AssetType::Any.
    void add(std::string name, AssetType type, Bytes data);
    void add(std::string name, AssetType type, std::string_view text);

    Bytes build() const;

private:
    struct Item {
        std::string name;
        AssetType type;
        Bytes data;
    };
    std::string bundleName_;
    std::vector<Item> items_;
    std::unordered_set<std::string> keys_;  // lower-cased names
};

}  // namespace keel::platform
