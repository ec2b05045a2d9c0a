#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace keel::test {

// A small HTTP/1.1 server on 127.0.0.1 (a free port picked by the system) for
// tests. It answers GET requests from a map of path -> response and, for paths
// not in the map, from an optional folder; anything else is a 404. The request
// path is percent-decoded before the look-up, as a static file server does
// ("/p%20q" finds "p q"); a malformed escape is a 400. Every response closes
// its connection. Each connection is served on its own thread (at most
// kMaxConnections at once; more are closed at once). The query string is
// ignored for the look-up but kept in the request log.
//
// Besides plain answers it can misbehave on purpose: answer any status, cut a
// body short (announce the full length, send part of it, close), hold a body
// part-way until released, stall (accept and never answer), fall silent after
// the headers or part of the body, announce a length it never sends, or send
// a chunked body that never ends. Stopping (or destroying) the server wakes
// and closes every connection and joins every thread.
class HttpTestServer {
public:
    static constexpr std::size_t kMaxConnections = 64;

    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:PORT"
    std::string baseUrl() const;
    // baseUrl() + path; path starts with "/".
    std::string url(std::string_view path) const;

    void serve(const std::string& path, std::string body, int status = 200);
    void serve(const std::string& path, std::span<const std::uint8_t> body, int status = 200);
    // Answers with this status and a short text body.
    void respondStatus(const std::string& path, int status);
    // Announces body.size() bytes, sends the first sentBytes, then closes.
    void cutShort(const std::string& path, std::string body, std::size_t sentBytes);
    // Sends the first heldAfter bytes, then waits for releaseHeld() (or stop)
    // before sending the rest.
    void holdPartway(const std::string& path, std::string body, std::size_t heldAfter);
    void releaseHeld();
    // Accepts the connection and reads the request, then never answers.
    void stall(const std::string& path);
    // Announces body.size() bytes, sends the first sentBytes (0: headers
    // only), then sends nothing more until the client goes away or stop.
    void goSilent(const std::string& path, std::string body, std::size_t sentBytes);
    // Announces a body of length bytes, then sends nothing, as goSilent.
    void announceLength(const std::string& path, std::uint64_t length);
    // A chunked body without an end: chunks of kEndlessChunkBytes, each after
    // a pause (none: as fast as the client takes them), until the client goes
    // away or stop.
    void serveEndless(const std::string& path, std::chrono::milliseconds pause = {});
    static constexpr std::size_t kEndlessChunkBytes = 16 * 1024;
    void remove(const std::string& path);
    // Paths not in the map are read from this folder ("" = none). Paths with
    // ".." segments are refused.
    void serveFolder(std::string folder);

    // One-shot faults for a path, used before its normal answer: the next
    // `times` requests get `status` (with a short text body), or get the real
    // body cut short after sentBytes (full length announced). Faults queue up
    // in the order they are added.
    void failNext(const std::string& path, int times, int status);
    void cutNext(const std::string& path, int times, std::size_t sentBytes);

    // Every request target received, in order, with its query string.
    std::vector<std::string> requests() const;
    // Requests for this path (percent-decoded, query strings ignored).
    std::size_t requestCount(std::string_view path) const;
    void clearRequests();

    // Connections accepted so far (also those that never sent a request).
    std::size_t connectionCount() const;

    void stop();

private:
    enum class Mode { Answer, CutShort, Hold, Stall, Silent, Endless };
    struct Route {
        Mode mode = Mode::Answer;
        int status = 200;
        std::string body;
        std::size_t partBytes = 0;
        std::uint64_t announcedBytes = 0;   // Silent: the Content-Length sent
        std::chrono::milliseconds pause{};  // Endless: between chunks
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> finished;  // guarded by mutex_
    };

    void acceptLoop();
    void serveConnection(int fd);
    bool readRequestTarget(int fd, std::string& target);
    Route routeFor(const std::string& path);
    Route plainRouteFor(const std::string& path);
    void answer(int fd, const Route& route);
    void waitForCloseOrStop(int fd);
    void sendEndless(int fd, std::chrono::milliseconds pause);
    bool stopping() const;
    void reapFinishedWorkers();

    int listenFd_ = -1;
    int wakeFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptThread_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool released_ = false;
    std::map<std::string, Route> routes_;
    struct Fault {
        bool cut = false;
        int status = 0;
        std::size_t sentBytes = 0;
    };
    std::map<std::string, std::deque<Fault>> faults_;
    std::string folder_;
    std::vector<std::string> requests_;
    std::size_t connections_ = 0;
    std::set<int> openFds_;
    std::vector<Worker> workers_;
};

}  // namespace keel::test
