#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

namespace keel::pack {

// Reading a source tree. Every function throws PackFailure with a one-line
// reason, naming the file, when something cannot be read.

// A name that the pipeline skips: it starts with "." (".git", ".DS_Store").
bool isHiddenName(const std::filesystem::path& name);

// One regular file of a source tree, as a listing found it.
struct SourceFile {
    std::string path;                // below the listed folder, "/" separators
    std::filesystem::path location;  // where its bytes are read, links resolved
    std::uint64_t size = 0;          // as listed; reading checks it still holds
    std::string shown;               // its path below the source root, for messages
};

// The most files and folders one listing visits (folder links included),
// so that links into shared folders cannot multiply a tree without end.
inline constexpr std::size_t kMaxListedEntries = 1'000'000;

// A source tree. Links below its root are followed, files and folders
// alike, as long as they lead to a place inside the root: the tree then reads
// as if each link were a copy of what it names. A link that leads out of the
// root, nowhere, or into a folder it lies in is an error.
class SourceTree {
public:
    // Throws PackFailure when root is no folder.
    explicit SourceTree(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    // Every regular file below root/folder (folder: a relative path such as
    // "bundles"), sorted by path; hidden files and folders, and entries that
    // are neither files nor folders, are skipped. None when the folder does
    // not exist.
    std::vector<SourceFile> listFiles(std::string_view folder) const;

    // The regular file at root/path, or none when nothing is there.
    std::optional<SourceFile> file(std::string_view path) const;

private:
    class Walk;

    // Where a link found at shown (its path below the root) leads; throws
    // unless that is inside the root.
    std::filesystem::path linkTarget(const std::filesystem::path& link,
                                     const std::string& shown) const;
    bool isInside(const std::filesystem::path& path) const;

    std::filesystem::path root_;  // canonical
};

// The whole file. The first form reads a file the listing found and checks
// that its size is still the listed one.
platform::Bytes readSourceFile(const SourceFile& file);
platform::Bytes readSourceFile(const std::filesystem::path& path);

// Hands the bytes of a listed file to sink in pieces of at most buffer.size()
// bytes, read into buffer (which sink may change). Throws PackFailure when the
// file cannot be read or its size is not the listed one any more.
void streamSourceFile(const SourceFile& file, std::span<std::uint8_t> buffer,
                      const std::function<void(std::span<std::uint8_t>)>& sink);

}  // namespace keel::pack
