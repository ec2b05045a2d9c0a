#pragma once

// An nginx of the benchmark's own, serving one folder on a free loopback
// port: its config, error log, pid file and temp folders live in a folder of
// the caller's, so the system's config and folders are never read or
// written, and no privilege is needed. It runs as one process in the
// foreground (no daemon, no master), started by the constructor and stopped
// by the destructor, also when a benchmark throws; should the benchmark die
// without unwinding, nginx is sent SIGTERM by the kernel.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace keel::bench {

class NginxServer {
public:
    // Serves root at http://127.0.0.1:<port>/; prefix is made if missing.
    NginxServer(const std::filesystem::path& prefix, const std::filesystem::path& root)
        : prefix_(prefix), binary_(findBinary()) {
        std::filesystem::create_directories(prefix_ / "temp");
        const std::string optional = optionalTempPaths();
        constexpr int kAttempts = 5;  // another program may take a port between look-up and bind
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            port_ = freeLoopbackPort();
            writeConfig(root, optional);
            if (start())
                return;
        }
        throw std::runtime_error("nginx does not start: " + errorLog());
    }
    ~NginxServer() { stop(); }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    using Clock = std::chrono::steady_clock;

    static std::string findBinary() {
        std::vector<std::string> folders;
        if (const char* path = std::getenv("PATH")) {
            std::stringstream list(path);
            for (std::string folder; std::getline(list, folder, ':');)
                folders.push_back(folder);
        }
        // Debian puts it in sbin, which a user's PATH may lack.
        folders.insert(folders.end(), {"/usr/sbin", "/usr/local/sbin", "/usr/local/nginx/sbin"});
        for (const std::string& folder : folders) {
            const std::string candidate = (folder.empty() ? "." : folder) + "/nginx";
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        throw std::runtime_error("nginx is not installed (scripts/install-deps.sh installs it)");
    }

    // What `nginx -V` prints: the modules it was built with.
    std::string buildOptions() const {
        const std::string command = binary_ + " -V 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        if (!pipe)
            return {};
        std::string text;
        std::array<char, 4096> buffer{};
        for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;)
            text.append(buffer.data(), n);
        return text;
    }

    // The temp folders of the modules built in, which nginx would otherwise
    // make at their built-in places.
    std::string optionalTempPaths() const {
        const std::string options = buildOptions();
        std::string lines;
        for (const std::string_view module : {"proxy", "fastcgi", "uwsgi", "scgi"}) {
            const std::string without = "--without-http_" + std::string(module) + "_module";
            if (options.find(without) == std::string::npos)
                lines += "    " + std::string(module) + "_temp_path " +
                         (prefix_ / "temp" / module).string() + ";\n";
        }
        return lines;
    }

    static int freeLoopbackPort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            throw std::runtime_error("no socket for a port look-up");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        const bool found = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        ::close(fd);
        if (!found)
            throw std::runtime_error("no free loopback port");
        return ntohs(address.sin_port);
    }

    void writeConfig(const std::filesystem::path& root, const std::string& optional) const {
        const std::string temp = (prefix_ / "temp").string();
        std::ofstream conf(prefix_ / "nginx.conf", std::ios::trunc);
        conf << "daemon off;\n"
             << "master_process off;\n"
             << "worker_processes 1;\n"
             << "pid " << (prefix_ / "nginx.pid").string() << ";\n"
             << "error_log " << (prefix_ / "error.log").string() << " warn;\n"
             << "events { worker_connections 256; }\n"
             << "http {\n"
             << "    access_log off;\n"
             << "    sendfile on;\n"
             << "    tcp_nopush on;\n"
             << "    keepalive_requests 100000;\n"
             << "    default_type application/octet-stream;\n"
             << "    client_body_temp_path " << temp << "/body;\n"
             << optional << "    server {\n"
             << "        listen 127.0.0.1:" << port_ << ";\n"
             << "        root " << root.string() << ";\n"
             << "    }\n"
             << "}\n";
        if (!conf.flush())
            throw std::runtime_error("cannot write the nginx config");
    }

    // True once nginx answers on the port; false when it ended first.
    bool start() {
        const std::string prefix = prefix_.string() + "/";
        const std::string conf = (prefix_ / "nginx.conf").string();
        const std::string log = (prefix_ / "error.log").string();
        std::vector<std::string> args{binary_, "-p", prefix, "-c", conf, "-e", log};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ < 0)
            throw std::runtime_error("cannot start " + binary_);
        if (pid_ == 0) {
            // Ends with the benchmark, even when that dies without unwinding.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execv(binary_.c_str(), argv.data());
            ::_exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            if (answers())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        stop();
        return false;
    }

    bool answers() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return up;
    }

    // A fast stop, then a kill if it has not ended within five seconds.
    void stop() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }

    std::string errorLog() const {
        std::ifstream in(prefix_ / "error.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path prefix_;
    std::string binary_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace keel::bench
