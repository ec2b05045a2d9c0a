/*
 * Drives FileOrUrlFetch by polling, over file URLs and over HTTP from a local test server, until
 * it is done. Success must give the exact bytes and an empty error, failure a text and no bytes.
 */
#include "platform/web/file_or_url_fetch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/http_test_server.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using test::HttpTestServer;
using test::pumpUntilDone;
using test::TempFolder;

std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST(FileOrUrlFetch, ReadsAFileAtTheNextPoll) {
    TempFolder folder;
    // The length 3 is given because a string built from the bare literal would end at the zero
    // byte and hold only "a".
    const std::string path = folder.write("sub/table.bin", std::string("a\0b", 3));
    FileOrUrlFetch fetch("file://" + path);
    EXPECT_FALSE(fetch.isDone());
    EXPECT_EQ(fetch.progress(), 0.0f);

    // With a limit of 1, the file has to be there after a single poll.
    ASSERT_TRUE(pumpUntilDone(fetch, 1));
    EXPECT_EQ(fetch.error(), "");
    EXPECT_EQ(text(fetch.bytes()), std::string("a\0b", 3));
    EXPECT_EQ(fetch.progress(), 1.0f);
}

TEST(FileOrUrlFetch, FetchesOverHttp) {
    HttpTestServer server;
    server.serve("/root/ab", std::string("manifest bytes"));
    FileOrUrlFetch fetch(server.url("/root/ab"));
    ASSERT_TRUE(pumpUntilDone(fetch));
    EXPECT_EQ(fetch.error(), "");
    EXPECT_EQ(text(fetch.takeBytes()), "manifest bytes");
}

TEST(FileOrUrlFetch, FailuresCarryAnErrorText) {
    TempFolder folder;
    HttpTestServer server;
    server.cutShort("/short", std::string(100, 'z'), 10);
    struct Case {
        const char* what;
        std::string url;
        std::string errorPart;
    };
    // The empty errorPart of the cut short row is found in any string, so that row only asks for
    // some error text. The others must name the path, status or URL at fault.
    const std::vector<Case> cases = {
        {"missing file", "file://" + folder.file("missing"), folder.file("missing")},
        {"folder instead of file", "file://" + folder.path(), folder.path()},
        {"404", server.url("/nothing"), "404"},
        {"cut short", server.url("/short"), ""},
        {"unknown scheme", "ftp://127.0.0.1/x", "ftp://127.0.0.1/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileOrUrlFetch fetch(c.url);
        ASSERT_TRUE(pumpUntilDone(fetch));
        EXPECT_FALSE(fetch.error().empty());
        EXPECT_NE(fetch.error().find(c.errorPart), std::string::npos) << fetch.error();
        // Holds for the cut short body too: the part that did arrive is not handed out as a
        // result.
        EXPECT_TRUE(fetch.bytes().empty());
    }
}

}  // namespace
}  // namespace keel::platform
