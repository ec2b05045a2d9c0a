/*
 * Runs a loopback HTTP server whose answers a test scripts per path, including broken, paused and
 * unending ones. One thread accepts connections and gives each its own worker, which reads a
 * single request, logs its target, picks a route and answers by the route's mode. Routes, queued
 * faults, the request log and the open descriptors are shared under one mutex, and a condition
 * variable wakes waiting answers. Shutdown sets a flag, shuts the sockets down and signals an
 * eventfd, then joins the accept thread before the workers, and closes the polled descriptors
 * last.
 */
#include "http_test_server.h"

#include "platform/fs/files.h"
#include "platform/text/hex.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace keel::test {
namespace {

constexpr std::size_t kMaxRequestBytes = 16 * 1024;

std::string pathOf(std::string_view target) {
    const auto query = target.find('?');
    return std::string(target.substr(0, query));
}

// RFC 3986 percent-decoding; nullopt for a "%" not followed by two hex digits.
std::optional<std::string> percentDecoded(std::string_view text) {
    const auto digit = platform::hexDigitValue;
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // The second digit is looked at only when the first is valid, so a bad or cut-off escape
        // leaves low below zero. For %2F the result is 2 * 16 + 15 = 47, a slash.
        const int high = i + 2 < text.size() ? digit(text[i + 1]) : -1;
        const int low = high >= 0 ? digit(text[i + 2]) : -1;
        if (low < 0)
            return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

std::string reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that could end the process. send may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// contentLength is what gets announced, not what is sent: the cut-short and silent modes rely on
// the two differing. "Connection: close" fits a worker that answers one request and then closes.
std::string header(int status, std::uint64_t contentLength) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(contentLength) + "\r\nConnection: close\r\n\r\n";
}

std::string chunkedHeader() {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
           "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
}

// Refuses a path with a backslash, a zero byte or a segment that is exactly two dots: /a/../b
// fails, /a..b passes. It expects decoded text, since an escaped %2e%2e would not match.
bool safeRelativePath(const std::string& path) {
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto segment = path.substr(start, end == std::string::npos ? end : end - start);
        if (segment == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

}  // namespace

HttpTestServer::HttpTestServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error("test server: socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one; getsockname below reads back which.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 64) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("test server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    // Started last, as the loop copies both descriptors when it begins. The socket already
    // listens, so clients can connect once the constructor returns.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string HttpTestServer::url(std::string_view path) const {
    return baseUrl() + std::string(path);
}

void HttpTestServer::serve(const std::string& path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::Answer, status, std::move(body), 0};
}

void HttpTestServer::serve(const std::string& path, std::span<const std::uint8_t> body,
                           int status) {
    serve(path, std::string(body.begin(), body.end()), status);
}

void HttpTestServer::respondStatus(const std::string& path, int status) {
    serve(path, reasonPhrase(status), status);
}

// The header announces the full body, and the connection closes after sentBytes of it; a sentBytes
// beyond the body sends it whole.
void HttpTestServer::cutShort(const std::string& path, std::string body, std::size_t sentBytes) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::CutShort, 200, std::move(body), sentBytes};
}

void HttpTestServer::holdPartway(const std::string& path, std::string body, std::size_t heldAfter) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::Hold, 200, std::move(body), heldAfter};
}

// The flag stays set after the wake, so a held route requested later passes straight through.
void HttpTestServer::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

void HttpTestServer::stall(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::Stall, 0, {}, 0};
}

void HttpTestServer::goSilent(const std::string& path, std::string body, std::size_t sentBytes) {
    std::lock_guard lock(mutex_);
    // Taken before the move: braced initialisers run left to right, so a body.size() written after
    // std::move(body) would read a moved-from string.
    const std::uint64_t announced = body.size();
    routes_[path] = Route{Mode::Silent, 200, std::move(body), sentBytes, announced};
}

void HttpTestServer::announceLength(const std::string& path, std::uint64_t length) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::Silent, 200, {}, 0, length};
}

void HttpTestServer::serveEndless(const std::string& path, std::chrono::milliseconds pause) {
    std::lock_guard lock(mutex_);
    routes_[path] = Route{Mode::Endless, 200, {}, 0, 0, pause};
}

