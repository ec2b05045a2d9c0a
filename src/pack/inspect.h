#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace keel::pack {

// A description, for people, of what a file holds:
//   a bundle             its assets: name, type, size in bytes
//   a manifest           its bundles: name, hash, dependencies; the plain
//                        manifest bundle ("ab") or one in an envelope
//                        (the packaged "YecnWbxwWwSby")
//   a version table      an envelope around version-table JSON: each _name, _md5
// One header line, then one tab-separated line per item. Throws PackFailure
// for anything else, a truncated or corrupt bundle included.
std::string describeFile(std::span<const std::uint8_t> bytes);

}  // namespace keel::pack
