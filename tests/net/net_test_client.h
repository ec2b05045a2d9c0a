#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/net_head.h"
#include "net/net_tcp_client.h"

namespace keel::test {

// A client whose events are recorded as text ("connected", "heartbeat",
// "disconnect: <reason> <notmanual>") and whose handlers a test may script.
class RecordingClient : public NetTCPClient {
public:
    using Handler =
        std::function<std::int32_t(const platform::ByteArray&, std::int32_t, std::int32_t)>;

    std::vector<std::string> events;
    struct Call {
        std::int32_t offset;
        std::int32_t count;
    };
    std::vector<Call> calls;

    Handler onHandle;
    std::function<void()> onConnected;
    std::function<void()> onHeartbeat;
    std::function<void()> onDisconnect;

    std::string lastEvent() const { return events.empty() ? "<none>" : events.back(); }

protected:
    void heartbeat() override {
        events.push_back("heartbeat");
        if (onHeartbeat)
            onHeartbeat();
    }
    std::int32_t handle(const platform::ByteArray& buf, std::int32_t offset,
                        std::int32_t count) override {
        calls.push_back({offset, count});
        return onHandle ? onHandle(buf, offset, count) : offset + count;
    }
    void connect_event() override {
        events.push_back("connected");
        if (onConnected)
            onConnected();
    }
    void disconnect_event(const std::string& err, bool notmanual) override {
        events.push_back("disconnect: " + err + (notmanual ? " true" : " false"));
        if (onDisconnect)
            onDisconnect();
    }
};

inline std::string disconnected(const std::string& reason, bool notmanual = true) {
    return "disconnect: " + reason + (notmanual ? " true" : " false");
}

// Ticks (1 ms apart) until done() answers true, at most maxTicks times.
template <class Client, class Done>
bool tickUntil(Client& client, Done done, int maxTicks = 3000) {
    for (int i = 0; i < maxTicks; ++i) {
        client.tick();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Cuts whole frames (size header + body) out of the span, as a game's
// handler does; returns the index of the first byte it did not consume.
struct FrameCutter {
    NetHead head;
    std::vector<std::vector<std::uint8_t>> frames;
    int mostInOneCall = 0;

    std::int32_t operator()(const platform::ByteArray& buf, std::int32_t offset,
                            std::int32_t count) {
        int inThisCall = 0;
        for (;;) {
            const std::int32_t headerLength = head.Decode(buf.span(), offset, count);
            if (headerLength <= 0)
                break;
            const std::int32_t size = head.Reset();
            if (count - headerLength < size)
                break;  // the decoder starts again at offset next time
            const std::uint8_t* body = buf.data() + offset + headerLength;
            frames.emplace_back(body, body + size);
            offset += headerLength + size;
            count -= headerLength + size;
            ++inThisCall;
        }
        mostInOneCall = std::max(mostInOneCall, inThisCall);
        return offset;
    }
};

// A frame: the size header of the body, then the body.
inline std::vector<std::uint8_t> frameOf(const std::vector<std::uint8_t>& body) {
    NetHead head;
    const platform::ByteArray header = head.Encode(static_cast<std::int32_t>(body.size()));
    std::vector<std::uint8_t> frame(header.data(), header.data() + header.size());
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

}  // namespace keel::test
