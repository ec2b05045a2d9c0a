#include "platform/fs/files.h"

#include "platform/fs/background_flush.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace keel::platform {
namespace {

bool fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

bool failWithErrno(std::string* error, std::string_view what, const std::string& path) {
    return fail(error, std::string(what) + " " + path + ": " + std::strerror(errno));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    int get() const { return fd_; }
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::span<const std::uint8_t> data) {
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Six random letters and digits, from a source of its own so that file
// writes never move the platform's shared random sequence.
std::string randomTempName() {
    static constexpr std::string_view kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::minstd_rand generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name = ".keel-";
    for (int i = 0; i < 6; ++i)
        name.push_back(kAlphabet[pick(generator)]);
    return name;
}

// Only a privileged writer can give a file another owner; without the
// privilege the new content still goes in, owned by the writer.
bool tryToGiveOwner(int fd, const struct stat& original) {
    return ::fchown(fd, original.st_uid, original.st_gid) == 0;
}

// A new file under a short unique name in a folder (short, so that it fits
// wherever the final name fits). Removed when dropped unless placed.
class TempFile {
public:
    static std::optional<TempFile> create(const std::string& folder, std::string* error) {
        constexpr int kAttempts = 100;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            std::string path = (folder == "/" ? "" : folder) + "/" + randomTempName();
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return TempFile(std::move(path), fd, openCount.fetch_add(1) + 1);
            if (errno != EEXIST) {
                failWithErrno(error, "cannot create a temp file in", folder);
                return std::nullopt;
            }
        }
        fail(error, "cannot find a free temp file name in " + folder);
        return std::nullopt;
    }

    TempFile(TempFile&& other) noexcept
        : path_(std::move(other.path_)),
          fd_(std::move(other.fd_)),
          opened_(other.opened_),
          placed_(other.placed_) {
        other.placed_ = true;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (!placed_)
            ::unlink(path_.c_str());
    }

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    // Orders temp files by the time they were opened: a later one has a larger number.
    std::uint64_t opened() const { return opened_; }

    // Gives the file the mode (and, where allowed, the owner) of the one it replaces.
    void takeAttributesOf(const struct stat& original) {
        ::fchmod(fd_.get(), original.st_mode & 07777);
        if (original.st_uid != ::geteuid() || original.st_gid != ::getegid())
            tryToGiveOwner(fd_.get(), original);
    }

    bool write(std::span<const std::uint8_t> data, std::string* error) {
        return writeAll(fd_.get(), data) || failWithErrno(error, "cannot write", path_);
    }

    // Flushes the content to disk (unless told not to), closes the file and
    // renames it over target.
    bool replace(const std::string& target, std::string* error,
                 Durability durability = Durability::Flushed) {
        if (!finish(error, durability))
            return false;
        if (durability == Durability::Unflushed) {
            const Swap swap = swapInto(target);
            if (swap == Swap::Failed)
                return failWithErrno(error, "cannot rename onto", target);
            if (swap == Swap::Done)
                return placed_ = true;
        }
        return renameOnto(target, error);
    }

    // Closes the file, whose content is on disk already, and renames it over
    // target.
    bool placeFlushed(const std::string& target, std::string* error) {
        return finish(error, Durability::Unflushed) && renameOnto(target, error);
    }

    // As replace, but fails when something exists at target already.
    bool placeAsNew(const std::string& target, std::string* error) {
        if (!finish(error))
            return false;
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            placed_ = true;
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS)
            return failWithErrno(error, "cannot create", target);
        // A file system without a no-replace rename: a hard link fails the same way.
        if (::link(path_.c_str(), target.c_str()) != 0)
            return failWithErrno(error, "cannot create", target);
        return true;  // the temp name goes with the destructor
    }

private:
    static inline std::atomic<std::uint64_t> openCount{0};

    bool renameOnto(const std::string& target, std::string* error) {
        if (::rename(path_.c_str(), target.c_str()) != 0)
            return failWithErrno(error, "cannot rename onto", target);
        placed_ = true;
        return true;
    }

    // Puts the file in place of an existing target by swapping the two and
    // removing the old one. A rename over an existing file makes ext4 start
    // writing the new file's data at once, on the caller's thread
    // (auto_da_alloc); an unflushed file has no use for that. None when there
    // is no target to swap with or the file system cannot swap: the caller
    // renames. Failed, with errno, when a folder came in the way since the
    // target was looked at: it is put back.
    enum class Swap { Done, None, Failed };
    Swap swapInto(const std::string& target) {
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
            return Swap::None;
        if (::unlink(path_.c_str()) == 0)
            return Swap::Done;
        const int cause = errno;
        ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        errno = cause;
        return Swap::Failed;
    }

