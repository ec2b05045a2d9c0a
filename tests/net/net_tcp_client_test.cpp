#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "net_test_client.h"
#include "support/tcp_test_server.h"

namespace keel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::ByteArray;

ByteArray bytesOf(std::size_t size, std::uint8_t value = 0x5A) {
    ByteArray bytes(size);
    std::fill(bytes.data(), bytes.data() + size, value);
    return bytes;
}

Bytes counting(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

// A client connected to an accepting server, with the server's side of the
// connection at hand.
class ConnectedTest : public ::testing::Test {
protected:
    void SetUp() override { connect(); }

    void connect() {
        client.init("127.0.0.1", server.port());
        ASSERT_TRUE(client.connect());
        ASSERT_TRUE(tickUntil(client, [&] { return client.connected(); }));
        peer = server.accept();
        ASSERT_NE(peer, nullptr);
        client.events.clear();
        client.calls.clear();
    }

    // Ticks until the handler has been called `calls` times in all.
    bool tickUntilCalls(std::size_t calls) {
        return tickUntil(client, [&] { return client.calls.size() >= calls; });
    }
    bool tickUntilClosed() {
        return tickUntil(client, [&] { return !client.hasSocket(); });
    }

    TcpTestServer server;
    RecordingClient client;
    std::unique_ptr<TcpPeer> peer;
};

TEST(NetTCPClientConnect, FollowsAPendingConnectUntilItIsEstablished) {
    TcpTestServer server;
    RecordingClient client;
    client.init("127.0.0.1", server.port());
    EXPECT_TRUE(client.connect());
    EXPECT_TRUE(client.hasSocket());
    EXPECT_TRUE(client.connect()) << "a second connect while connecting changes nothing";
    ASSERT_TRUE(tickUntil(client, [&] { return client.connected(); }));
    EXPECT_EQ(client.events, std::vector<std::string>{"connected"});
    EXPECT_TRUE(client.connect());
    EXPECT_EQ(client.events.size(), 1u);
    EXPECT_NE(server.accept(), nullptr);
    EXPECT_EQ(client.gethost(), "127.0.0.1");
    EXPECT_EQ(client.getport(), server.port());
    EXPECT_EQ(client.maxMsgSize(), 524288);
    EXPECT_EQ(client.receiveBufferSize(), 1048576);
}

TEST(NetTCPClientConnect, AFailedLookUpMakesNoSocket) {
    const struct {
        const char* host;
        std::int32_t port;
    } rows[] = {{"", 80}, {"127.0.0.1", -1}, {"127.0.0.1", 65536}, {"::1", 70000}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.host) + ":" + std::to_string(row.port));
        RecordingClient client;
        client.init(row.host, row.port);
        EXPECT_FALSE(client.connect());
        EXPECT_FALSE(client.hasSocket());
        EXPECT_EQ(client.events, std::vector<std::string>{disconnected("resolve host meet error")});
    }
    RecordingClient fresh;  // never given a target
    EXPECT_FALSE(fresh.connect());
    EXPECT_EQ(fresh.lastEvent(), disconnected("resolve host meet error"));
}

TEST(NetTCPClientConnect, ARefusedConnectEndsInConnectFailed) {
    RecordingClient client;
    client.init("127.0.0.1", TcpTestServer::closedPort());
    ASSERT_TRUE(client.connect()) << client.lastEvent();
    ASSERT_TRUE(tickUntil(client, [&] { return !client.hasSocket(); }));
    EXPECT_EQ(client.events, std::vector<std::string>{disconnected("connect failed")});
    EXPECT_FALSE(client.connected());
}

