/*
 * Tests the HTTP test server itself, mainly how it turns the path of a request into a file or
 * mapped name. Ordinary paths go through WebRequest, while paths with encoded dots or broken
 * escapes go through a raw socket so that they reach the server unchanged.
 */
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/web/web_request.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace keel::test {
namespace {

// The status line's code of a request sent as written, without a client that
// might tidy the path first; 0 when no answer came.
int rawStatus(const HttpTestServer& server, const std::string& target) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A receive gives up after 5 seconds, so a server that never answers yields 0 and does not
    // hang the test.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + target + " HTTP/1.1\r\nHost: t\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buffer[256];
            ssize_t n;
            // Twelve bytes are enough: "HTTP/1.1 " takes 9 and the code the next 3, so "HTTP/1.1
            // 404" gives "404". The loop is needed because one receive may bring fewer.
            while (answer.size() < 12 && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return answer.starts_with("HTTP/1.1 ") && answer.size() >= 12 ? std::stoi(answer.substr(9, 3))
                                                                  : 0;
}

TEST(HttpTestServer, DecodesThePathBeforeLookingItUp) {
    TempFolder temp;
    const std::string www = temp.file("www");
    // The file literally named r%41 shows that decoding happens once: /r%2541 becomes r%41 and is
    // found, while /r%41 becomes rA, which does not exist.
    for (const char* name : {"p q", "x#y", "r%41", "sub/\xC3\xBC"})
        temp.write(std::string("www/") + name, std::string("file ") + name);
    // Lies beside www, where a path that climbs one level out of the served folder would find it.
    temp.write("secret", "outside");
    HttpTestServer server;
    server.serveFolder(www);
    server.serve("/mapped name", "from the map");
    struct Case {
        std::string target;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"/p%20q", 200, "file p q"},   {"/x%23y", 200, "file x#y"},
        {"/r%2541", 200, "file r%41"}, {"/sub%2F%c3%BC?v=1", 200, "file sub/\xC3\xBC"},
        {"/r%41", 404, "Not Found"},   {"/mapped%20name", 200, "from the map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        platform::WebRequest request(server.url(c.target));
        ASSERT_TRUE(pumpUntilDone(request));
        EXPECT_EQ(request.statusCode(), c.status);
        EXPECT_EQ(std::string(request.body().begin(), request.body().end()), c.body);
    }
    // Requests are counted under the decoded path, not under /p%20q.
    EXPECT_EQ(server.requestCount("/p q"), 1u);

    EXPECT_EQ(rawStatus(server, "/%2e%2e/secret"), 404) << "a decoded .. is still refused";
    EXPECT_EQ(rawStatus(server, "/sub/%2E%2E/%2E%2E/secret"), 404);
    // An escape with one digit, or with digits that are not hexadecimal, is a bad request and not
    // a missing file.
    EXPECT_EQ(rawStatus(server, "/p%2"), 400);
    EXPECT_EQ(rawStatus(server, "/p%zzq"), 400);
}

}  // namespace
}  // namespace keel::test
