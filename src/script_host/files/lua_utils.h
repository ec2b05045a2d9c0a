#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keel {

// The scripts' file library. Paths are UTF-8 texts used as given: no trimming, no
// normalisation, and "/" is the only folder separator looked for. Every store the
// resource subsystem keeps on disk goes through the byte form of SaveFile.
class LuaUtils {
public:
    LuaUtils() = delete;

    // Called with no arguments once per failed SaveFile, CopyFile or
    // CreateDirectory while set. The binding layer fills it with the scripts'
    // function and keeps it empty while that function is not live.
    static inline std::function<void()> OnDiskFull;

    // Writes the whole file, creating its missing folders. The text form writes
    // UTF-8 without a byte-order mark. The file is replaced atomically, so a failed
    // write leaves the previous content in place. A path without "/" fails.
    static bool SaveFile(const std::string& path, std::string_view text);
    static bool SaveFile(const std::string& path, std::span<const std::uint8_t> bytes);

    // Copies without overwriting; the destination's folder must exist.
    static bool CopyFile(const std::string& src, const std::string& dst);
    // Creates the folder with its missing parents; an existing folder succeeds.
    static bool CreateDirectory(const std::string& path);

    static bool DirectoryExists(const std::string& path);
    static bool FileExists(const std::string& path);

    // True when deleted, and when no such file exists in an existing folder.
    static bool DeleteFile(const std::string& path);
    // Deletes an empty folder only.
    static bool DeleteDirectory(const std::string& path);
    // With recursive true also deletes everything inside.
    static bool DeleteDirectory(const std::string& path, bool recursive);

    // Both throw std::runtime_error naming the path when the file is missing,
    // unreadable or a folder.
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);
    // UTF-8 text; a leading byte-order mark is dropped and, for UTF-16 and UTF-32,
    // selects that encoding. Malformed sequences become U+FFFD.
    static std::string ReadAllText(const std::string& path);

private:
    static bool reportFailure();
};

}  // namespace keel
