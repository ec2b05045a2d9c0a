/*
 * Exercises the Lua face of the network client over a real TCP connection to a server inside the
 * test. A typical test binds a table of handlers, connects, lets the server's peer send bytes and
 * then ticks the client until the expected state shows, because connecting and receiving make
 * progress in ticks. Results are read from Lua globals, such as the shared log, or from the C++
 * object that Lua knows as net. Bind picks up the handlers at the moment it is called, so a test
 * has to put its own into the table before binding.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/lua_net.h"
#include "net/net_crypto.h"
#include "net/net_lua.h"
#include "net_test_client.h"
#include "platform/lua/lua_fixture.h"
#include "support/tcp_test_server.h"

namespace keel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A VM with the connection's four classes, a LuaNet made in C++ as the global
// `net` (so the test can give it a clock), and a server to connect to.
class LuaNetTest : public platform::testing::LuaFixture {
protected:
    // The members are built before this body runs, so the server already has its port and net
    // exists when both are handed to Lua.
    LuaNetTest() {
        registerNetCrypto(vm.classes());
        registerNetHead(vm.classes());
        registerNetTCPClient(vm.classes());
        registerLuaNet(vm.classes());
        setGlobal("net", net);
        run("port = " + std::to_string(server.port()));
        // The events, as the scripts see them.
        run(R"(
            log = {}
            t = {}
            function t.OnConnected(self) log[#log + 1] = 'connected ' .. tostring(self == t) end
            function t.OnDisconnect(self, err, notmanual)
                log[#log + 1] = 'disconnect ' .. err .. ' ' .. tostring(notmanual)
            end
            function t.OnHeartBeat(self) log[#log + 1] = 'heartbeat' end
            function t.OnHandle(self, buf, offset, count)
                log[#log + 1] = 'handle ' .. offset .. ' ' .. count .. ' ' .. buf.Length
                return offset + count
            end
        )");
    }

    // Binds t as it stands now, so a test that replaces a handler does so before calling this. A
    // true result from net:connect() means that the attempt has begun; the ticks complete it.
    // Accepting afterwards gives the test the server's end in peer.
    void connect() {
        run("net:Bind(t) net:init('127.0.0.1', port) assert(net:connect())");
        ASSERT_TRUE(tickUntil(*net, [&] { return net->connected(); }));
        peer = server.accept();
        ASSERT_NE(peer, nullptr);
    }
    std::string log() { return text("return table.concat(log, '; ')"); }
    // Ticks from Lua under pcall until the log has that many lines.
    bool tickUntilLog(int lines) {
        // At least a millisecond passes per round, so the wait lasts three seconds or more before
        // it gives up. The pcall lets the loop go on when a handler raises an error, and the
        // outcome of the last tick stays in the globals tickOk and tickError.
        for (int i = 0; i < 3000; ++i) {
            run("tickOk, tickError = pcall(function() net:tick() end)");
            if (number("return #log") >= lines)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    TcpTestServer server;
    // Shared ownership lets a test go on calling the client from C++ after the VM has been
    // disposed.
    std::shared_ptr<LuaNet> net = std::make_shared<LuaNet>();
    std::unique_ptr<TcpPeer> peer;
};

TEST_F(LuaNetTest, EventsCallTheBoundTablesFunctionsWithTheTableFirst) {
    connect();
    ASSERT_TRUE(peer->sendAll("abc"));
    ASSERT_TRUE(tickUntilLog(2));
    run("net:disconnect()");
    // The handler gets offset 0, count 3 and the whole buffer, whose length of 1048576 is twice
    // the default message size of 524288. In the last entry the error text is "user disconnect
    // manual" and the false after it is the notmanual argument.
    EXPECT_EQ(log(), "connected true; handle 0 3 1048576; disconnect user disconnect manual false");
    EXPECT_TRUE(truth("net.connected == false"));

    // With an empty host connect fails at once and reports it through OnDisconnect before
    // returning, with no tick needed. Other tests use this as a quick way to see which table is
    // bound.
    run("log = {} net:init('', 1)");
    EXPECT_TRUE(truth("net:connect() == false"));
    EXPECT_EQ(log(), "disconnect resolve host meet error true");
}

// The handler takes nothing until 150 bytes are there and then consumes 140. The first send leaves
// 10 bytes; with the second there are 160, and 20 remain. Once same has turned false it stays
// false, so a single different object fails the test.
TEST_F(LuaNetTest, TheHandlerGetsTheSameBufferObjectEveryTime) {
    run(R"(
        function t.OnHandle(self, buf, offset, count)
            first = first or buf
            same = (same ~= false) and rawequal(first, buf)
            calls = (calls or 0) + 1
            collectgarbage()
            if count < 150 then return offset end
            return offset + 140
        end
    )");
    // A message size of 100 gives a buffer of 200 bytes. The two sends come to 300, so the second
    // fits only because the consumed bytes were dropped first.
    run("net:initbase(100)");
    connect();
    ASSERT_TRUE(peer->sendAll(Bytes(150, 7)));
    ASSERT_TRUE(tickUntil(*net, [&] { return net->bufferLength() == 10; })) << "compacted";
    ASSERT_TRUE(peer->sendAll(Bytes(150, 8)));
    ASSERT_TRUE(tickUntil(*net, [&] { return net->bufferLength() == 20; }));
    // A lower bound, since TCP may deliver one send in several pieces and so cause more calls.
    EXPECT_GE(number("return calls"), 2);
    EXPECT_TRUE(truth("same"));
    EXPECT_EQ(number("return first.Length"), 200);
    // Written through C++ and read back through the object Lua kept, which shows that the two
    // share memory.
    net->receiveBuffer()[0] = 99;
    EXPECT_EQ(number("return first[0]"), 99) << "the kept object is the live buffer";
}

TEST_F(LuaNetTest, HandlerResultsAreCutToIntegers) {
    // Four bytes from offset 0 give 3.5, which is cut to 3, so one byte stays unconsumed. The
    // offset of 3 is what makes the nil result below fall out of range.
    run("function t.OnHandle(self, buf, offset, count) return offset + count - 0.5 end");
    connect();
    ASSERT_TRUE(peer->sendAll("abcd"));
    ASSERT_TRUE(tickUntil(*net, [&] { return net->bufferOffset() == 3; }));
    // The new function takes effect because the table is bound again; otherwise the old one would
    // go on being called.
    run("function t.OnHandle(self, buf, offset, count) return nil end net:Bind(t)");
    ASSERT_TRUE(peer->sendAll("e"));
    ASSERT_TRUE(tickUntil(*net, [&] { return !net->connected(); }))
        << "nil counts as 0, below the offset";
    EXPECT_TRUE(truth("log[#log] == 'disconnect message handler result out of range true'"));
}

TEST_F(LuaNetTest, BindLooksTheFunctionsUpOnceAndNilUnbinds) {
    // OnConnected is reached through the metatable, so Bind follows __index. OnDisconnect is added
    // to u after the Bind, and the log checked after the disconnect shows that it was not called.
    run(R"(
        base = {}
        function base.OnConnected(self) log[#log + 1] = 'inherited connected' end
        u = setmetatable({}, {__index = base})
        net:Bind(u)
        function u.OnDisconnect(self) log[#log + 1] = 'added later' end
        net:init('127.0.0.1', port) net:connect()
    )");
    ASSERT_TRUE(tickUntil(*net, [&] { return net->connected(); }));
    // Takes the first connection off the server's queue, so that the accept further down returns
    // the second one.
    EXPECT_NE(server.accept(), nullptr);
    run("net:disconnect()");
    EXPECT_EQ(log(), "inherited connected");

    // The address from the earlier init is still in use. With nothing bound, connecting, receiving
    // and disconnecting leave the log as it was.
    run("net:Bind(t) net:Bind(nil) net:connect()");
    ASSERT_TRUE(tickUntil(*net, [&] { return net->connected(); }));
    peer = server.accept();
    ASSERT_TRUE(peer->sendAll("xyz"));
    ASSERT_TRUE(tickUntil(*net, [&] { return net->bufferLength() == 3; }));
    EXPECT_EQ(net->bufferOffset(), 0) << "without OnHandle nothing is consumed";
    run("net:disconnect()");
    EXPECT_EQ(log(), "inherited connected");
}

// Each receive calls the OnHandle that the last Bind found: a function put
// into the table later is not seen until the table is bound again.
TEST_F(LuaNetTest, EachReceiveCallsTheOnHandleTheLastBindFound) {
    // The global bound is read when the handler runs, not when it is made, so a row may set it
    // after its Bind.
    run(R"(
        calls = {}
        function handler(name)
            return function(self, buf, offset, count)
                calls[#calls + 1] = name .. ' ' .. tostring(self == bound) .. ' ' .. count
                return offset + count
            end
        end
    )");
    // In order: binding again picks up the new function, changing the table alone does not,
    // another table takes over, and a table without OnHandle removes the handler, so the bytes
    // stay unconsumed.
    const struct {
        const char* binds;
        const char* calls;
        std::int32_t consumed;
    } rows[] = {
        {"t.OnHandle = handler('first') net:Bind(t) t.OnHandle = handler('second') net:Bind(t) "
         "bound = t",
         "second true 3", 3},
        {"t.OnHandle = handler('first') net:Bind(t) t.OnHandle = handler('second') bound = t",
         "first true 3", 3},
        {"t.OnHandle = handler('first') net:Bind(t) u = { OnHandle = handler('other') } "
         "net:Bind(u) bound = u",
         "other true 3", 3},
        {"t.OnHandle = handler('first') net:Bind(t) net:Bind({})", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.binds);
        // Unbinding comes before disconnecting, so the end of the previous row's connection
        // reaches no handler, and the row starts with no binding left over.
        run("net:Bind(nil) net:disconnect() calls = {}");
        run(row.binds);
        run("net:init('127.0.0.1', port) assert(net:connect())");
        ASSERT_TRUE(tickUntil(*net, [&] { return net->connected(); }));
        peer = server.accept();
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(peer->sendAll("xyz"));
        // The length counts the bytes received, including those already consumed, so the same wait
        // serves the rows with and without a handler.
        ASSERT_TRUE(tickUntil(*net, [&] { return net->bufferLength() == 3; }));
        EXPECT_EQ(text("return table.concat(calls, '; ')"), row.calls);
        EXPECT_EQ(net->bufferOffset(), row.consumed);
    }
}

TEST_F(LuaNetTest, ABindThatFailsKeepsTheOldBinding) {
    run("net:Bind(t) net:init('', 1)");
    // The lookup itself raises the error here, so Bind stops before it has a full set of
    // functions. The failed connect below must still be reported to t.
    EXPECT_NE(errorOf("net:Bind(setmetatable({}, {__index = function() error('no lookups') end}))")
                  .find("no lookups"),
              std::string::npos);
    run("net:connect()");
    EXPECT_EQ(log(), "disconnect resolve host meet error true");
}

// The bound table lives in the client's own Lua object, so a client that the
// scripts drop is collected even when its handlers hold it (as an upvalue or
// in the table), and its socket closes at the next collection.
TEST_F(LuaNetTest, ADroppedClientClosesItsConnectionAtTheNextCollection) {
    // The client holds events, and events holds the client both as a field and through the
    // closure. The locals end with this chunk, which leaves held as the one way in from outside
    // that cycle.
    run(R"(
        local client = LuaNet.New()
        local events = { client = client }
        function events.OnHandle(self, buf, offset, count) client:send('x') return offset end
        client:Bind(events)
        client:init('127.0.0.1', port)
        assert(client:connect())
        held = client
    )");
    // This client was made in Lua and C++ has no pointer to it, so it is ticked and questioned
    // through the global.
    for (int i = 0; i < 3000 && !truth("held.connected"); ++i) {
        run("held:tick()");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(truth("held.connected"));
    peer = server.accept();
    ASSERT_NE(peer, nullptr);
    run("held = nil collectgarbage()");
    EXPECT_TRUE(peer->waitForClose(std::chrono::seconds(2)));
}

// Nothing but the client holds its table: it stays bound across collections
// while the client lives, a table that a new Bind replaces is let go, and the
// binding goes dead with the VM.
TEST_F(LuaNetTest, ABoundTableLivesAsLongAsItsClientAndDiesWithTheVm) {
    run(R"(
        net:Bind({ OnDisconnect = function(self, err) log[#log + 1] = 'still bound: ' .. err end })
        collectgarbage() collectgarbage()
        net:init('', 1)
        net:connect()
    )");
    EXPECT_EQ(log(), "still bound: resolve host meet error");
    // The weak keys do not keep the tables alive, so an entry left in gone means that something
    // else still holds its table. The first table is let go by being replaced, the second by
    // Bind(nil). The locals have to be cleared too, as they would hold both during the
    // collections.
    run(R"(
        gone = setmetatable({}, { __mode = 'k' })
        local first, second = {}, {}
        gone[first], gone[second] = 'replaced', 'unbound'
        net:Bind(first) net:Bind(second) net:Bind(nil)
        first, second = nil, nil
        collectgarbage() collectgarbage()
    )");
    EXPECT_TRUE(truth("next(gone) == nil")) << "a table kept after it was replaced";
    vm.dispose();
    EXPECT_FALSE(net->connect()) << "the events of a disposed VM are skipped";
}

TEST_F(LuaNetTest, AnErrorInOnHandleReachesTheTickAndKeepsTheBytes) {
    double now = 0;
    // The clock is set before connecting, so the connection begins at time 0 and the jump below is
    // what makes the heartbeat due.
    net->setClock([&now] { return now; });
    run("function t.OnHandle(self, buf, offset, count) handled = true error('bad frame') end");
    connect();
    ASSERT_TRUE(peer->sendAll("abcd"));
    now = 240001;  // a heartbeat is due, but this tick ends in the error
    for (int i = 0; i < 3000 && !truth("handled == true"); ++i) {
        run("tickOk, tickError = pcall(function() net:tick() end)");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(truth("tickOk == false"));
    EXPECT_NE(text("return tickError").find("bad frame"), std::string::npos);
    // The four bytes are still there and none counts as consumed, because the handler raised its
    // error before giving a result.
    EXPECT_EQ(net->bufferLength(), 4);
    EXPECT_EQ(net->bufferOffset(), 0);
    EXPECT_EQ(log(), "connected true") << "the heartbeat check was skipped";
}

TEST_F(LuaNetTest, AnErrorInOnHeartBeatLeavesTheHeartbeatDue) {
    double now = 0;
    net->setClock([&now] { return now; });
    run("beats = 0 function t.OnHeartBeat(self) beats = beats + 1 error('no heartbeat') end");
    connect();
    now = 240001;
    // The clock stands still between the two ticks, so the second call shows that a beat is not
    // marked as done when its handler fails.
    EXPECT_NE(errorOf("net:tick()").find("no heartbeat"), std::string::npos);
    EXPECT_NE(errorOf("net:tick()").find("no heartbeat"), std::string::npos);
    EXPECT_EQ(number("return beats"), 2);
}

TEST_F(LuaNetTest, MembersAndTheirArgumentErrors) {
    // The size limit 1073741823 is the largest whose double, 2147483646, fits a signed 32-bit
    // integer. A header byte carries 7 bits of the size, so four hold up to 268435455, one less
    // than the refused value. In the Decode row both bytes have their high bit set, which asks for
    // another byte, and from index 1 the next one is index 2, past the end.
    const struct {
        const char* code;
        const char* error;
    } rows[] = {
        {"net:initbase(1, 2, 3)", "invalid arguments to method: NetTCPClient.initbase"},
        {"net:initbase(0)",
         "NetTCPClient.initbase: maxMsgSize must be from 1 to 1073741823, not 0"},
        {"net:send()", "invalid arguments to method: NetTCPClient.send"},
        {"net:disconnect(5)", "invalid arguments to method: NetTCPClient.disconnect"},
        {"net:tick(1)", "no overload for method takes '2' arguments"},
        {"net.connected = true", "variable 'connected' of LuaNet is read-only"},
        {"NetCrypto.New():change_earr(nil)",
         "bad argument #2 to 'NetCrypto.change_earr' (byte array expected, got nil)"},
        {"NetHead.New(4):Encode(268435456)",
         "NetHead.Encode: body size 268435456 needs more than 4 header bytes"},
        {"NetHead.New():Decode('\\129\\129', 1, 5)",
         "NetHead.Decode: index 2 is outside the buffer (length 2)"},
        {"net:initbase(8, 0)", "NetTCPClient.initbase: sendbufSize must be positive, not 0"},
        {"NetCrypto.New():e_buffer('abcd', 4, 1)",
         "NetCrypto.e_buffer: offset 4 is outside the buffer (length 4)"},
        {"NetCrypto.New():d_buffer('abcd', 2, 3)",
         "NetCrypto.d_buffer: 3 bytes from offset 2 run past the end of the buffer (length 4)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(errorOf(row.code), row.error);
    }
    EXPECT_EQ(number("return NetHead.New(260):Encode(268435455).Length"), 4) << "260 mod 256";
    // This size takes 31 bits, so it needs a fifth group of 7.
    EXPECT_EQ(number("return NetHead.New():Encode(2147483647).Length"), 5);
    EXPECT_EQ(number("return NetCrypto.keylen"), 16);
    EXPECT_TRUE(truth("NetTCPClient.New():maxMsgSize() == 0"));
    EXPECT_TRUE(
        truth("(function() local c = NetTCPClient.New() c:init('h', 7) "
              "return c:gethost() == 'h' and c:getport() == 7 and c:maxMsgSize() == 524288 "
              "and c:send('x') == false end)()"));
}

TEST_F(LuaNetTest, ScriptsFrameAndScrambleWithHeadAndCrypto) {
    // A byte array changes in place; a text is scrambled in a copy.
    run(R"(
        c = NetCrypto.New()
        local text = 'plain'
        c:e_buffer(text, 0, 5)
        textKept = text == 'plain'
        head = NetHead.New()
        local header = head:Encode(300)
        headerBytes = header[0] .. ' ' .. header[1]
        decoded = head:Decode(header, 0, header.Length)
        size = head:Reset()
    )");
    EXPECT_TRUE(truth("textKept"));
    // A byte array is scrambled in place: the header 82 2C with the send key.
    run("local bytes = head:Encode(300) NetCrypto.New():e_buffer(bytes, 0, 2) scrambled = bytes[0] "
        ".. ' ' .. "
        "bytes[1]");
    // 300 is 2 * 128 + 44, so the header is 0x82 (2 with the continuation bit) and 0x2C. The first
    // byte is combined with key byte 0; the low four bits of the scrambled result then choose the
    // key byte for the second. A new NetCrypto starts from the default key, which is why it can be
    // used here.
    const NetCrypto::Key& key = NetCrypto::defaultEncodeKey;
    const int first = 0x82 ^ key[0];
    const int second = 0x2C ^ key[first & 0x0F];
    EXPECT_EQ(text("return scrambled"), std::to_string(first) + " " + std::to_string(second));
    EXPECT_EQ(text("return headerBytes"), "130 44");
    EXPECT_EQ(number("return decoded"), 2);
    EXPECT_EQ(number("return size"), 300);
}

}  // namespace
}  // namespace keel::test
