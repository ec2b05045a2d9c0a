#include "platform/web/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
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
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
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
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.downloadProgress(), 0.0f);

    ASSERT_TRUE(pumpUntilDone(request));
    EXPECT_FALSE(request.isNetworkError());
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.statusCode(), 200);
    EXPECT_EQ(text(request.body()), "hello web");
    EXPECT_EQ(request.downloadProgress(), 1.0f);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/data/a.bin?v=3"});
}

TEST(WebRequest, ProgressFollowsTheBytesReceived) {
    HttpTestServer server;
    server.holdPartway("/big", std::string(1000, 'x'), 400);
    WebRequest request(server.url("/big"));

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
    const std::vector<Case> cases = {
        {"body cut short", server.url("/short")},
        {"connection refused", "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x"},
        {"malformed URL", "http://[::1"},
        {"not an http URL", "file:///etc/hostname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebRequest request(c.url);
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
        ASSERT_TRUE(pumpUntil([&] { return server.requestCount("/stall") == 1; }));
        pumpTimes(50);
        EXPECT_FALSE(request.isDone());
        EXPECT_EQ(CurlMulti::shared().transferCount(), 1u);
    }  // destroyed while running
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);

    WebRequest aborted(server.url("/stall"));
    pumpTimes(5);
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
    ASSERT_TRUE(pumpUntil([&] {
        for (const auto& r : requests) {
            if (!r->isDone())
                return false;
        }
        return true;
    }));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(text(requests[i]->body()), "body " + std::to_string(i));
    }
    EXPECT_EQ(CurlMulti::shared().transferCount(), 0u);
}

}  // namespace
}  // namespace keel::platform
