#include <gtest/gtest.h>

#include <string>

#include "tool_commands.h"

namespace keel::test {
namespace {

// The README's hot-update demo: the sample's first version talks to an echo
// server, updates itself from http.server, restarts on the second version,
// and the scripted input reaches the button and the link.
TEST(DemoUpdateTest, TheSampleUpdatesItselfAndRestartsOnTheNewVersion) {
    const CommandResult demo = run(std::string(KEEL_SOURCE_DIR) + "/scripts/demo-update.sh " +
                                   std::string(KEEL_BINARY_DIR));
    ASSERT_EQ(demo.exitCode, 0) << demo.output;
    const std::string& out = demo.output;
    std::size_t at = 0;
    // In this order.
    for (const char* line : {
             "sample: Main(true), version 1",
             "sample: the server answered 'hello from version 1'",
             "update: 1 bundles to fetch",
             "update: stored core (",
             "update: done: 1 bundles, ",
             "sample: OnLuaDestroy",
             "sample: Main(true), version 2",
             "sample: hello again from Keel, scripts updated from the server",
             "sample: the server answered 'hello from version 2'",
             "sample: the content is up to date",
         }) {
        const std::size_t found = out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
        at = found;
    }
    // The clicks reach whichever version runs at their frames.
    for (const char* line :
         {"sample: button clicked, click sound on channel 0", "sample: link clicked: about"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("\nE ["), std::string::npos) << out;
}

}  // namespace
}  // namespace keel::test