TEST(NetTCPClientConnect, TimesOutOnlyPastTheConnectTimeOut) {
    TcpTestServer server(TcpTestServer::Mode::NeverAccept);
    RecordingClient client;
    double now = 5000;
    client.setClock([&now] { return now; });
    client.init("127.0.0.1", server.port());
    ASSERT_TRUE(client.connect());
    now += 6000;
    client.tick();
    EXPECT_TRUE(client.hasSocket()) << "an elapsed time equal to the time-out has not passed it";
    EXPECT_TRUE(client.events.empty()) << client.lastEvent();
    now += 0.25;
    client.tick();
    EXPECT_EQ(client.events, std::vector<std::string>{disconnected("connect timeout")});
    EXPECT_FALSE(client.hasSocket());

    client.setConnectTimeout(100);
    ASSERT_TRUE(client.connect());
    now += 101;
    client.tick();
    EXPECT_EQ(client.lastEvent(), disconnected("connect timeout"));
}

TEST(NetTCPClientConnect, DisconnectFormsAndTheirFlags) {
    TcpTestServer server(TcpTestServer::Mode::NeverAccept);
    RecordingClient client;
    client.disconnect();
    EXPECT_TRUE(client.events.empty()) << "nothing on a closed client";
    client.init("127.0.0.1", server.port());
    const struct {
        std::function<void()> call;
        std::string event;
    } rows[] = {
        {[&] { client.disconnect(); }, disconnected("user disconnect manual", false)},
        {[&] { client.disconnect("x"); }, disconnected("x", true)},
        {[&] { client.disconnect("y", false); }, disconnected("y", false)},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(client.connect());
        row.call();
        EXPECT_EQ(client.lastEvent(), row.event);
        EXPECT_FALSE(client.hasSocket());
    }
    EXPECT_EQ(client.events.size(), 3u);
}

TEST(NetTCPClientConnect, InitKeepsAnOpenConnectionAndTheNextConnectUsesTheNewTarget) {
    TcpTestServer first;
    TcpTestServer second;
    RecordingClient client;
    client.init("127.0.0.1", first.port());
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(tickUntil(client, [&] { return client.connected(); }));
    auto firstPeer = first.accept();
    ASSERT_NE(firstPeer, nullptr);
    client.init("127.0.0.1", second.port());
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.send(ByteArray::copyOf(std::string_view("old"))));
    EXPECT_EQ(firstPeer->receive(3), Bytes({'o', 'l', 'd'}));

    client.disconnect();
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(tickUntil(client, [&] { return client.connected(); }));
    EXPECT_NE(second.accept(), nullptr);
}

TEST(NetTCPClientConnect, InitbaseChecksItsSizesBeforeChangingAnything) {
    RecordingClient client;
    client.init("127.0.0.1", 9000);
    const struct {
        std::int32_t maxMsgSize;
        std::int32_t sendbufSize;
    } rows[] = {{0, 262144},     {-1, 262144}, {1073741824, 262144},
                {2147483647, 1}, {1024, 0},    {1024, -5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.maxMsgSize) + ", " + std::to_string(row.sendbufSize));
        EXPECT_THROW(client.initbase(row.maxMsgSize, row.sendbufSize), std::invalid_argument);
        EXPECT_EQ(client.maxMsgSize(), 524288);
        EXPECT_EQ(client.gethost(), "127.0.0.1");
    }
    client.initbase(1, 1);
    EXPECT_EQ(client.receiveBufferSize(), 2);
    EXPECT_EQ(client.receiveBuffer().size(), 2u);
    EXPECT_EQ(client.gethost(), "");
    EXPECT_EQ(client.getport(), 0);
}

TEST_F(ConnectedTest, InitbaseReleasesTheSocketWithoutAnEvent) {
    client.initbase();
    EXPECT_FALSE(client.hasSocket());
    EXPECT_FALSE(client.connected());
    EXPECT_TRUE(client.events.empty()) << client.lastEvent();
    EXPECT_TRUE(peer->waitForClose());
}

TEST_F(ConnectedTest, TheServerEndingTheStreamEndsTheConnection) {
    peer->close();
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.events,
              std::vector<std::string>{disconnected("connection is closed by server")});
    EXPECT_EQ(client.bufferLength(), 0);
}