void HttpTestServer::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    routes_.erase(path);
}

void HttpTestServer::serveFolder(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

std::vector<std::string> HttpTestServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Compares decoded paths without the query, so /a%20b?x=1 counts for "/a b". A target that cannot
// be decoded is compared as it came.
std::size_t HttpTestServer::requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const auto& target : requests_) {
        const std::string raw = pathOf(target);
        if (percentDecoded(raw).value_or(raw) == path)
            ++count;
    }
    return count;
}

void HttpTestServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::size_t HttpTestServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

void HttpTestServer::stop() {
    {
        std::lock_guard lock(mutex_);
        // Makes a repeated call harmless: once the accept thread is joined, later calls return
        // here.
        if (stopping_ && !acceptThread_.joinable())
            return;
        stopping_ = true;
        // shutdown wakes workers blocked in recv, send or poll; closing is left to each worker.
        for (int fd : openFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    }
    if (acceptThread_.joinable())
        acceptThread_.join();
    std::vector<Worker> workers;
    {
        // Only the swap needs the mutex. The joins run without it, because each worker must take
        // it to finish.
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (auto& worker : workers)
        worker.thread.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    listenFd_ = wakeFd_ = -1;
}

void HttpTestServer::acceptLoop() {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The eventfd is not read, so one write keeps it readable for this loop and for silent
        // workers alike.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Header and body go out as separate sends: without this the body's
        // last segment waits for the client's delayed acknowledgement.
        const int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        std::lock_guard lock(mutex_);
        reapFinishedWorkers();
        if (stopping_ || openFds_.size() >= kMaxConnections) {
            ::close(fd);
            continue;
        }
        ++connections_;
        openFds_.insert(fd);
        // Shared by the worker's lambda and its list entry, as entries move when the list grows or
        // is swapped.
        auto finished = std::make_shared<bool>(false);
        workers_.push_back({std::thread([this, fd, finished] {
                                serveConnection(fd);
                                std::lock_guard done(mutex_);
                                // Erased and closed under one lock, so stop() cannot shut down a
                                // number that has been reused for another descriptor.
                                openFds_.erase(fd);
                                ::close(fd);
                                *finished = true;
                            }),
                            finished});
    }
}

void HttpTestServer::reapFinishedWorkers() {
    // Called with mutex_ held. A worker sets its flag under the mutex as its
    // last step, so joining it here waits for nothing but its return.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (*it->finished) {
            it->thread.join();  // only its return is left
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpTestServer::serveConnection(int fd) {
    // A client that sends nothing for ten seconds makes recv fail, and the connection ends without
    // an entry in the log.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string target;
    if (!readRequestTarget(fd, target))
        return;
    {
        std::lock_guard lock(mutex_);
        // Logged before the answer, so a test can see a request whose answer is still held. The
        // raw target is kept, query and escapes included.
        requests_.push_back(target);
    }
    // Decoded before the lookup, so routes and the folder check see plain characters, but after
    // the split at "?", so an escaped %3F stays in the path.
    const auto path = percentDecoded(pathOf(target));
    answer(fd, path ? routeFor(*path) : Route{Mode::Answer, 400, "Bad Request", 0});
}

bool HttpTestServer::readRequestTarget(int fd, std::string& target) {
    std::string request;
    char buffer[2048];
    // Reads up to the blank line that ends the headers. The target is then what lies between the
    // first two spaces: "GET /a?b HTTP/1.1" gives /a?b, whatever the method.
    while (request.find("\r\n\r\n") == std::string::npos) {
        if (request.size() > kMaxRequestBytes)
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto firstSpace = request.find(' ');
    const auto secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos)
        return false;
    target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    return true;
}

// Faults queue per path and are used up in order, ahead of the route: two failures with 500 and
// then one cut give 500, 500, a cut answer, then the plain route again.
void HttpTestServer::failNext(const std::string& path, int times, int status) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        faults_[path].push_back(Fault{false, status, 0});
}

void HttpTestServer::cutNext(const std::string& path, int times, std::size_t sentBytes) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i)
        faults_[path].push_back(Fault{true, 200, sentBytes});
}

