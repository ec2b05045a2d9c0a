/*
 * Carries out the scripts' file requests through std::filesystem and the platform file layer. The
 * methods that return a bool run a helper from the unnamed namespace inside guarded, which turns a
 * thrown std::exception into false. A failed save, copy or folder creation then goes through
 * reportFailure to the OnDiskFull handler, while queries, deletes and SaveBatch only return their
 * result. Reads work the other way and throw. The helpers turn away an empty path or one holding a
 * NUL before the file system sees it.
 */
#include "script_host/files/lua_utils.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/fs/files.h"
#include "script_host/files/text_decoding.h"

namespace keel {
namespace {

namespace fs = std::filesystem;

// A path the file system cannot take as given: empty, or holding a NUL that
// would silently cut it short.
bool isMalformed(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

// The path with NUL bytes written as "\0", for error texts.
std::string shown(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// An empty path counts as blank too. The lambda takes unsigned char because std::isspace is
// undefined for negative values, which bytes above 0x7F would be where char is signed.
bool isBlank(const std::string& path) {
    return std::all_of(path.begin(), path.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

bool ensureFolder(const std::string& folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    // The result of this call is not used; the check after it decides. A folder that someone else
    // makes in the meantime therefore counts as success, and a regular file standing at the path
    // gives false.
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

// The folder part is everything before the last "/"; a path without one, or whose
// only "/" leads, has none and cannot be written.
// Checks a path that a file is to be written to and makes its missing folders.
bool prepareFolderOf(const std::string& path) {
    if (isMalformed(path))
        return false;
    // For "a/b/c.txt" the last slash is at 3, so "a/b" is made. "c.txt" and "/c.txt" both fail
    // here.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return false;
    return ensureFolder(path.substr(0, slash));
}

bool writeCreatingFolders(const std::string& path, std::span<const std::uint8_t> bytes,
                          std::string* error,
                          platform::Durability durability = platform::Durability::Flushed) {
    if (!prepareFolderOf(path)) {
        if (error)
            *error = "cannot make the folder of " + shown(path);
        return false;
    }
    return platform::replaceFileAtomically(path, bytes, error, durability);
}

bool copyWithoutOverwrite(const std::string& src, const std::string& dst) {
    if (isMalformed(src) || isMalformed(dst))
        return false;
    return platform::copyToNewFile(src, dst);
}

// White space alone is refused here, though the other helpers accept such a path. A folder that
// already exists succeeds, since only the final is_directory decides.
bool createFolderChain(const std::string& path) {
    if (isMalformed(path) || isBlank(path))
        return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool folderOfExists(const fs::path& path) {
    const fs::path folder = path.parent_path();
    std::error_code ec;
    // A bare name such as "a.txt" has an empty parent path, which stands for the current folder
    // and has to be asked for as ".".
    return fs::is_directory(folder.empty() ? fs::path(".") : folder, ec);
}

bool deleteFileAt(const std::string& path) {
    if (isMalformed(path))
        return false;
    std::error_code ec;
    // symlink_status does not follow a link, so a link to a folder is judged as a link and removed
    // itself, leaving its target alone.
    const fs::file_status status = fs::symlink_status(path, ec);
    // The type none means the status could not be read, for example for lack of rights, so nothing
    // is known about the file and the delete fails.
    if (status.type() == fs::file_type::none || fs::is_directory(status))
        return false;
    // not_found is also the answer when the folder itself is missing, so the folder is checked
    // separately: a missing "a/b.txt" counts as deleted only if "a" exists.
    if (status.type() == fs::file_type::not_found)
        return folderOfExists(path);
    return fs::remove(path, ec) && !ec;
}

bool deleteFolderAt(const std::string& path, bool recursive) {
    if (isMalformed(path))
        return false;
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return false;
    if (recursive) {
        // The number of removed entries is ignored and only ec counts. Links inside the folder are
        // removed as links and not followed.
        fs::remove_all(path, ec);
        return !ec;
    }
    // Without recursive, remove refuses a folder that still has entries and sets ec.
    return fs::remove(path, ec) && !ec;
}

// Runs a guarded file operation: any exception counts as failure.
template <typename Operation>
bool guarded(Operation&& operation) {
    // Only exceptions derived from std::exception are caught here; anything else passes through to
    // the caller.
    try {
        return operation();
    } catch (const std::exception&) {
        return false;
    }
}

// The span points into text's own storage, so it must not outlive the characters that text views.
std::span<const std::uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The result is false on every call, so a failing method can return it directly. The handler runs
// outside guarded, so an exception it throws reaches the caller of the save, copy or folder
// creation.
bool LuaUtils::reportFailure() {
    // A copy, so a handler that replaces OnDiskFull does not destroy itself mid-call.
    if (const std::function<void()> handler = OnDiskFull)
        handler();
    return false;
}

bool LuaUtils::SaveFile(const std::string& path, std::string_view text) {
    return SaveFile(path, asBytes(text));
}

bool LuaUtils::SaveFile(const std::string& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
    if (guarded([&] { return writeCreatingFolders(path, bytes, error); }))
        return true;
    return reportFailure();
}

bool LuaUtils::SaveFileWithoutFlush(const std::string& path, std::span<const std::uint8_t> bytes,
                                    std::string* error) {
    if (guarded([&] {
            return writeCreatingFolders(path, bytes, error, platform::Durability::Unflushed);
        }))
        return true;
    return reportFailure();
}

void LuaUtils::ReportDiskFull() {
    reportFailure();
}

LuaUtils::SaveBatch::Ticket LuaUtils::SaveBatch::Stage(const std::string& path,
                                                       platform::IncomingFile& file,
                                                       std::string* error) {
    // 0 stands for "not staged" throughout, and it stays 0 if the folder cannot be made or stage
    // throws.
    Ticket ticket = 0;
    const bool staged = guarded([&] {
        if (!prepareFolderOf(path)) {
            if (error)
                *error = "cannot make the folder of " + shown(path);
            return false;
        }
        ticket = batch_.stage(path, file, error);
        return ticket != 0;
    });
    // Gives a reason when an exception or the batch left none. Text already in error is kept, so a
    // caller that reuses the string should clear it first.
    if (!staged && error && error->empty())
        *error = "cannot write " + shown(path);
    return staged ? ticket : 0;
}

std::vector<platform::FileBatch::Outcome> LuaUtils::SaveBatch::PlaceFlushed() {
    std::vector<platform::FileBatch::Outcome> outcomes;
    guarded([&] {
        // If this throws, outcomes stays empty, which looks to the caller the same as a call in
        // which no flush had finished.
        outcomes = batch_.placeFlushed();
        return true;
    });
    return outcomes;
}

bool LuaUtils::CopyFile(const std::string& src, const std::string& dst) {
    if (guarded([&] { return copyWithoutOverwrite(src, dst); }))
        return true;
    return reportFailure();
}

bool LuaUtils::CreateDirectory(const std::string& path) {
    if (guarded([&] { return createFolderChain(path); }))
        return true;
    return reportFailure();
}

bool LuaUtils::DirectoryExists(const std::string& path) {
    return guarded([&] {
        std::error_code ec;
        return !isMalformed(path) && fs::is_directory(path, ec);
    });
}

bool LuaUtils::FileExists(const std::string& path) {
    return guarded([&] {
        std::error_code ec;
        // Links are followed, so a link to a regular file counts, while a folder, pipe or device
        // gives false. Through ec, a path that cannot be examined also gives false.
        return !isMalformed(path) && fs::is_regular_file(path, ec);
    });
}

bool LuaUtils::DeleteFile(const std::string& path) {
    return guarded([&] { return deleteFileAt(path); });
}

bool LuaUtils::DeleteDirectory(const std::string& path) {
    return DeleteDirectory(path, false);
}

bool LuaUtils::DeleteDirectory(const std::string& path, bool recursive) {
    return guarded([&] { return deleteFolderAt(path, recursive); });
}

std::vector<std::uint8_t> LuaUtils::ReadAllBytes(const std::string& path) {
    if (isMalformed(path))
        throw std::runtime_error("could not read file: malformed path \"" + shown(path) + "\"");
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(path, &error);
    if (!bytes)
        throw std::runtime_error(error);
    // Moves the content out of the optional; returning *bytes alone would copy the whole file.
    return std::move(*bytes);
}

std::string LuaUtils::ReadAllText(const std::string& path) {
    // The temporary vector lives until the end of this full expression, so the span passed to the
    // decoder stays valid while it is read.
    return decodeTextToUtf8(ReadAllBytes(path));
}

}  // namespace keel