TEST_F(ConnectedTest, AResetPassesTheSystemsErrorText) {
    peer->reset();
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.events, std::vector<std::string>{disconnected("Connection reset by peer")});
}

TEST_F(ConnectedTest, SendsWholeArraysOrTheirFirstBytes) {
    const ByteArray bytes = ByteArray::copyOf(std::string_view("hello"));
    EXPECT_TRUE(client.send(bytes));
    EXPECT_TRUE(client.send(bytes, 2));
    EXPECT_TRUE(client.send(bytes, 0));
    EXPECT_EQ(peer->receive(7), Bytes({'h', 'e', 'l', 'l', 'o', 'h', 'e'}));
    EXPECT_TRUE(client.events.empty());

    for (std::int32_t size : {6, -2}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(client.send(bytes, size));
        EXPECT_EQ(client.lastEvent(), disconnected("send size out of range"));
        connect();
    }
    client.disconnect();
    client.events.clear();
    EXPECT_FALSE(client.send(bytes)) << "not connected";
    EXPECT_TRUE(client.events.empty()) << "and no event";
}

TEST(NetTCPClientSend, APeerThatStopsReadingFillsTheSendBuffer) {
    TcpTestServer server(TcpTestServer::Mode::Accept, 4096);
    RecordingClient client;
    const auto connectSmall = [&] {
        client.initbase(1024, 4096);
        client.init("127.0.0.1", server.port());
        ASSERT_TRUE(client.connect());
        ASSERT_TRUE(tickUntil(client, [&] { return client.connected(); }));
    };

    // One-byte sends cannot be taken in part: the first refused one would block.
    connectSmall();
    auto quiet = server.accept();
    const ByteArray one = bytesOf(1);
    int sends = 0;
    while (sends < 2'000'000 && client.send(one))
        ++sends;
    EXPECT_GT(sends, 0);
    EXPECT_EQ(client.lastEvent(), disconnected("socket send buffer is full"));
    EXPECT_FALSE(client.connected());

    // A frame far larger than both buffers is taken in part.
    connectSmall();
    auto quietToo = server.accept();
    EXPECT_FALSE(client.send(bytesOf(8 * 1024 * 1024)));
    EXPECT_EQ(client.lastEvent(), disconnected("socket send buffer have not enough space"));
}

TEST_F(ConnectedTest, AFrameSplitOverManyReceivesIsCutOnceWhole) {
    FrameCutter cutter;
    client.onHandle = std::ref(cutter);
    const Bytes body = counting(3000);
    const Bytes frame = frameOf(body);
    const std::size_t pieces = 10;
    const std::size_t piece = (frame.size() + pieces - 1) / pieces;
    for (std::size_t start = 0, n = 1; start < frame.size(); start += piece, ++n) {
        const std::size_t end = std::min(frame.size(), start + piece);
        ASSERT_TRUE(peer->sendAll(std::span(frame).subspan(start, end - start)));
        ASSERT_TRUE(tickUntilCalls(n));
    }
    ASSERT_EQ(cutter.frames.size(), 1u);
    EXPECT_EQ(cutter.frames[0], body);
    EXPECT_EQ(client.calls.size(), pieces);
    for (const auto& call : client.calls)
        EXPECT_EQ(call.offset, 0) << "nothing was consumed before the frame was whole";
    EXPECT_EQ(client.bufferOffset(), static_cast<std::int32_t>(frame.size()));
}

