#include "tiny_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string_view>

#include "temp_folder.h"

namespace keel::test {
namespace {

constexpr int kCannotMount = 77;

bool writeText(const char* path, std::string_view text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// A mount namespace of the calling process's own: directly with the
// privilege to mount, else inside a new user namespace mapping us to root.
bool enterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    return ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
           writeText("/proc/self/setgroups", "deny") &&
           writeText("/proc/self/uid_map", "0 " + uid + " 1") &&
           writeText("/proc/self/gid_map", "0 " + gid + " 1");
}

bool mountTinyDisk(const std::string& folder, std::size_t bytes) {
    if (!enterOwnMountNamespace())
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const std::string options = "size=" + std::to_string(bytes);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

[[noreturn]] void runChild(int out, const std::string& folder, std::size_t bytes,
                           const std::function<std::string(const std::string&)>& check) {
    if (!mountTinyDisk(folder, bytes))
        ::_exit(kCannotMount);
    std::string report;
    try {
        report = check(folder);
    } catch (...) {
        report = "check threw";
    }
    std::size_t sent = 0;
    while (sent < report.size()) {
        const ssize_t n = ::write(out, report.data() + sent, report.size() - sent);
        if (n <= 0)
            ::_exit(1);
        sent += static_cast<std::size_t>(n);
    }
    ::_exit(0);
}

}  // namespace

std::optional<std::string> onTinyDisk(std::size_t bytes,
                                      const std::function<std::string(const std::string&)>& check) {
    TempFolder mountPoint;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], mountPoint.path(), bytes, check);
    }
    ::close(fds[1]);
    std::string report;
    std::array<char, 512> buffer{};
    ssize_t n;
    while ((n = ::read(fds[0], buffer.data(), buffer.size())) > 0)
        report.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return child < 0 ? std::nullopt : std::optional<std::string>("the child did not finish");
    if (WEXITSTATUS(status) == kCannotMount)
        return std::nullopt;
    if (WEXITSTATUS(status) != 0)
        return "the child failed to report";
    return report;
}

}  // namespace keel::test
