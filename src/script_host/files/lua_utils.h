#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/files.h"

namespace keel {

// The scripts' utility library: file operations and value operations on byte
// arrays and 32-bit integers (setting a UI control's value silently is
// LuaUtilsControls, in the script host).
//
// File operations: paths are UTF-8 texts used as given: no trimming, no
// normalisation, and "/" is the only folder separator looked for. Every store the
// resource subsystem keeps on disk goes through the byte form of SaveFile, or,
// for downloaded bundles, through a SaveBatch.
class LuaUtils {
public:
    LuaUtils() = delete;

    // Called with no arguments once per failed SaveFile, CopyFile or
    // CreateDirectory while set. The binding layer fills it with the scripts'
    // function and keeps it empty while that function is not live.
    static inline std::function<void()> OnDiskFull;

    // Writes the whole file, creating its missing folders. The text form writes
    // UTF-8 without a byte-order mark. The file is replaced atomically, so a failed
    // write leaves the previous content in place; it keeps its mode, a symbolic
    // link is written through, and a pipe or device is written directly. A path
    // without "/" fails.
    static bool SaveFile(const std::string& path, std::string_view text);
    static bool SaveFile(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);
    // As the byte form of SaveFile, but the content is not flushed to disk
    // before it is renamed into place: after a power loss the file may read as
    // its old content, empty or short. For the downloaded version table, which
    // is rewritten after every downloaded bundle: an unreadable table starts
    // empty and an old one only makes a bundle download again.
    static bool SaveFileWithoutFlush(const std::string& path, std::span<const std::uint8_t> bytes,
                                     std::string* error = nullptr);
    // Calls OnDiskFull as a failed SaveFile does: for writers that report a
    // failure once although they retry it.
    static void ReportDiskFull();

    // Saves downloads without waiting for the disk: Stage puts an incoming
    // file beside its path, creating its missing folders; PlaceFlushed puts
    // every file whose flush has finished in place, then starts one flush, on
    // a worker thread, for the files staged since (see platform::FileBatch).
    // Each file has the guarantees of SaveFile. Failures are returned, not
    // reported to OnDiskFull: the caller retries them and reports once.
    class SaveBatch {
    public:
        using Ticket = platform::FileBatch::Ticket;

        // flushWorkers: flushes that may run at once.
        explicit SaveBatch(int flushWorkers = 4) : batch_(flushWorkers) {}
        // 0, with a reason, when the file cannot be put at path; file is then
        // left as it was. Otherwise the batch has taken it over.
        Ticket Stage(const std::string& path, platform::IncomingFile& file,
                     std::string* error = nullptr);
        std::vector<platform::FileBatch::Outcome> PlaceFlushed();

    private:
        platform::FileBatch batch_;
    };

    // Copies without overwriting; the destination's folder must exist. The copy is
    // written under a temp name and put in place when complete, so a failed copy
    // leaves no destination behind.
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

    // --- value operations ------------------------------------------------------

    // XORs every byte of src, in place, with the low 8 bits of key (-1 is 0xFF,
    // 256 is 0x00).
    static void XorByte(std::span<std::uint8_t> src, std::int32_t key);
    // XORs byte i of src with byte (i mod key length) of key, the key starting at
    // its byte 0 on every call. Throws std::invalid_argument, before any byte
    // changes, for an empty key with a non-empty src.
    static void XorByte(std::span<std::uint8_t> src, std::span<const std::uint8_t> key);

    // 32-bit two's complement bit operations. Shift counts are taken AND 31; the
    // right shift copies the sign bit in.
    static std::int32_t IntLeft(std::int32_t src, std::int32_t left);
    static std::int32_t IntRight(std::int32_t src, std::int32_t right);
    static std::int32_t IntAnd(std::int32_t src, std::int32_t other);
    static std::int32_t IntOr(std::int32_t src, std::int32_t other);
    static std::int32_t IntXor(std::int32_t src, std::int32_t other);

    // min <= n < max from the platform's shared random source; min when
    // min >= max.
    static std::int32_t Rand(std::int32_t min, std::int32_t max);

private:
    static bool reportFailure();
};

}  // namespace keel
