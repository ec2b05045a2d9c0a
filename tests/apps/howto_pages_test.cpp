// The how-to pages in docs/ are complete games: each page's fenced blocks
// marked "file=PATH" are its content source, a block marked "input" is the
// pointer input it is played with. Each is packed with keel-pack and played
// by keel-player, against a loopback game server or update server where the
// page needs one, and must do what the page says it does.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/game_server_peer.h"
#include "net/net_crypto.h"
#include "support/http_test_server.h"
#include "support/tcp_test_server.h"
#include "support/temp_folder.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

using namespace std::chrono_literals;

// What readPage extracts from one document. The paths are relative to the content source folder,
// and a later block with the same path replaces the earlier one.
struct Page {
    std::map<std::string, std::string> files;  // content source path -> text
    std::string input;                         // pointer input, or ""
};

// A file that can't be opened gives an empty string, which page() reports as a missing document.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fence's info string split into words ("lua file=lua/main.lua").
std::vector<std::string> words(const std::string& info) {
    // Extraction skips runs of whitespace, so a bare fence gives no words and its block is left
    // unmarked.
    std::istringstream in(info);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Walks the text line by line as a two-state machine: a fence line opens a block or closes the
// open one, and other lines count only inside a block. For "```lua file=lua/main.lua", the words
// are "lua" and "file=lua/main.lua", so the lines up to the next fence are stored under
// "lua/main.lua".
Page readPage(const std::string& text) {
    Page page;
    std::istringstream lines(text);
    std::optional<std::string> file;
    bool input = false;
    bool inFence = false;
    std::string body;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 is a prefix test, so a fence must start in the first column; an
        // indented one is taken as ordinary text.
        if (line.rfind("```", 0) != 0) {
            if (inFence)
                body += line + "\n";
            continue;
        }
        if (inFence) {
            // Blocks are stored only at their closing fence, so an unclosed block is dropped. One
            // that carries both marks is stored in both places.
            if (file)
                page.files[*file] = body;
            if (input)
                page.input = body;
            inFence = false;
            continue;
        }
        inFence = true;
        // The marks and the text belong to one block. Without this reset, an unmarked block after
        // a marked one would overwrite the file before it.
        file.reset();
        input = false;
        body.clear();
        for (const std::string& word : words(line.substr(3))) {
            if (word.rfind("file=", 0) == 0)
                file = word.substr(5);
            input = input || word == "input";
        }
    }
    return page;
}

// The game server of the network page: reads the greeting frame, answers
// "welcome" and waits for the game to close the connection.
void serveGreeting(TcpTestServer& server, std::string& heard) {
    // Runs on its own thread. Each early return leaves heard untouched, so a failed exchange shows
    // up as a mismatch in the test that compares it with the greeting.
    auto peer = server.accept(20s);
    if (!peer)
        return;
    ServerScrambler scrambler(NetCrypto::defaultEncodeKey, NetCrypto::defaultDecodeKey);
    WireBytes header;
    // The header's length isn't known beforehand, so it is read one byte at a time until it parses
    // or five bytes are held. Reading more at once could swallow the start of the body.
    while (!readWireHeader(header) && header.size() < 5) {
        const WireBytes next = peer->receive(1);
        if (next.empty())
            return;
        header.push_back(next[0]);
    }
    // The loop also ends at five bytes that don't parse, so the result has to be checked once
    // more.
    const auto size = readWireHeader(header);
    if (!size)
        return;
    WireBytes body = peer->receive(size->size);
    if (body.size() != size->size || body.empty())
        return;
    scrambler.readFromClient(body);
    // The first byte of the unscrambled body is not part of the text. The reply below likewise
    // puts a 1 before its word.
    heard = std::string(body.begin() + 1, body.end());
    WireBytes reply = {1, 'w', 'e', 'l', 'c', 'o', 'm', 'e'};
    scrambler.writeToClient(reply);
    // The length counts the leading byte too: 1 + 7 letters gives 8.
    WireBytes frame = wireHeader(static_cast<std::uint32_t>(reply.size()));
    frame.insert(frame.end(), reply.begin(), reply.end());
    peer->sendAll(frame);
    // The game has to be the side that ends the connection: the test expects a manual disconnect,
    // not one by the server or the network.
    peer->waitForClose(20s);
}

// The page's GameConfig.json with the port of a loopback server.
void pointAt(Page& page, std::uint16_t port) {
    // A page without this file gets an empty entry here, so the search below fails and the
    // assertion reports it. The assertion leaves only this helper; the calling test goes on.
    std::string& config = page.files["GameConfig.json"];
    const std::string old = "\"port\": 7001";
    const std::size_t at = config.find(old);
    ASSERT_NE(at, std::string::npos) << config;
    config.replace(at, old.size(), "\"port\": " + std::to_string(port));
}

