/*
 * Writes a set of files into a locked scratch folder beside the target and then renames that
 * folder into place. The constructor checks the target, clears the leftovers of dead runs, then
 * creates and locks the scratch folder; each write goes through an OutputFile, whose buffer
 * reaches the file on flush or close; commit flushes the file system and renames. scratch_ names
 * whatever the destructor must still remove: the unfinished folder before commit, the replaced old
 * one after it, or nothing when it is empty.
 */
#include "pack/output_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include "pack/pack_result.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kWriteBuffer = 1 << 20;
constexpr std::string_view kScratchTag = ".keel-pack-";
constexpr std::string_view kAsideSuffix = ".old";

std::string errnoText() {
    return std::strerror(errno);
}

std::string shown(const fs::path& path) {
    return platform::logValue(path.string());
}

std::string scratchPrefix(const fs::path& target) {
    return "." + target.filename().string() + std::string(kScratchTag);
}

// The process id in a scratch folder's name "<prefix><pid>.<hex>[.old]".
std::optional<pid_t> scratchOwner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    if (name.ends_with(kAsideSuffix))
        name.remove_suffix(kAsideSuffix.size());
    // For the target "out", the name ".out.keel-pack-42.0000beef.old" has been cut to
    // "42.0000beef" here. from_chars reads 42 and must stop at the dot, and the rest must be
    // lower-case hex digits. A name of another shape is not taken for a scratch folder, so the
    // cleanup leaves it alone.
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '.')
        return std::nullopt;
    const std::string_view random(end + 1, name.data() + name.size() - (end + 1));
    if (random.empty() || random.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    return pid;
}

