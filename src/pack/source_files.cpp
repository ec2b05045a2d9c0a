/*
 * Lists and reads the files of a source folder while keeping links from leaving it. SourceTree
 * resolves its root once, and a Walk descends from a folder inside it, resolving links and
 * recording each regular file with its real location and size. The read functions later open that
 * location and compare what they get with the recorded size. A file that shrank or grew since the
 * listing therefore raises PackFailure instead of giving cut or padded bytes.
 */
#include "pack/source_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "pack/file_descriptor.h"
#include "pack/pack_result.h"
#include "platform/log/log_value.h"

namespace keel::pack {

namespace fs = std::filesystem;

namespace {

// path is folder or lies below it (both canonical).
bool liesWithin(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, so "/src/ab" does not lie within "/src/a" although the text
    // starts alike.
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

std::string errnoText() {
    return std::strerror(errno);
}

FileDescriptor openForReading(const fs::path& location, const std::string& shown) {
    // Non-blocking, so that a fifo put where a file was listed cannot stall the read.
    FileDescriptor fd(::open(location.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid())
        throw PackFailure(platform::logValue(shown) + ": cannot open: " + errnoText());
    return fd;
}

// Reads up to size bytes; fewer only at the end of the file.
std::size_t readUpTo(int fd, std::uint8_t* into, std::size_t size, const std::string& shown) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw PackFailure(platform::logValue(shown) + ": cannot read: " + errnoText());
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

[[noreturn]] void changedWhileRead(const SourceFile& file) {
    throw PackFailure(platform::logValue(file.shown) +
                      ": the file changed while it was packed (listed with " +
                      std::to_string(file.size) + " bytes)");
}

// The file has no byte beyond those read.
void requireEnd(int fd, const SourceFile& file) {
    std::uint8_t extra = 0;
    if (readUpTo(fd, &extra, 1, file.shown) != 0)
        changedWhileRead(file);
}

}  // namespace

bool isHiddenName(const fs::path& name) {
    // Only the last component counts: "a/.git" is hidden, ".git/a" is not. Walk skips the latter's
    // files because it never enters ".git".
    const std::string text = name.filename().string();
    return !text.empty() && text.front() == '.';
}

// One listing: a depth-first walk that keeps the folders it is inside, so
// that a folder link back into one of them is caught.
class SourceTree::Walk {
public:
    Walk(const SourceTree& tree, std::string base) : tree_(tree), base_(std::move(base)) {}

    // Calls entry() for what it finds, which calls back here for subfolders. location must be
    // canonical, because the loop check compares it with resolved link targets; relative is the
    // path as seen through links and is empty at the start.
    void folder(const fs::path& location, const std::string& relative) {
        chain_.push_back(location);
        std::error_code ec;
        fs::directory_iterator it(location, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (!isHiddenName(it->path()))
                entry(*it, relative);
        }
        // A failure to open the folder and one while stepping through it both end the loop with ec
        // set, so this check covers both. Without it a partly read folder would pass as complete.
        if (ec)
            throw PackFailure(platform::logValue(shown(relative)) +
                              ": cannot read the folder: " + ec.message());
        chain_.pop_back();
    }

    std::vector<SourceFile> files;

private:
    void entry(const fs::directory_entry& found, const std::string& folder) {
        // Counted over the whole walk, not per folder. Hidden names are skipped earlier and don't
        // count.
        if (++visited_ > kMaxListedEntries) {
            throw PackFailure(platform::logValue(base_) + ": more than " +
                              std::to_string(kMaxListedEntries) +
                              " files and folders, links followed");
        }
        const std::string name = found.path().filename().string();
        const std::string relative = folder.empty() ? name : folder + "/" + name;
        std::error_code ec;
        // Looks at the link itself; only after linkTarget has accepted the target is the target's
        // own status taken.
        fs::file_status status = found.symlink_status(ec);
        fs::path location = found.path();
        const bool link = fs::is_symlink(status);
        if (link) {
            location = tree_.linkTarget(found.path(), shown(relative));
            status = fs::status(location, ec);
        }
        if (ec)
            throw PackFailure(platform::logValue(shown(relative)) +
                              ": cannot read: " + ec.message());
        if (fs::is_directory(status)) {
            // Only a link can lead back up, so plain folders need no check.
            if (link)
                requireNoLoop(location, relative);
            this->folder(location, relative);
        } else if (fs::is_regular_file(status)) {
            const std::uintmax_t size = fs::file_size(location, ec);
            if (ec)
                throw PackFailure(platform::logValue(shown(relative)) +
                                  ": cannot read: " + ec.message());
            // The path keeps the link's name while the location is the resolved one, so a file
            // reached through two links is listed twice. Entries of other kinds fall through
            // unlisted.
            files.push_back({relative, location, size, shown(relative)});
        }
    }

    void requireNoLoop(const fs::path& target, const std::string& relative) const {
        for (const fs::path& outer : chain_) {
            // All open folders are checked, not just the innermost. If "a" links to "shared" and
            // "shared" links back to the folder holding "a", the innermost one, "shared", does not
            // lie in that target, but an outer one does.
            if (liesWithin(outer, target)) {
                throw PackFailure(platform::logValue(shown(relative)) +
                                  ": a link to a folder that holds the link (the tree would "
                                  "never end)");
            }
        }
    }

    std::string shown(const std::string& relative) const {
        return relative.empty() ? base_ : base_ + "/" + relative;
    }

    const SourceTree& tree_;
    std::string base_;
    std::vector<fs::path> chain_;  // canonical folders being listed, outermost first
    std::size_t visited_ = 0;
};

SourceTree::SourceTree(const fs::path& root) {
    std::error_code ec;
    // isInside compares components with resolved link targets, which works only if the root is
    // resolved too.
    root_ = fs::canonical(root, ec);
    if (ec || !fs::is_directory(root_, ec))
        throw PackFailure("source folder " + platform::logValue(root.string()) + " does not exist");
}

std::vector<SourceFile> SourceTree::listFiles(std::string_view folder) const {
    const std::string base(folder);
    fs::path location = root_ / base;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(location, ec);
    if (fs::is_symlink(status))
        location = linkTarget(location, base);
    // A missing folder, or a file in its place, gives an empty list rather than an error.
    if (!fs::is_directory(location, ec))
        return {};
    Walk walk(*this, base);
    walk.folder(location, "");
    // The order of a directory listing is unspecified, and walking depth first would not give path
    // order anyway: "a.txt" sorts before "a/b".
    std::sort(walk.files.begin(), walk.files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return std::move(walk.files);
}

std::optional<SourceFile> SourceTree::file(std::string_view path) const {
    const std::string shown(path);
    fs::path location = root_ / shown;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(location, ec);
    // The status is that of the link itself, so a dangling link counts as present and fails in
    // linkTarget instead of passing as absent.
    if (!fs::exists(status) && !fs::is_symlink(status))
        return std::nullopt;
    if (fs::is_symlink(status))
        location = linkTarget(location, shown);
    if (!fs::is_regular_file(location, ec))
        throw PackFailure(platform::logValue(shown) + ": not a regular file");
    const std::uintmax_t size = fs::file_size(location, ec);
    if (ec)
        throw PackFailure(platform::logValue(shown) + ": cannot read: " + ec.message());
    return SourceFile{shown, location, size, shown};
}

fs::path SourceTree::linkTarget(const fs::path& link, const std::string& shown) const {
    std::error_code ec;
    const fs::path target = fs::canonical(link, ec);
    if (ec) {
        std::error_code readError;
        // Read only for the message, to show the target as the link spells it.
        const fs::path written = fs::read_symlink(link, readError);
        throw PackFailure(platform::logValue(shown) + ": a link that leads nowhere (to " +
                          quotedName(written.string()) + ": " + ec.message() + ")");
    }
    // Judged by the final target after all links in a chain are resolved. The root itself counts
    // as inside; in a listing, requireNoLoop then catches such a link.
    if (!isInside(target)) {
        throw PackFailure(platform::logValue(shown) +
                          ": a link that leads out of the source folder (to " +
                          quotedName(target.string()) + ")");
    }
    return target;
}

bool SourceTree::isInside(const fs::path& path) const {
    return liesWithin(path, root_);
}

platform::Bytes readSourceFile(const SourceFile& file) {
    FileDescriptor fd = openForReading(file.location, file.shown);
    platform::Bytes bytes(file.size);
    if (readUpTo(fd.get(), bytes.data(), bytes.size(), file.shown) != bytes.size())
        changedWhileRead(file);
    requireEnd(fd.get(), file);
    return bytes;
}

platform::Bytes readSourceFile(const fs::path& path) {
    const std::string shown = path.string();
    FileDescriptor fd = openForReading(path, shown);
    struct stat info {};
    // Asks the open descriptor, not the path, so size and kind belong to the very file being read.
    // A folder can be opened read-only, so it is refused by the check below.
    if (::fstat(fd.get(), &info) != 0)
        throw PackFailure(platform::logValue(shown) + ": cannot read: " + errnoText());
    if (!S_ISREG(info.st_mode))
        throw PackFailure(platform::logValue(shown) + ": not a regular file");
    const SourceFile file{shown, path, static_cast<std::uint64_t>(info.st_size), shown};
    platform::Bytes bytes(file.size);
    if (readUpTo(fd.get(), bytes.data(), bytes.size(), shown) != bytes.size())
        changedWhileRead(file);
    requireEnd(fd.get(), file);
    return bytes;
}

// buffer must not be empty, or left would never fall. A 10-byte file and a 4-byte buffer give
// pieces of 4, 4 and 2 bytes; an empty file never calls sink.
void streamSourceFile(const SourceFile& file, std::span<std::uint8_t> buffer,
                      const std::function<void(std::span<std::uint8_t>)>& sink) {
    FileDescriptor fd = openForReading(file.location, file.shown);
    std::uint64_t left = file.size;
    while (left > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const std::size_t got = readUpTo(fd.get(), buffer.data(), want, file.shown);
        if (got != want)
            changedWhileRead(file);
        sink(buffer.first(got));
        left -= got;
    }
    // Growth shows only after sink has had every piece, so a caller must be ready to discard what
    // it has already taken.
    requireEnd(fd.get(), file);
}

}  // namespace keel::pack
