/*
 * Tests WebRequest against a loopback server that can hold, cut, stall or endlessly stream its
 * answers. Each test starts requests and then pumps, since a request makes progress only while it
 * is polled, and checks status, error, byte counts and body once it is done. The transfers run on
 * one shared CurlMulti, whose transfer count shows whether a finished, aborted or destroyed
 * request has left anything behind. The later tests cover body sinks, the size limit and the idle
 * time-out.
 */
#include "platform/web/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/web/curl_multi.h"
#include "support/http_test_server.h"
#include "support/pump.h"

namespace keel::platform {
namespace {

using test::HttpTestServer;
using test::pumpTimes;
using test::pumpUntil;
using test::pumpUntilDone;

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A loopback port that is bound but not listening: connecting is refused.
class RefusingPort {
public:
    // The port in the address is left at 0, so the system picks a free one and getsockname reads
    // it back. Leaving out listen is what makes a connection to it fail.
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    // The socket stays open for the object's whole life, which keeps the port from being given to
    // a server that would accept.
    ~RefusingPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

TEST(WebRequest, GetsBodyAndStatusAtALaterPoll) {
    HttpTestServer server;
    server.serve("/data/a.bin", std::string("hello web"));
    WebRequest request(server.url("/data/a.bin?v=3"));
    // Construction alone never completes a request, so a caller can rely on seeing it unfinished
    // before the first poll.
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.downloadProgress(), 0.0f);

    ASSERT_TRUE(pumpUntilDone(request));
    EXPECT_FALSE(request.isNetworkError());
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.statusCode(), 200);
    EXPECT_EQ(text(request.body()), "hello web");
    EXPECT_EQ(request.downloadProgress(), 1.0f);
    // The server saw one request, with its query intact.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/data/a.bin?v=3"});
}

TEST(WebRequest, ProgressFollowsTheBytesReceived) {
    HttpTestServer server;
    server.holdPartway("/big", std::string(1000, 'x'), 400);
    WebRequest request(server.url("/big"));

    // 400 of 1000 bytes are sent before the hold, so progress reaches 0.4 and must stay there
    // until the release.
    ASSERT_TRUE(pumpUntil([&] { return request.downloadProgress() >= 0.4f; }));
    pumpTimes(5);  // held: neither more progress nor done
    EXPECT_FALSE(request.isDone());
    EXPECT_FLOAT_EQ(request.downloadProgress(), 0.4f);

    server.releaseHeld();
    ASSERT_TRUE(pumpUntilDone(request));
    EXPECT_FALSE(request.isNetworkError());
    EXPECT_EQ(request.body().size(), 1000u);
    EXPECT_EQ(request.downloadProgress(), 1.0f);
}

// A 404 or 403 is a complete answer from the server. Callers have to look at statusCode for it,
// because isNetworkError stays false and the error text stays empty.
TEST(WebRequest, ErrorStatusIsNoNetworkError) {
    HttpTestServer server;
    server.respondStatus("/forbidden", 403);
    WebRequest missing(server.url("/nothing-here"));
    WebRequest forbidden(server.url("/forbidden"));

    ASSERT_TRUE(pumpUntil([&] { return missing.isDone() && forbidden.isDone(); }));
    EXPECT_EQ(missing.statusCode(), 404);
    EXPECT_FALSE(missing.isNetworkError());
    EXPECT_EQ(missing.error(), "");
    EXPECT_EQ(forbidden.statusCode(), 403);
    EXPECT_FALSE(forbidden.isNetworkError());
}

TEST(WebRequest, TransportFailuresAreNetworkErrors) {
    HttpTestServer server;
    server.cutShort("/short", std::string(500, 'y'), 100);
    RefusingPort refusing;
    struct Case {
        const char* what;
        std::string url;
    };
    // The last two rows fail without any server being involved: one URL cannot be parsed, and the
    // other names a file that curl could read but a web request must not.
    const std::vector<Case> cases = {
        {"body cut short", server.url("/short")},
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x"},
        {"malformed URL", "http://[::1"},
        {"not an http URL", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest request(c.url);
        // Even a URL that can be refused at once reports its failure through a later poll, the
        // same way as a failed transfer.
        EXPECT_FALSE(request.isDone());
        ASSERT_TRUE(pumpUntilDone(request));
        EXPECT_TRUE(request.isNetworkError());
        EXPECT_FALSE(request.error().empty());
    }
}

TEST(WebRequest, StalledServerKeepsItRunningUntilAborted) {
    HttpTestServer server;
    server.stall("/stall");
    {
        WebRequest request(server.url("/stall"));
        // Waits until the server has the request, so that the destruction below hits a transfer
        // really in progress.
        ASSERT_TRUE(pumpUntil([&] { return server.requestCount("/stall") == 1; }));
        pumpTimes(50);
        EXPECT_FALSE(request.isDone());
        EXPECT_EQ(CurlMulti::shared().transferCount(), 1u);
    }  // destroyed while running
    // Destroying the request must take its transfer off the shared handle, which would otherwise
    // go on working for an object that is gone.
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);

    WebRequest aborted(server.url("/stall"));
    pumpTimes(5);
    // Unlike other failures, an abort takes effect at once: the checks below run without another
    // poll.
    aborted.abort();
    EXPECT_TRUE(aborted.isDone());
    EXPECT_TRUE(aborted.isNetworkError());
    EXPECT_EQ(aborted.error(), "Request aborted");
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);
    pumpTimes(2);  // nothing left to poll for it
}