// Carries a page from document to finished run: page() parses it, a test may then change its
// files, play() packs and runs it, and expectLines() checks what was printed. All folders lie
// under one temporary folder that belongs to the single test.
class HowToPagesTest : public ::testing::Test {
protected:
    Page page(const std::string& name) {
        const std::string text = readText(std::string(KEEL_SOURCE_DIR) + "/docs/" + name);
        EXPECT_FALSE(text.empty()) << "docs/" << name << " is missing";
        Page read = readPage(text);
        EXPECT_TRUE(read.files.count("lua/main.lua")) << name << " has no lua/main.lua block";
        return read;
    }

    // The folder is a parameter because the update test writes two editions side by side, "game"
    // to be played and "next" to be published.
    void writeSource(const Page& page, const std::string& folder) {
        for (const auto& [path, text] : page.files)
            write(temp_.file(folder + "/" + path), text);
    }

    // Packs and plays the page's game; the run must end cleanly by itself.
    CommandResult play(const Page& page) {
        writeSource(page, "game");
        CommandResult packed =
            run(kPack + " build " + temp_.file("game") + " " + temp_.file("content"));
        EXPECT_EQ(packed.exitCode, 0) << packed.output;
        std::string arguments;
        if (!page.input.empty()) {
            write(temp_.file("input.json"), page.input);
            arguments = " --input " + temp_.file("input.json");
        }
        // At 1000 frames a second, 20000 frames cap a run that never quits at about 20 seconds of
        // paced time.
        CommandResult played = run(kPlayer + " --content " + temp_.file("content") + " --data " +
                                   temp_.file("data") + " --fps 1000 --frames 20000" + arguments);
        EXPECT_EQ(played.exitCode, 0) << played.output;
        // The exit code alone is not enough, since errors raised after Main can still leave it at
        // 0.
        EXPECT_EQ(played.output.find("E ["), std::string::npos) << played.output;
        return played;
    }

    // Each line is searched from the start of the output, so their order is not checked.
    static void expectLines(const CommandResult& played, const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            EXPECT_NE(played.output.find(line), std::string::npos) << line << "\n" << played.output;
    }

    TempFolder temp_;
};

TEST_F(HowToPagesTest, UiScreenFromLuaAndFromATemplateTakesAClick) {
    const Page ui = page("howto-ui.md");
    ASSERT_FALSE(ui.input.empty()) << "the UI page gives the clicks it is played with";
    expectLines(play(ui), {"ui: built 2 objects from Lua", "ui: dialog says Welcome",
                           "ui: Clicked at frame 31"});
}

TEST_F(HowToPagesTest, MusicAndEffectsPlayAndStop) {
    expectLines(play(page("howto-sound.md")),
                {"sound: click on channel 0", "audio: start theme on music, volume 0",
                 "audio: start battle on music, volume 0",
                 "sound: effects muted, this one plays on channel -1"});
}

TEST_F(HowToPagesTest, GameServerConversationThroughLuaNet) {
    Page net = page("howto-net.md");
    TcpTestServer server;
    pointAt(net, server.port());
    std::string heard;
    // The server thread has to start before play(), which returns only when the player has exited.
    std::thread gameServer([&] { serveGreeting(server, heard); });
    const CommandResult played = play(net);
    // Joining first makes it valid to read heard, which the thread writes without a lock.
    gameServer.join();
    EXPECT_EQ(heard, "hello from keel") << played.output;
    expectLines(played, {"net: connected to 127.0.0.1:" + std::to_string(server.port()),
                         "net: server says welcome",
                         "net: disconnected (user disconnect manual, by the server or the "
                         "network: false)"});
}

TEST_F(HowToPagesTest, HotUpdateFetchesTheNewNewsAndRestartsTheScripts) {
    Page game = page("howto-update.md");
    HttpTestServer server;
    pointAt(game, server.port());
    ASSERT_TRUE(game.files.count("bundles/news/news.txt"));
    // Copied after pointAt, so both editions name the same port and differ only in the news text.
    Page next = game;
    next.files["bundles/news/news.txt"] = "Second edition\n";
    writeSource(next, "next");
    CommandResult published =
        run(kPack + " publish " + temp_.file("next") + " " + temp_.file("server"));
    ASSERT_EQ(published.exitCode, 0) << published.output;
    server.serveFolder(temp_.file("server"));

    expectLines(play(game),
                {"update: news is First edition", "update: the old scripts close",
                 "update: news is Second edition", "update: restarted after an update: true"});
    // A single request shows that the restarted scripts did not fetch the bundle again.
    EXPECT_EQ(server.requestCount("/news"), 1u);
}

}  // namespace
}  // namespace keel::test