    TempFile(std::string path, int fd, std::uint64_t opened)
        : path_(std::move(path)), fd_(fd), opened_(opened) {}

    bool finish(std::string* error, Durability durability = Durability::Flushed) {
        if (durability == Durability::Flushed && ::fsync(fd_.get()) != 0)
            return failWithErrno(error, "cannot write", path_);
        if (!fd_.close())
            return failWithErrno(error, "cannot close", path_);
        return true;
    }

    std::string path_;
    FileDescriptor fd_;
    std::uint64_t opened_;
    bool placed_ = false;
};

// Where a write to a path lands.
struct WriteTarget {
    enum class Kind { NewFile, RegularFile, Direct } kind = Kind::NewFile;
    std::string path;
    struct stat status {};
};

// The end of a chain of symbolic links that names nothing yet: the file a
// write through the link creates.
std::optional<std::string> endOfDanglingLink(std::string path, std::string* error) {
    constexpr int kMaxLinks = 40;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return path;
            failWithErrno(error, "cannot reach", path);
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) {
            fail(error, "link target changed while resolving: " + path);
            return std::nullopt;
        }
        std::array<char, PATH_MAX> buffer{};
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (n < 0) {
            failWithErrno(error, "cannot read link", path);
            return std::nullopt;
        }
        std::string next(buffer.data(), static_cast<std::size_t>(n));
        path = next.starts_with('/') ? next : folderOf(path) + "/" + next;
    }
    fail(error, "too many levels of symbolic links: " + path);
    return std::nullopt;
}

std::optional<WriteTarget> writeTargetOf(const std::string& path, std::string* error) {
    if (path.empty()) {
        fail(error, "empty path");
        return std::nullopt;
    }
    WriteTarget target;
    if (::stat(path.c_str(), &target.status) == 0) {
        if (S_ISDIR(target.status.st_mode)) {
            fail(error, "path names a folder: " + path);
            return std::nullopt;
        }
        if (!S_ISREG(target.status.st_mode)) {
            target.kind = WriteTarget::Kind::Direct;
            target.path = path;
            return target;
        }
        target.kind = WriteTarget::Kind::RegularFile;
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
            target.path = path;
            return target;
        }
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real) {
            failWithErrno(error, "cannot resolve", path);
            return std::nullopt;
        }
        target.path = real;
        std::free(real);
        return target;
    }
    if (errno != ENOENT) {
        failWithErrno(error, "cannot reach", path);
        return std::nullopt;
    }
    auto end = endOfDanglingLink(path, error);
    if (!end)
        return std::nullopt;
    target.path = std::move(*end);
    return target;
}

bool writeDirectly(const std::string& path, std::span<const std::uint8_t> data,
                   std::string* error) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return failWithErrno(error, "cannot open", path);
    if (!writeAll(fd.get(), data))
        return failWithErrno(error, "cannot write", path);
    if (!fd.close())
        return failWithErrno(error, "cannot close", path);
    return true;
}

// Copies from the read position to the end in 64 KiB parts.
bool copyContent(int from, const std::string& src, int to, const std::string& dst,
                 std::string* error) {
    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failWithErrno(error, "cannot read", src);
        }
        if (n == 0)
            return true;
        if (!writeAll(to, std::span(buffer.data(), static_cast<std::size_t>(n))))
            return failWithErrno(error, "cannot write", dst);
    }
}

bool copyFile(const std::string& src, int to, const std::string& dst, std::string* error) {
    FileDescriptor from(::open(src.c_str(), O_RDONLY | O_CLOEXEC));
    if (from.get() < 0)
        return failWithErrno(error, "cannot open", src);
    return copyContent(from.get(), src, to, dst, error);
}

bool copyFileDirectly(const std::string& src, const std::string& dst, std::string* error) {
    FileDescriptor to(::open(dst.c_str(), O_WRONLY | O_CLOEXEC));
    if (to.get() < 0)
        return failWithErrno(error, "cannot open", dst);
    if (!copyFile(src, to.get(), dst, error))
        return false;
    if (!to.close())
        return failWithErrno(error, "cannot close", dst);
    return true;
}

std::optional<dev_t> folderDevice(const std::string& folder, std::string* error) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        failWithErrno(error, "cannot reach", folder);
        return std::nullopt;
    }
    if (!S_ISDIR(status.st_mode)) {
        fail(error, "not a folder: " + folder);
        return std::nullopt;
    }
    return status.st_dev;
}

// A temp file beside a target, with the mode of the file it is to replace.
std::optional<TempFile> tempFileFor(const WriteTarget& target, std::string* error) {
    auto temp = TempFile::create(folderOf(target.path), error);
    if (temp && target.kind == WriteTarget::Kind::RegularFile)
        temp->takeAttributesOf(target.status);
    return temp;
}

}  // namespace

