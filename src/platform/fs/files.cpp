#include "platform/fs/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/random/random.h"

namespace keel::platform {
namespace {

void setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::string errnoText(std::string_view what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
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

std::string tempPathFor(const std::string& path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x",
                  static_cast<unsigned>(Random::shared().range(0, 0x7FFFFFFF)));
    return path + suffix;
}

}  // namespace

std::optional<Bytes> readWholeFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        setError(error, "could not find file " + path);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, "could not open file " + path);
        return std::nullopt;
    }
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        setError(error, "could not read file " + path);
        return std::nullopt;
    }
    return bytes;
}

bool replaceFileAtomically(const std::string& path, std::span<const std::uint8_t> data,
                           std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        setError(error, "path names a folder: " + path);
        return false;
    }
    const std::string temp = tempPathFor(path);
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        setError(error, errnoText("cannot create", temp));
        return false;
    }
    bool ok = writeAll(fd.get(), data) && ::fsync(fd.get()) == 0;
    if (!ok)
        setError(error, errnoText("cannot write", temp));
    if (!fd.close() && ok) {
        ok = false;
        setError(error, errnoText("cannot close", temp));
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        setError(error, errnoText("cannot rename onto", path));
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

bool replaceFileAtomically(const std::string& path, std::string_view text, std::string* error) {
    return replaceFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), error);
}

}  // namespace keel::platform
