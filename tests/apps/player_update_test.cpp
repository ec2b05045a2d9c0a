#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/http_test_server.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// A game packed with keel-pack build, its next version laid out with
// keel-pack publish and served on loopback; the first version's script runs
// the update in keel-player and quits when it has ended.
TEST(PlayerUpdateTest, PlayerReportsTheUpdateAsItRuns) {
    PackedGame game;
    HttpTestServer server;
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":9000,"build":1})");
    game.source("bundles/ui/content.json", "{}");
    game.source("bundles/ui/hello.txt", "hello one");
    game.source("lua/main.lua", R"(
function Main(flag)
  print("manifest bundles: " .. #ABManager.Active.Manifest:GetAllAssetBundles())
  GameMgr.Active:CheckUpdate(")" + server.baseUrl() +
                                    R"(", 0, function(done)
    if done then Engine.Application.Quit(0) end
  end)
end
)");
    std::filesystem::copy(game.file("src"), game.file("v2"),
                          std::filesystem::copy_options::recursive);
    write(game.file("v2/bundles/ui/hello.txt"), "hello two");
    write(game.file("v2/bundles/extra/content.json"), "{}");
    write(game.file("v2/bundles/extra/new.txt"), "new in two");
    for (const auto& [command, source, out] :
         {std::tuple{"build", "src", "content"}, {"publish", "v2", "server"}}) {
        CommandResult packed = game.pack(command, source, out);
        ASSERT_EQ(packed.exitCode, 0) << packed.output;
    }
    server.serveFolder(game.file("server"));
    server.failNext("/ui", 1, 503);

    CommandResult played = game.play(fastFrames(20000));
    EXPECT_EQ(played.exitCode, 0) << played.output;
    const std::string& out = played.output;
    EXPECT_NE(out.find("update: 2 bundles to fetch"), std::string::npos) << out;
    EXPECT_NE(out.find("update: stored ui ("), std::string::npos) << out;
    EXPECT_NE(out.find("update: stored extra ("), std::string::npos) << out;
    EXPECT_NE(out.find("update: failed: ui : 503"), std::string::npos) << out;
    EXPECT_NE(out.find("update: 100% (2/2 bundles, "), std::string::npos) << out;
    EXPECT_NE(out.find("update: done: 2 bundles, "), std::string::npos) << out;

    // The download root holds the changed and the new bundle, their records and the manifest.
    std::set<std::string> stored;
    for (const auto& entry : std::filesystem::directory_iterator(game.file("data/QxiTd")))
        stored.insert(entry.path().filename().string());
    EXPECT_EQ(stored, (std::set<std::string>{"DqznwqKqjhSjw", "ab", "extra", "ui"}));

    // The next start runs on the saved manifest (four bundles where the packaged one
    // lists three) and asks the server for nothing but its manifest.
    const std::size_t manifestRequests = server.requestCount("/ab");
    CommandResult again = game.play(fastFrames(20000));
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_NE(out.find("manifest bundles: 3"), std::string::npos) << out;
    EXPECT_NE(again.output.find("manifest bundles: 4"), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("update: done: 0 bundles, 0 bytes"), std::string::npos)
        << again.output;
    EXPECT_EQ(again.output.find("E ["), std::string::npos) << again.output;
    EXPECT_EQ(server.requestCount("/ab"), manifestRequests + 1);
    EXPECT_EQ(server.requestCount("/ui"), 2u);  // the failed request and its retry
    EXPECT_EQ(server.requestCount("/extra"), 1u);
}

}  // namespace
}  // namespace keel::test