TEST(WebRequest, ManyRequestsShareTheMultiHandle) {
    HttpTestServer server;
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 8; ++i) {
        const std::string path = "/file" + std::to_string(i);
        server.serve(path, "body " + std::to_string(i));
        requests.push_back(WebRequest::get(server.url(path)));
    }
    // Pumping goes on until the slowest of the eight is done, in whatever order they finish.
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& r : requests) {
            if (!r->isDone())
                return false;
        }
        return true;
    }));
    for (int i = 0; i < 8; ++i) {
        // Each request must end with its own body, so that "body 3" belongs to /file3 although all
        // eight went through one handle.
        EXPECT_EQ(text(requests[i]->body()), "body " + std::to_string(i));
    }
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);
}

// Keeps the body it is given; refuses the part that would take it past
// failAfter bytes.
class RecordingSink final : public WebBodySink {
public:
    struct Options {
        std::uint64_t failAfter = std::numeric_limits<std::uint64_t>::max();
        std::string reason{};
    };
    RecordingSink() = default;
    explicit RecordingSink(Options options) : options_(std::move(options)) {}

    // A part is stored whole or not at all, and a total equal to failAfter still fits. With
    // failAfter at 50000 and parts of 16384 bytes, three are kept, 49152 in all, and the fourth is
    // refused because it would make 65536.
    bool append(std::span<const std::uint8_t> part, std::string& error) override {
        if (bytes_.size() + part.size() > options_.failAfter) {
            error = options_.reason;
            return false;
        }
        bytes_.insert(bytes_.end(), part.begin(), part.end());
        return true;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Options options_;
    Bytes bytes_;
};

TEST(WebRequest, ABodySinkTakesTheBodyInPlaceOfMemory) {
    HttpTestServer server;
    std::string served(300'000, '\0');
    for (std::size_t i = 0; i < served.size(); ++i)
        served[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    server.holdPartway("/bundle", served, 100'000);
    auto sink = std::make_shared<RecordingSink>();
    auto request = WebRequest::get(server.url("/bundle"), sink);

    // The received count also advances when the bytes go to a sink; 100000 of 300000 gives the
    // progress of one third.
    ASSERT_TRUE(pumpUntil([&] { return request->receivedBytes() == 100'000; }));
    EXPECT_FLOAT_EQ(request->downloadProgress(), 1.0f / 3.0f);
    server.releaseHeld();
    ASSERT_TRUE(pumpUntilDone(*request));
    EXPECT_FALSE(request->isNetworkError()) << request->error();
    EXPECT_EQ(request->statusCode(), 200);
    EXPECT_EQ(request->receivedBytes(), served.size());
    // With a sink, the request keeps no copy of the body.
    EXPECT_TRUE(request->body().empty());
    request.reset();  // the sink outlives its request
    EXPECT_EQ(text(sink->bytes()), served);
}

TEST(WebRequest, ASinkThatCannotStoreEndsTheTransferWithItsReason) {
    HttpTestServer server;
    server.serve("/bundle", std::string(200'000, 'b'));
    auto sink = std::make_shared<RecordingSink>(
        RecordingSink::Options{.failAfter = 50'000, .reason = "disk full: /dl/bundle"});
    WebRequest request(server.url("/bundle"), {}, sink);

    ASSERT_TRUE(pumpUntilDone(request));
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_EQ(request.error(), "disk full: /dl/bundle");
    // Only bytes the sink accepted are counted, so the refused part is missing from both numbers.
    EXPECT_EQ(request.receivedBytes(), sink->bytes().size());
    EXPECT_LE(request.receivedBytes(), 50'000u);
}

TEST(WebRequest, ABodyPastTheLimitFailsWhenAnnouncedOrReceived) {
    HttpTestServer server;
    // One byte above the 524288000 that its row allows, and only announced in the headers.
    server.announceLength("/huge", 524'288'001);
    server.serve("/ten", std::string(10, 't'));
    server.serveEndless("/endless");
    struct Case {
        const char* what;
        std::string path;
        std::uint64_t maxBodyBytes;
        std::string error;  // "" for none
    };
    const std::vector<Case> cases = {
        {"announced past the default limit", "/huge", 524'288'000,
         "body larger than 524288000 bytes"},
        {"announced one past", "/ten", 9, "body larger than 9 bytes"},
        {"exactly at the limit", "/ten", 10, ""},
        {"chunked without an end", "/endless", 100'000, "body larger than 100000 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit is inclusive: the ten bytes of /ten pass with a limit of 10 and fail with 9. A
        // chunked body announces no length, so /endless can only be caught while its bytes arrive.
        WebRequest request(server.url(c.path), {.maxBodyBytes = c.maxBodyBytes});
        ASSERT_TRUE(pumpUntilDone(request));
        EXPECT_EQ(request.isNetworkError(), !c.error.empty());
        EXPECT_EQ(request.error(), c.error);
        EXPECT_LE(request.body().size(), c.maxBodyBytes);
        // Without a sink the count and the stored body agree, after a failure too.
        EXPECT_EQ(request.receivedBytes(), request.body().size());
        if (c.path == "/huge") {
            EXPECT_EQ(request.receivedBytes(), 0u) << "refused before any of the body";
        }
    }
}

// The chunks come slowly, so the body takes longer than the idle time-out in
// all, but bytes keep coming: the limit ends it, not the time-out.
TEST(WebRequest, AnEndlessBodyIntoASinkStopsAtTheLimit) {
    HttpTestServer server;
    server.serveEndless("/endless", std::chrono::milliseconds(40));
    auto sink = std::make_shared<RecordingSink>();
    // A whole number of chunks, so ten fit exactly and the eleventh is the one that passes the
    // limit.
    const std::uint64_t limit = 10 * HttpTestServer::kEndlessChunkBytes;
    // Chunks 40 ms apart never leave a gap of 200 ms, yet ten of them take about 400 ms. A
    // time-out on the total time would therefore fail this test.
    const WebRequestLimits limits{.maxBodyBytes = limit,
                                  .idleTimeout = std::chrono::milliseconds(200)};
    const auto started = std::chrono::steady_clock::now();
    WebRequest request(server.url("/endless"), limits, sink);

    ASSERT_TRUE(pumpUntilDone(request, 20'000));
    EXPECT_GT(std::chrono::steady_clock::now() - started, limits.idleTimeout);
    EXPECT_TRUE(request.isNetworkError());
    EXPECT_EQ(request.error(), "body larger than " + std::to_string(limit) + " bytes");
    // The status had arrived with the headers and survives the later failure.
    EXPECT_EQ(request.statusCode(), 200);
    EXPECT_TRUE(request.body().empty());
    EXPECT_EQ(sink->bytes().size(), request.receivedBytes());
    EXPECT_EQ(request.receivedBytes(), limit) << "every chunk up to the limit was taken";
}

TEST(WebRequest, ASilentServerFailsAfterTheIdleTimeOut) {
    HttpTestServer server;
    server.stall("/no-answer");
    // The last argument is how much of the body goes out before the silence: nothing here, 400
    // bytes for /mid-body.
    server.goSilent("/headers-only", std::string(1000, 'h'), 0);
    server.goSilent("/mid-body", std::string(1000, 'm'), 400);
    struct Case {
        const char* what;
        std::string path;
        // Stays 0 when no status line ever came, which tells a server that never answered from one
        // that stopped midway.
        long status;
        std::uint64_t received;
    };
    const std::vector<Case> cases = {
        {"no answer at all", "/no-answer", 0, 0},
        {"headers and then silence", "/headers-only", 200, 0},
        {"silence mid-body", "/mid-body", 200, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest request(server.url(c.path), {.idleTimeout = std::chrono::milliseconds(200)});
        ASSERT_TRUE(pumpUntilDone(request, 20'000));
        EXPECT_TRUE(request.isNetworkError());
        EXPECT_EQ(request.error(), "no data received for 0.2 s");
        EXPECT_EQ(request.statusCode(), c.status);
        EXPECT_EQ(request.receivedBytes(), c.received);
    }
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);
}

TEST(WebRequest, TheIdleTimeOutIsWrittenInSeconds) {
    HttpTestServer server;
    server.stall("/no-answer");
    // Milliseconds are divided by 1000 and written without trailing zeros: 1000 gives 1 and not
    // 1.000, 1250 gives 1.25, and 5 keeps its leading zeros as 0.005.
    for (const auto& [ms, shown] :
         std::vector<std::pair<int, std::string>>{{1000, "no data received for 1 s"},
                                                  {1250, "no data received for 1.25 s"},
                                                  {5, "no data received for 0.005 s"}}) {
        WebRequest request(server.url("/no-answer"),
                           {.idleTimeout = std::chrono::milliseconds(ms)});
        ASSERT_TRUE(pumpUntilDone(request, 20'000));
        EXPECT_EQ(request.error(), shown);
    }
}

}  // namespace
}  // namespace keel::platform