TEST_F(ConnectedTest, ManyFramesInOneReceiveAreAllCut) {
    FrameCutter cutter;
    client.onHandle = std::ref(cutter);
    Bytes stream;
    for (std::size_t i = 0; i < 50; ++i) {
        const Bytes frame = frameOf(Bytes(i * 3, static_cast<std::uint8_t>(i)));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(peer->sendAll(stream));
    ASSERT_TRUE(tickUntil(client, [&] { return cutter.frames.size() == 50; }));
    EXPECT_GT(cutter.mostInOneCall, 1);
    for (std::size_t i = 0; i < 50; ++i)
        EXPECT_EQ(cutter.frames[i], Bytes(i * 3, static_cast<std::uint8_t>(i)));
}

TEST_F(ConnectedTest, MovesTheRestToTheFrontOnlyPastTheLargestMessage) {
    const Bytes sent = counting(150);
    for (const std::int32_t maxMsgSize : {100, 200}) {
        SCOPED_TRACE(maxMsgSize);
        client.initbase(maxMsgSize);
        connect();
        client.onHandle = [](const ByteArray&, std::int32_t offset, std::int32_t count) {
            return count < 150 ? offset : offset + 140;
        };
        ASSERT_TRUE(peer->sendAll(sent));
        ASSERT_TRUE(tickUntil(
            client, [&] { return client.bufferLength() != 150 || client.bufferOffset() != 0; }));
        if (maxMsgSize == 100) {
            EXPECT_EQ(client.bufferLength(), 10);
            EXPECT_EQ(client.bufferOffset(), 0);
            EXPECT_EQ(Bytes(client.receiveBuffer().data(), client.receiveBuffer().data() + 10),
                      Bytes(sent.begin() + 140, sent.end()));
        } else {
            EXPECT_EQ(client.bufferLength(), 150);
            EXPECT_EQ(client.bufferOffset(), 140);
        }
    }
}

TEST_F(ConnectedTest, AFullBufferOfUnconsumedBytesEndsTheConnection) {
    const RecordingClient::Handler consumeNothing[] = {
        [](const ByteArray&, std::int32_t offset, std::int32_t) { return offset; },
        [](const ByteArray&, std::int32_t, std::int32_t) { return 0; },
    };
    for (const auto& handler : consumeNothing) {
        client.initbase(64);
        connect();
        client.onHandle = handler;
        ASSERT_TRUE(peer->sendAll(Bytes(300, 1)));
        ASSERT_TRUE(tickUntilClosed());
        EXPECT_EQ(client.lastEvent(), disconnected("recvBuffer is full"));
        EXPECT_EQ(client.calls.back().count, 128);
    }
}

TEST_F(ConnectedTest, ANegativeResultKeepsOffsetAndFillLevel) {
    client.onHandle = [](const ByteArray&, std::int32_t, std::int32_t) { return -1; };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilCalls(1));
    client.onHandle = [](const ByteArray&, std::int32_t offset, std::int32_t count) {
        return offset + count;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(5, 2)));
    ASSERT_TRUE(tickUntilCalls(2));
    EXPECT_EQ(client.calls[1].offset, 0);
    EXPECT_EQ(client.calls[1].count, 15);
    EXPECT_EQ(client.bufferOffset(), 15);
}

TEST_F(ConnectedTest, AHandlerResultOutsideTheReceivedBytesEndsTheConnection) {
    // More than it was given.
    client.onHandle = [](const ByteArray&, std::int32_t offset, std::int32_t count) {
        return offset + count + 1;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.lastEvent(), disconnected("message handler result out of range"));
    EXPECT_EQ(client.bufferLength(), 0);
    EXPECT_EQ(client.bufferOffset(), 0);

    // Back before bytes it had consumed already.
    connect();
    client.onHandle = [](const ByteArray&, std::int32_t offset, std::int32_t) {
        return offset + 5;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilCalls(1));
    client.onHandle = [](const ByteArray&, std::int32_t, std::int32_t) { return 2; };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.lastEvent(), disconnected("message handler result out of range"));
}

TEST_F(ConnectedTest, ADisconnectInsideTheHandlerLeavesAnEmptyBuffer) {
    client.onHandle = [this](const ByteArray&, std::int32_t, std::int32_t) {
        client.disconnect();
        return 7;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.events,
              std::vector<std::string>{disconnected("user disconnect manual", false)});
    EXPECT_EQ(client.bufferLength(), 0);
    EXPECT_EQ(client.bufferOffset(), 0);

    client.onHandle = nullptr;
    connect();
    ASSERT_TRUE(peer->sendAll(Bytes(3, 1)));
    ASSERT_TRUE(tickUntilCalls(1));
    EXPECT_EQ(client.calls[0].offset, 0);
    EXPECT_EQ(client.calls[0].count, 3);
}

