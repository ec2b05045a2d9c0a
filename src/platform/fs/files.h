#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keel::platform {

using Bytes = std::vector<std::uint8_t>;

// Reads a whole regular file; nullopt when it is missing, a folder or unreadable.
std::optional<Bytes> readWholeFile(const std::string& path, std::string* error = nullptr);

// Replaces (or creates) the file at path with data, so that a failed write
// never leaves a truncated or partly written file:
// - a regular file (or none) is written to a temp file ".keel-XXXXXX" in the
//   same folder, flushed to disk and renamed over it; the temp file is
//   removed on failure. An existing file keeps its mode (and, where allowed,
//   its owner); a new one gets 0666 less the umask.
// - a symbolic link is followed: the file it finally names is replaced as
//   above (created when missing) and the link stays.
// - anything else that is not a folder (a device, a pipe) is written
//   directly.
// The folder must exist. A folder at path is an error.
//
// Unflushed skips the flush before the rename: still never a torn file in the
// running system, but after a power loss the file may read as its old
// content, empty or short. Only for files whose loss is harmless.
enum class Durability { Flushed, Unflushed };
bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                           std::string* error = nullptr,
                           Durability durability = Durability::Flushed);
bool replaceFileAtomically(const std::string& path, std::string_view text,
                           std::string* error = nullptr);

// A file that is written as its content arrives (a download), under a temp
// name ".keel-XXXXXX" in a folder. A FileBatch puts it in place; a file
// never placed is removed when dropped, so a failed or abandoned write
// leaves nothing behind.
class IncomingFile {
public:
    // A new empty file in folder, which must exist; nullopt with a reason
    // when it cannot be created.
    static std::optional<IncomingFile> create(const std::string& folder,
                                              std::string* error = nullptr);
    IncomingFile(IncomingFile&& other) noexcept;
    IncomingFile& operator=(IncomingFile&& other) noexcept;
    ~IncomingFile();

    // Appends bytes at the end; false with a reason when the write fails
    // (a full disk): the file then holds an unknown part of them.
    bool append(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // Bytes appended so far.
    std::uint64_t size() const;
    // The temp file's path.
    const std::string& path() const;

private:
    friend class FileBatch;
    struct State;
    explicit IncomingFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Replaces several files without making the caller wait for the disk.
// stage() writes each file to a temp file beside it, as replaceFileAtomically
// does (links are followed, an existing file keeps its mode; a device or pipe
// is written at once); placeFlushed() renames every file whose flush has
// finished into place, then starts one flush, on a worker thread, for every
// file staged since (see flushToDisk: a group costs about as much as one
// file). While flushWorkers flushes run, newly staged files wait and join the
// next one. A frame-driven caller that stages during a frame and calls
// placeFlushed() at its end thus flushes the frame's files together, and
// they are placed together. Each file gets the guarantee of a flushed
// replaceFileAtomically: it is in place only once its content is on disk;
// when a flush fails, every file of it fails. Staged files that are never
// placed are removed.
class FileBatch {
public:
    using Ticket = std::uint64_t;  // 0: none
    struct Outcome {
        Ticket ticket = 0;
        std::string path;
        bool ok = false;
        std::string error;
    };

    explicit FileBatch(int flushWorkers = 4);
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // 0, with a reason, when the file cannot be written; nothing of it stays.
    Ticket stage(const std::string& path, std::span<const std::uint8_t> data,
                 std::string* error = nullptr);
    // As above, with the content of an incoming file. On success the batch
    // takes the file over: on the same file system as path's folder its temp
    // file is flushed and renamed into place; elsewhere its content is copied
    // here, in bounded parts, to a temp file beside path (a device or pipe
    // gets the content at once). On failure file is left as it was, so that
    // the caller can stage it again later (or drop it).
    Ticket stage(const std::string& path, IncomingFile& file, std::string* error = nullptr);
    std::size_t pending() const;
    // The staged files whose flush has finished, each placed or failed, in
    // staging order; the others stay pending. A file never overtakes an
    // earlier staged one of the same path. Then starts the flush of the
    // files that wait for one, unless flushWorkers flushes run.
    std::vector<Outcome> placeFlushed();
    // Flushes every staged file, waits for every flush, then places every
    // staged file.
    std::vector<Outcome> commit();

private:
    struct Entries;
    std::unique_ptr<Entries> entries_;
};

// Copies the regular file src to dst, which must not exist (not even as a
// link): the copy is written to a temp file in dst's folder, flushed and put
// in place only when complete, so a failed copy leaves nothing at dst. The
// copy gets src's mode. dst's folder must exist.
bool copyToNewFile(const std::string& src, const std::string& dst, std::string* error = nullptr);

// Writes all of data to an open file descriptor (standard output, for
// tools), retrying short writes; false with a reason when a write fails.
bool writeToDescriptor(int fd, std::span<const std::uint8_t> data, std::string* error = nullptr);

}  // namespace keel::platform