HttpTestServer::Route HttpTestServer::routeFor(const std::string& path) {
    std::optional<Fault> fault;
    {
        // The lock ends before plainRouteFor, which takes the same mutex.
        std::lock_guard lock(mutex_);
        if (auto it = faults_.find(path); it != faults_.end() && !it->second.empty()) {
            fault = it->second.front();
            it->second.pop_front();
        }
    }
    if (fault && !fault->cut)
        return Route{Mode::Answer, fault->status, "Injected failure", 0};
    Route route = plainRouteFor(path);
    // A cut keeps the route's body but not its mode or status: with 8 bytes and sentBytes 3, the
    // header says 200 and length 8, and 3 bytes follow.
    if (fault)
        route = Route{Mode::CutShort, 200, std::move(route.body), fault->sentBytes};
    return route;
}

HttpTestServer::Route HttpTestServer::plainRouteFor(const std::string& path) {
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        // Returned as a copy, so a later change to the route leaves an answer under way alone. A
        // scripted route wins over a file of the same path.
        if (auto it = routes_.find(path); it != routes_.end())
            return it->second;
        folder = folder_;
    }
    if (!folder.empty() && safeRelativePath(path)) {
        if (const auto bytes = platform::readWholeFile(folder + path))
            return Route{Mode::Answer, 200, std::string(bytes->begin(), bytes->end()), 0};
    }
    return Route{Mode::Answer, 404, "Not Found", 0};
}

void HttpTestServer::answer(int fd, const Route& route) {
    const std::string_view body = route.body;
    switch (route.mode) {
        case Mode::Answer:
            if (sendAll(fd, header(route.status, body.size())))
                sendAll(fd, body);
            break;
        case Mode::CutShort:
            if (sendAll(fd, header(200, body.size()))) {
                sendAll(fd, body.substr(0, std::min(route.partBytes, body.size())));
            }
            break;
        case Mode::Hold: {
            const std::size_t part = std::min(route.partBytes, body.size());
            if (!sendAll(fd, header(200, body.size())) || !sendAll(fd, body.substr(0, part))) {
                return;
            }
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return released_ || stopping_; });
                if (stopping_)
                    return;
            }
            sendAll(fd, body.substr(part));
            break;
        }
        case Mode::Stall: {
            std::unique_lock lock(mutex_);
            // Nothing is sent, not even a header; only stop() ends the wait.
            changed_.wait(lock, [this] { return stopping_; });
            break;
        }
        case Mode::Silent:
            if (sendAll(fd, header(route.status, route.announcedBytes)) &&
                sendAll(fd, body.substr(0, std::min(route.partBytes, body.size())))) {
                // Keeps the socket open with bytes still owed, since returning would close it.
                waitForCloseOrStop(fd);
            }
            break;
        case Mode::Endless:
            if (sendAll(fd, chunkedHeader()))
                sendEndless(fd, route.pause);
            break;
    }
}

bool HttpTestServer::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

// stop() shuts every open connection down, which wakes the poll too.
void HttpTestServer::waitForCloseOrStop(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    char buffer[512];
    while (!stopping()) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        // Reads only to notice the close: what the client sends is discarded, and MSG_DONTWAIT
        // keeps a wake without data from blocking.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return;  // the client went away
    }
}

// Ends when a send fails: the client closed the connection, or stop() shut it.
void HttpTestServer::sendEndless(int fd, std::chrono::milliseconds pause) {
    char size[32];
    // A chunk is its size in hex, a line break, the data and another line break; 16 bytes would
    // start with "10". The closing zero-size chunk is not sent, so the body has no end.
    std::snprintf(size, sizeof size, "%zx\r\n", kEndlessChunkBytes);
    const std::string chunk = size + std::string(kEndlessChunkBytes, 'e') + "\r\n";
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (changed_.wait_for(lock, pause, [this] { return stopping_; }))
                return;
        }
        if (!sendAll(fd, chunk))
            return;
    }
}

}  // namespace keel::test