// Signal 0 delivers nothing and only tests for the process. Only ESRCH proves it gone: EPERM, for
// one, means that it exists but belongs to another user.
bool processIsGone(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Removes the scratch folders of earlier runs that are certainly over.
void removeStaleScratchFolders(const fs::path& target) {
    const std::string prefix = scratchPrefix(target);
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::optional<pid_t> owner = scratchOwner(it->path().filename().string(), prefix);
        if (!owner || !processIsGone(*owner))
            continue;
        FileDescriptor folder(
            ::open(it->path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A process id can look gone here and yet belong to a live run, for example one in another
        // pid namespace; that run's lock on its folder then makes flock fail. LOCK_NB skips such a
        // folder instead of waiting, and a lock taken here is held until the removal is done.
        if (!folder.valid() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
    }
}

// An existing target must be a folder that is empty or that an earlier run
// wrote (it holds the marker).
bool targetExists(const fs::path& target, std::string_view marker) {
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is refused below as not a
    // folder.
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status))
        return false;
    if (!fs::is_directory(status))
        throw PackFailure(shown(target) + " exists and is not a folder");
    if (!fs::is_empty(target, ec) && !fs::is_regular_file(target / marker, ec)) {
        throw PackFailure(shown(target) + " is not empty and holds no " + std::string(marker) +
                          ": refusing to replace it");
    }
    return true;
}

fs::path outputPath(const fs::path& folder) {
    fs::path target = fs::absolute(folder).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();  // "out/" names the folder "out"
    if (!target.has_filename() || target == target.root_path())
        throw PackFailure("output folder " + shown(folder) + " names no folder");
    return target;
}

// A rename changes the parent folder, so that folder needs its own flush to make the swap durable.
// Errors are ignored, because the new output is already in place by then.
void syncFolder(const fs::path& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

}  // namespace

OutputFile::OutputFile(FileDescriptor fd, std::string shown)
    : fd_(std::move(fd)), shown_(std::move(shown)) {
    buffer_.reserve(kWriteBuffer);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    size_ += bytes.size();
    // 1,000,000 bytes held plus 100,000 new ones exceed 1,048,576, so the held ones go out first
    // and keep their place in the file. A block as large as the whole buffer therefore always
    // finds the buffer empty, and the assign below drops nothing.
    if (buffer_.size() + bytes.size() > kWriteBuffer)
        flush();
    if (bytes.size() >= kWriteBuffer) {
        buffer_.assign(bytes.begin(), bytes.end());
        flush();
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::flush() {
    std::size_t written = 0;
    // A write may take fewer bytes than offered, so the loop goes on from where the last one
    // stopped. EINTR means that nothing was written and the same range is tried again.
    while (written < buffer_.size()) {
        const ssize_t n = ::write(fd_.get(), buffer_.data() + written, buffer_.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw PackFailure(platform::logValue(shown_) + ": cannot write: " + errnoText());
        written += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

// A file is complete only after this call: destroying the object closes the descriptor without
// writing what is still buffered.
void OutputFile::close() {
    flush();
    if (!fd_.close())
        throw PackFailure(platform::logValue(shown_) + ": cannot write: " + errnoText());
}

OutputFolder::OutputFolder(const fs::path& folder, std::string_view marker)
    : target_(outputPath(folder)) {
    std::error_code ec;
    fs::create_directories(target_.parent_path(), ec);
    if (ec)
        throw PackFailure("cannot create folder " + shown(target_.parent_path()) + ": " +
                          ec.message());
    targetExists_ = targetExists(target_, marker);
    removeStaleScratchFolders(target_);

    std::random_device random;
    const std::string prefix = scratchPrefix(target_) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 16 && scratch_.empty(); ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
        const fs::path path = target_.parent_path() / (prefix + suffix);
        // mkdir tests and creates in one step, so a folder that already exists is never taken
        // over: EEXIST leads to another random suffix, up to 16 tries in all, and any other error
        // ends the attempt at once.
        if (::mkdir(path.c_str(), 0777) == 0) {
            scratch_ = path;
        } else if (errno != EEXIST) {
            throw PackFailure("cannot create a temp folder beside " + shown(target_) + ": " +
                              errnoText());
        }
    }
    if (scratch_.empty())
        throw PackFailure("cannot create a temp folder beside " + shown(target_));
    scratchLock_ = FileDescriptor(::open(scratch_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!scratchLock_.valid() || ::flock(scratchLock_.get(), LOCK_EX | LOCK_NB) != 0) {
        const std::string reason = errnoText();
        std::error_code removeError;
        fs::remove(scratch_, removeError);  // no destructor runs for a constructor that throws
        throw PackFailure("cannot lock the temp folder " + shown(scratch_) + ": " + reason);
    }
}

OutputFolder::~OutputFolder() {
    if (!scratch_.empty()) {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
}

void OutputFolder::write(std::string_view name, const std::function<void(ByteSink&)>& produce) {
    const fs::path file = scratch_ / name;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        throw PackFailure("cannot write " + platform::logValue(name) + ": " + ec.message());
    // O_EXCL makes a second write of the same name fail instead of overwriting the first.
    FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid())
        throw PackFailure("cannot write " + platform::logValue(name) + ": " + errnoText());
    OutputFile out(std::move(fd), std::string(name));
    produce(out);
    out.close();
    // Reached only when both produce and close succeeded, so a file that failed is not counted.
    files_.fetch_add(1);
    bytes_.fetch_add(out.size());
}

void OutputFolder::write(std::string_view name, std::span<const std::uint8_t> bytes) {
    write(name, [bytes](ByteSink& out) { out.write(bytes); });
}

void OutputFolder::commit() {
    // One flush for every file and folder written, before any of them shows.
    if (::syncfs(scratchLock_.get()) != 0)
        throw PackFailure("cannot flush " + shown(scratch_) + " to disk: " + errnoText());
    // A plain rename is enough when the constructor found no target. If a non-empty folder has
    // appeared there since, the rename fails and that folder stays untouched.
    if (!targetExists_) {
        if (::rename(scratch_.c_str(), target_.c_str()) != 0)
            throw PackFailure("cannot create " + shown(target_) + ": " + errnoText());
        scratch_.clear();
    } else if (::renameat2(AT_FDCWD, scratch_.c_str(), AT_FDCWD, target_.c_str(),
                           RENAME_EXCHANGE) != 0) {
        // No atomic exchange on this file system: move the old folder aside first.
        const fs::path aside = scratch_.string() + std::string(kAsideSuffix);
        if (::rename(target_.c_str(), aside.c_str()) != 0)
            throw PackFailure("cannot move " + shown(target_) + " aside: " + errnoText());
        if (::rename(scratch_.c_str(), target_.c_str()) != 0) {
            // Saved before the old folder is moved back, since that rename may change errno.
            const std::string reason = errnoText();
            ::rename(aside.c_str(), target_.c_str());
            throw PackFailure("cannot move the new folder to " + shown(target_) + ": " + reason);
        }
        scratch_ = aside;  // the old folder, removed below
    }
    // The old folder now lies at the scratch path, which the destructor removes.
    syncFolder(target_.parent_path());
}

}  // namespace keel::pack