TEST_F(ConnectedTest, AReconnectInsideTheHandlerIgnoresItsResult) {
    client.onHandle = [this](const ByteArray&, std::int32_t, std::int32_t) {
        client.disconnect();
        EXPECT_TRUE(client.connect());
        return 7;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilCalls(1));
    EXPECT_TRUE(client.hasSocket());
    EXPECT_EQ(client.bufferLength(), 0);
    EXPECT_EQ(client.bufferOffset(), 0);
}

TEST_F(ConnectedTest, ATickInsideTheHandlerDoesNothing) {
    client.onHandle = [this](const ByteArray&, std::int32_t offset, std::int32_t count) {
        if (client.calls.size() == 1) {
            EXPECT_TRUE(peer->sendAll(Bytes(4, 2)));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            client.tick();
        }
        return offset + count;
    };
    ASSERT_TRUE(peer->sendAll(Bytes(10, 1)));
    ASSERT_TRUE(tickUntilCalls(1));
    EXPECT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.bufferLength(), 10) << "the inner tick received nothing";
    ASSERT_TRUE(tickUntilCalls(2));
    EXPECT_EQ(client.bufferLength(), 14);
}

TEST_F(ConnectedTest, ADisconnectInsideEachEventClosesOnce) {
    // OnConnected.
    client.disconnect();
    client.onConnected = [this] { client.disconnect(); };
    client.events.clear();
    ASSERT_TRUE(client.connect());
    ASSERT_TRUE(tickUntilClosed());
    EXPECT_EQ(client.events, (std::vector<std::string>{
                                 "connected", disconnected("user disconnect manual", false)}));
    EXPECT_NE(server.accept(), nullptr);
    client.onConnected = nullptr;

    // OnDisconnect: the connection is already closed, so nothing more.
    connect();
    client.onDisconnect = [this] { client.disconnect("again"); };
    client.disconnect("first");
    EXPECT_EQ(client.events, std::vector<std::string>{disconnected("first")});
    client.onDisconnect = nullptr;

    // OnHeartBeat.
    double now = 0;
    client.setClock([&now] { return now; });
    connect();
    client.onHeartbeat = [this] { client.disconnect("bye"); };
    now += 240001;
    client.tick();
    EXPECT_EQ(client.events, (std::vector<std::string>{"heartbeat", disconnected("bye")}));
    EXPECT_FALSE(client.hasSocket());
}

TEST_F(ConnectedTest, TheHeartbeatMeasuresSendSilence) {
    double now = 1000;
    client.setClock([&now] { return now; });
    client.disconnect();
    connect();  // established at 1000
    const auto heartbeats = [this] {
        return std::count(client.events.begin(), client.events.end(), "heartbeat");
    };
    now = 241000;
    client.tick();
    EXPECT_EQ(heartbeats(), 0) << "equal to the interval has not passed it";
    now = 241000.5;
    client.tick();
    EXPECT_EQ(heartbeats(), 1);
    now += 240000;
    client.tick();
    EXPECT_EQ(heartbeats(), 1);
    now += 1;
    client.tick();
    EXPECT_EQ(heartbeats(), 2);

    // A send restarts the wait; incoming bytes do not.
    now += 100000;
    ASSERT_TRUE(client.send(bytesOf(1)));
    ASSERT_TRUE(peer->sendAll(Bytes(4, 1)));
    now += 200000;
    ASSERT_TRUE(tickUntilCalls(1));
    now += 40000;
    client.tick();
    EXPECT_EQ(heartbeats(), 2);
    now += 1;
    client.tick();
    EXPECT_EQ(heartbeats(), 3);

    client.setHbTimeout(10);
    now += 11;
    client.tick();
    EXPECT_EQ(heartbeats(), 4);
}

}  // namespace
}  // namespace keel::test
