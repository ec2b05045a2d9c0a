/*
 * Runs a packed Lua game against a small TCP server in the same process and checks both ends of
 * their talk. The server thread and the script take turns: hello, reply, heartbeat, a large frame,
 * its checksum, then the server closes and the script quits. Each side scrambles the body of a
 * frame but not its header, with keys that reach the player through environment variables. The
 * server notes what it saw in a Conversation, which the test reads after joining the thread. A
 * second test gives the player a key of the wrong length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "net/game_server_peer.h"
#include "support/tcp_test_server.h"
#include "tool_commands.h"

namespace keel::test {
namespace {

// The keys stand here twice, as hex text for the player's environment and as bytes for the
// server's scrambler. Both forms must spell the same 16 bytes, or the two sides cannot read each
// other's bodies.
constexpr const char* kSendKeyHex = "0102030405060708090a0b0c0d0e0ff0";
constexpr const char* kReceiveKeyHex = "fffefdfcfbfaf9f8f7f6f5f4f3f2f100";
constexpr WireKey kSendKey = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                              0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0xf0};
constexpr WireKey kReceiveKey = {0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8,
                                 0xf7, 0xf6, 0xf5, 0xf4, 0xf3, 0xf2, 0xf1, 0x00};
// Counts the whole body, with its kind byte. The number is also written out in the text that the
// test expects from the script, so change both together.
constexpr std::size_t kBigFrame = 200000;

// The game: it frames its messages (a type byte and a text) with NetHead,
// scrambles each body with NetCrypto, answers the heartbeat, checks the large
// frame and quits once the server has closed the connection.
const char* const kGameScript = R"(
local head = NetHead.New()
local crypto = NetCrypto.New()
local net = LuaNet.New()
local events = {}

local function send(kind, text)
  local body = LuaBuffer.ToBytes(string.char(kind) .. text)
  crypto:e_buffer(body, 0, body.Length)
  local header = head:Encode(body.Length)
  local frame = LuaBuffer.ToBytes(string.rep("\0", header.Length + body.Length))
  for i = 0, header.Length - 1 do frame[i] = header[i] end
  for i = 0, body.Length - 1 do frame[header.Length + i] = body[i] end
  assert(net:send(frame), "send failed")
end

local function received(buf, start, size)
  crypto:d_buffer(buf, start, size)
  local kind = buf[start]
  if kind == 1 then
    print("net: reply " .. LuaBuffer.ToString(buf, start + 1, size - 1))
    net:setHbTimeout(100)
  elseif kind == 4 then
    local sum = 0
    for i = start + 1, start + size - 1 do sum = (sum + buf[i]) % 4294967296 end
    print("net: big frame of " .. size .. " bytes, sum " .. sum)
    send(3, tostring(sum))
  end
end

function events.OnConnected(self)
  print("net: connected")
  send(1, "hello server")
end

function events.OnHandle(self, buf, offset, count)
  while true do
    local headerLength = head:Decode(buf, offset, count)
    if headerLength <= 0 then return offset end
    local size = head:Reset()
    if count - headerLength < size then return offset end
    received(buf, offset + headerLength, size)
    offset = offset + headerLength + size
    count = count - headerLength - size
  end
end

function events.OnHeartBeat(self)
  print("net: heartbeat")
  net:setHbTimeout(240000)
  send(2, "")
end

function events.OnDisconnect(self, err, notmanual)
  print("net: disconnected: " .. err .. " " .. tostring(notmanual))
  Engine.Application.Quit(0)
end

function Main(flag)
  net:Bind(events)
  net:init(GameMgr.Active:GetIp(), GameMgr.Active:GetPort())
  assert(net:connect())
  Keel.onUpdate(function() net:tick() end)
end
)";

// A message after unscrambling: the first body byte is the kind, the rest is the text, which may
// be empty as in the heartbeat.
struct Frame {
    std::uint8_t kind = 0;
    std::string text;
};

// Reads one frame from the client, or none when it does not come in time.
std::optional<Frame> readFrame(TcpPeer& peer, ServerScrambler& scrambler) {
    // The header's length is not known beforehand, so it is read one byte at a time until it
    // parses. That way no byte of the body is taken by mistake. Five bytes that still do not parse
    // end the attempt, as does a receive that brings nothing.
    WireBytes header;
    while (!readWireHeader(header)) {
        const WireBytes next = peer.receive(1);
        if (next.empty() || header.size() >= 5)
            return std::nullopt;
        header.push_back(next[0]);
    }
    const std::uint32_t size = readWireHeader(header)->size;
    WireBytes body = peer.receive(size);
    // A body needs at least its kind byte, since body[0] is read below. A short body is dropped
    // before it gets to the scrambler.
    if (size == 0 || body.size() != size)
        return std::nullopt;
    scrambler.readFromClient(body);
    return Frame{body[0], std::string(body.begin() + 1, body.end())};
}

// The body is taken by value because it is scrambled in place, and the caller's bytes stay as they
// were. The header goes out unscrambled, as the reader needs the size first.
bool sendFrame(TcpPeer& peer, ServerScrambler& scrambler, WireBytes body) {
    scrambler.writeToClient(body);
    WireBytes frame = wireHeader(static_cast<std::uint32_t>(body.size()));
    frame.insert(frame.end(), body.begin(), body.end());
    return peer.sendAll(frame);
}

// What the server saw, for the test thread.
struct Conversation {
    std::string hello;
    bool heartbeat = false;
    std::string checksum;
    std::string failure;
};

// Plays the server's side in a fixed order, on its own thread. A missing connection or hello ends
// it with a failure text; a missing heartbeat or checksum leaves its field unset and the talk goes
// on, so the test's own checks report it.
void serve(TcpTestServer& server, Conversation& seen) {
    auto peer = server.accept(20s);
    if (!peer) {
        seen.failure = "no connection";
        return;
    }
    ServerScrambler scrambler(kSendKey, kReceiveKey);
    const auto hello = readFrame(*peer, scrambler);
    if (!hello || hello->kind != 1) {
        seen.failure = "no hello";
        return;
    }
    seen.hello = hello->text;
    // The hex escape ends at the "w", which is no hex digit. A text starting with a letter from a
    // to f would be swallowed into the escape.
    const std::string reply = "\x01welcome";
    sendFrame(*peer, scrambler, WireBytes(reply.begin(), reply.end()));
    // The script shortens its heartbeat timeout when the reply arrives, so the next frame from it
    // should be the heartbeat. Reading that before sending the large frame keeps the checksum from
    // being mixed up with it.
    const auto beat = readFrame(*peer, scrambler);
    seen.heartbeat = beat && beat->kind == 2;
    WireBytes big(kBigFrame);
    big[0] = 4;
    // The bytes vary from 0 to 250 and repeat after 251 places, for example 7 at index 1 and 1 at
    // index 36 (252 % 251).
    for (std::size_t i = 1; i < big.size(); ++i)
        big[i] = static_cast<std::uint8_t>(i * 7 % 251);
    sendFrame(*peer, scrambler, big);
    const auto sum = readFrame(*peer, scrambler);
    if (sum && sum->kind == 3)
        seen.checksum = sum->text;
    // Closing is what ends the game: the script quits in its disconnect handler. Without it the
    // player would run on towards its frame limit.
    peer->close();
}

TEST(PlayerNetTest, AGameTalksToItsServerThroughThePlayer) {
    PackedGame game;
    TcpTestServer server;
    // The server is created first so that its port can go into the configuration, which is packed
    // with the game.
    game.source("GameConfig.json", R"({"ver":"1.0","ip":"127.0.0.1","port":)" +
                                       std::to_string(server.port()) + R"(,"build":1})");
    game.source("bundles/ui/content.json", "{}");
    game.source("bundles/ui/hello.txt", "hello");
    game.source("lua/main.lua", kGameScript);
    CommandResult packed = game.pack();
    ASSERT_EQ(packed.exitCode, 0) << packed.output;

    // Must follow the same formula as the large frame in serve(), without the kind byte. The sum
    // is at most 199999 * 250 = 49999750, so it fits 32 bits and the script's modulo does not
    // change it.
    std::uint32_t sum = 0;
    for (std::size_t i = 1; i < kBigFrame; ++i)
        sum += static_cast<std::uint32_t>(i * 7 % 251);
    Conversation seen;
    // No ASSERT may stand between here and the join: leaving the test with a running std::thread
    // would terminate the program. The join also makes it correct to read what the server thread
    // wrote into seen.
    std::thread gameServer([&] { serve(server, seen); });
    CommandResult played =
        game.play(fastFrames(20000), std::string("KEEL_NET_SEND_KEY=") + kSendKeyHex +
                                         " KEEL_NET_RECEIVE_KEY=" + kReceiveKeyHex);
    gameServer.join();

    EXPECT_EQ(played.exitCode, 0) << played.output;
    EXPECT_EQ(seen.failure, "") << played.output;
    EXPECT_EQ(seen.hello, "hello server");
    EXPECT_TRUE(seen.heartbeat) << played.output;
    EXPECT_EQ(seen.checksum, std::to_string(sum)) << played.output;
    const std::string& out = played.output;
    EXPECT_NE(out.find("net: connected"), std::string::npos) << out;
    EXPECT_NE(out.find("net: reply welcome"), std::string::npos) << out;
    EXPECT_NE(out.find("net: heartbeat"), std::string::npos) << out;
    EXPECT_NE(out.find("net: big frame of 200000 bytes, sum " + std::to_string(sum)),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("net: disconnected: connection is closed by server true"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("E ["), std::string::npos) << out;
}

// Nothing is packed here, so the message about the key has to come without a game to run. The
// value has 4 characters instead of 32.
TEST(PlayerNetTest, ABadScramblerKeySettingStopsThePlayer) {
    PackedGame game("none");
    CommandResult played = game.play({}, "KEEL_NET_RECEIVE_KEY=0102");
    EXPECT_EQ(played.exitCode, 1);
    EXPECT_NE(played.output.find(
                  "keel-player: KEEL_NET_RECEIVE_KEY: expected 32 hex digits, got 4 characters"),
              std::string::npos)
        << played.output;
}

}  // namespace
}  // namespace keel::test
