#include "pack/output_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "pack/pack_result.h"
#include "platform/fs/files.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

std::string errnoText() {
    return std::strerror(errno);
}

// A folder that is removed with everything in it unless it was released.
class ScratchFolder {
public:
    // A new folder beside target, named after it.
    explicit ScratchFolder(const fs::path& target) {
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".keel-pack-XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw PackFailure("cannot create a temp folder beside " + target.string() + ": " +
                              errnoText());
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

private:
    fs::path path_;
};

void writeFiles(const fs::path& folder, const FolderFiles& files) {
    for (const auto& [name, bytes] : files) {
        const fs::path file = folder / name;
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::string error;
        if (ec || !platform::replaceFileAtomically(file.string(), bytes, &error)) {
            throw PackFailure("cannot write " + name + ": " + (ec ? ec.message() : error));
        }
    }
}

// An existing target must be a folder that is empty or that an earlier run
// wrote (it holds the marker).
bool targetExists(const fs::path& target, std::string_view marker) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status))
        return false;
    if (!fs::is_directory(status))
        throw PackFailure(target.string() + " exists and is not a folder");
    if (!fs::is_empty(target, ec) && !fs::is_regular_file(target / marker, ec)) {
        throw PackFailure(target.string() + " is not empty and holds no " + std::string(marker) +
                          ": refusing to replace it");
    }
    return true;
}

// Puts the finished folder in the target's place. The old target ends up at
// the scratch folder's path, which its guard then removes.
void swapIn(const fs::path& scratch, const fs::path& target) {
    if (::renameat2(AT_FDCWD, scratch.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return;
    // No atomic exchange on this file system: move the old folder aside first.
    const fs::path aside = scratch.string() + ".old";
    if (::rename(target.c_str(), aside.c_str()) != 0)
        throw PackFailure("cannot move " + target.string() + " aside: " + errnoText());
    if (::rename(scratch.c_str(), target.c_str()) != 0) {
        const std::string reason = errnoText();
        ::rename(aside.c_str(), target.c_str());
        throw PackFailure("cannot move the new folder to " + target.string() + ": " + reason);
    }
    std::error_code ec;
    fs::remove_all(aside, ec);
}

}  // namespace

void replaceFolder(const fs::path& folder, const FolderFiles& files, std::string_view marker) {
    fs::path target = fs::absolute(folder).lexically_normal();
    if (!target.has_filename())
        target = target.parent_path();  // "out/" names the folder "out"
    if (!target.has_filename() || target == target.root_path())
        throw PackFailure("output folder " + folder.string() + " names no folder");
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        throw PackFailure("cannot create folder " + target.parent_path().string() + ": " +
                          ec.message());
    }
    const bool exists = targetExists(target, marker);
    ScratchFolder scratch(target);
    writeFiles(scratch.path(), files);
    if (!exists) {
        if (::rename(scratch.path().c_str(), target.c_str()) != 0)
            throw PackFailure("cannot create " + target.string() + ": " + errnoText());
        scratch.release();
        return;
    }
    swapIn(scratch.path(), target);
}

}  // namespace keel::pack