std::optional<Bytes> readWholeFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        fail(error, "could not find file " + path);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "could not open file " + path);
        return std::nullopt;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fail(error, "could not read file " + path);
        return std::nullopt;
    }
    return bytes;
}

bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                           std::string* error, Durability durability) {
    const auto target = writeTargetOf(path, error);
    if (!target)
        return false;
    if (target->kind == WriteTarget::Kind::Direct)
        return writeDirectly(target->path, data, error);
    auto temp = tempFileFor(*target, error);
    if (!temp)
        return false;
    return temp->write(data, error) && temp->replace(target->path, error, durability);
}

bool replaceFileAtomically(const std::string& path, std::string_view text, std::string* error) {
    return replaceFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

struct IncomingFile::State {
    TempFile temp;
    std::uint64_t size = 0;
};

std::optional<IncomingFile> IncomingFile::create(const std::string& folder, std::string* error) {
    if (folder.empty()) {
        fail(error, "empty folder path");
        return std::nullopt;
    }
    auto temp = TempFile::create(folder, error);
    if (!temp)
        return std::nullopt;
    return IncomingFile(std::make_unique<State>(State{std::move(*temp), 0}));
}

IncomingFile::IncomingFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
IncomingFile::IncomingFile(IncomingFile&& other) noexcept = default;
IncomingFile& IncomingFile::operator=(IncomingFile&& other) noexcept = default;
IncomingFile::~IncomingFile() = default;

bool IncomingFile::append(std::span<const std::uint8_t> bytes, std::string* error) {
    if (!state_)
        return fail(error, "the incoming file was handed over");
    if (!state_->temp.write(bytes, error))
        return false;
    state_->size += bytes.size();
    return true;
}

std::uint64_t IncomingFile::size() const {
    return state_ ? state_->size : 0;
}

const std::string& IncomingFile::path() const {
    static const std::string none;
    return state_ ? state_->temp.path() : none;
}

struct FileBatch::Entries {
    struct Entry {
        Ticket ticket;
        std::string path;
        std::unique_ptr<TempFile> temp;                     // none: written directly at staging
        std::shared_ptr<const BackgroundFlush::Job> flush;  // none: not started yet

        bool waiting() const { return temp && !flush; }
        bool flushedIn(
            std::span<const std::shared_ptr<const BackgroundFlush::Job>> finished) const {
            return !temp || std::find(finished.begin(), finished.end(), flush) != finished.end();
        }
    };

    explicit Entries(int workers) : groupLimit(workers > 0 ? workers : 1), flusher(workers) {}

    Outcome place(Entry& entry) {
        Outcome outcome{entry.ticket, entry.path, true, {}};
        if (!entry.temp)
            return outcome;
        if (entry.flush->error() != 0) {
            errno = entry.flush->error();
            outcome.ok = failWithErrno(&outcome.error, "cannot write", entry.path);
        } else {
            outcome.ok = entry.temp->placeFlushed(entry.path, &outcome.error);
        }
        entry.temp.reset();
        return outcome;
    }

    Ticket addWritten(std::string path) {
        list.push_back({++lastTicket, std::move(path), nullptr, nullptr});
        return lastTicket;
    }

    Ticket addWaiting(std::string path, TempFile&& temp) {
        list.push_back(
            {++lastTicket, std::move(path), std::make_unique<TempFile>(std::move(temp)), nullptr});
        return lastTicket;
    }

    // Takes the flushes that have finished out of the running ones, as one
    // snapshot for the placement that follows: a file counts as flushed only
    // if its flush is in it, so a flush finishing during the placement
    // neither splits its group nor lets the next group start while its own
    // files still wait.
    std::vector<std::shared_ptr<const BackgroundFlush::Job>> takeFinishedGroups() {
        std::vector<std::shared_ptr<const BackgroundFlush::Job>> finished;
        std::erase_if(groups, [&finished](const auto& job) {
            if (!job->done())
                return false;
            finished.push_back(job);
            return true;
        });
        return finished;
    }

    // One flush for every file that waits for one, unless groupLimit flushes
    // run already (or force). The files go in the order they were opened.
    void startGroup(bool force) {
        if (!force && groups.size() >= static_cast<std::size_t>(groupLimit))
            return;
        std::vector<Entry*> members;
        for (Entry& entry : list)
            if (entry.waiting())
                members.push_back(&entry);
        if (members.empty())
            return;
        std::sort(members.begin(), members.end(), [](const Entry* a, const Entry* b) {
            return a->temp->opened() < b->temp->opened();
        });
        std::vector<int> fds;
        fds.reserve(members.size());
        for (const Entry* entry : members)
            fds.push_back(entry->temp->fd());
        auto job = flusher.start(std::move(fds));
        for (Entry* entry : members)
            entry->flush = job;
        groups.push_back(std::move(job));
    }

    bool overtakes(std::size_t index) const {
        for (std::size_t i = 0; i < index; ++i)
            if (list[i].path == list[index].path)
                return true;
        return false;
    }

    std::vector<Entry> list;
    Ticket lastTicket = 0;
    int groupLimit;
    std::vector<std::shared_ptr<const BackgroundFlush::Job>> groups;  // started, maybe running
    BackgroundFlush flusher;  // last: its workers stop before the temp files go
};

FileBatch::FileBatch(int flushWorkers) : entries_(std::make_unique<Entries>(flushWorkers)) {}
FileBatch::~FileBatch() = default;

std::size_t FileBatch::pending() const {
    return entries_->list.size();
}

FileBatch::Ticket FileBatch::stage(const std::string& path, std::span<const std::uint8_t> data,
                                   std::string* error) {
    const auto target = writeTargetOf(path, error);
    if (!target)
        return 0;
    if (target->kind == WriteTarget::Kind::Direct) {
        if (!writeDirectly(target->path, data, error))
            return 0;
        return entries_->addWritten(target->path);
    }
    auto temp = tempFileFor(*target, error);
    if (!temp || !temp->write(data, error))
        return 0;
    return entries_->addWaiting(target->path, std::move(*temp));
}

// Nothing of file changes until every step that can fail has passed.
FileBatch::Ticket FileBatch::stage(const std::string& path, IncomingFile& file,
                                   std::string* error) {
    if (!file.state_) {
        fail(error, "the incoming file was handed over");
        return 0;
    }
    const auto target = writeTargetOf(path, error);
    if (!target)
        return 0;
    TempFile& incoming = file.state_->temp;
    if (target->kind == WriteTarget::Kind::Direct) {
        if (!copyFileDirectly(incoming.path(), target->path, error))
            return 0;
        file.state_.reset();
        return entries_->addWritten(target->path);
    }
    const auto targetDevice = folderDevice(folderOf(target->path), error);
    if (!targetDevice)
        return 0;
    if (folderDevice(folderOf(incoming.path()), nullptr) == targetDevice) {
        // Renamed into place from where it is, once flushed.
        if (target->kind == WriteTarget::Kind::RegularFile)
            incoming.takeAttributesOf(target->status);
        const Ticket ticket = entries_->addWaiting(target->path, std::move(incoming));
        file.state_.reset();
        return ticket;
    }
    auto copy = tempFileFor(*target, error);
    if (!copy || !copyFile(incoming.path(), copy->fd(), copy->path(), error))
        return 0;
    file.state_.reset();
    return entries_->addWaiting(target->path, std::move(*copy));
}

std::vector<FileBatch::Outcome> FileBatch::placeFlushed() {
    std::vector<Outcome> outcomes;
    const auto finished = entries_->takeFinishedGroups();
    auto& list = entries_->list;
    for (std::size_t i = 0; i < list.size();) {
        if (list[i].flushedIn(finished) && !entries_->overtakes(i)) {
            outcomes.push_back(entries_->place(list[i]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    entries_->startGroup(false);
    return outcomes;
}

std::vector<FileBatch::Outcome> FileBatch::commit() {
    entries_->startGroup(true);
    for (const Entries::Entry& entry : entries_->list)
        if (entry.flush)
            entry.flush->wait();
    return placeFlushed();
}

bool copyToNewFile(const std::string& src, const std::string& dst, std::string* error) {
    // Non-blocking, so that opening a pipe cannot wait for a writer.
    FileDescriptor from(::open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (from.get() < 0)
        return failWithErrno(error, "cannot open", src);
    struct stat source {};
    if (::fstat(from.get(), &source) != 0)
        return failWithErrno(error, "cannot read", src);
    if (!S_ISREG(source.st_mode))
        return fail(error, "not a regular file: " + src);
    if (dst.empty())
        return fail(error, "empty destination path");
    struct stat existing {};
    if (::lstat(dst.c_str(), &existing) == 0)
        return fail(error, "destination exists: " + dst);
    if (errno != ENOENT)
        return failWithErrno(error, "cannot reach", dst);
    auto temp = TempFile::create(folderOf(dst), error);
    if (!temp)
        return false;
    ::fchmod(temp->fd(), source.st_mode & 07777);
    return copyContent(from.get(), src, temp->fd(), temp->path(), error) &&
           temp->placeAsNew(dst, error);
}

bool writeToDescriptor(int fd, std::span<const std::uint8_t> data, std::string* error) {
    if (!writeAll(fd, data))
        return fail(error, std::strerror(errno));
    return true;
}

}  // namespace keel::platform
