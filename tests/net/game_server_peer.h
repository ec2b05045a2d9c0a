#pragma once

// The game server's half of the wire format, written from the protocol alone
// and independent of the client's classes: the size header and the two
// scrambler directions as a peer sees them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace keel::test {

using WireBytes = std::vector<std::uint8_t>;
using WireKey = std::array<std::uint8_t, 16>;

// The 7-bit groups of the size, most significant first, 0x80 on all but the last.
inline WireBytes wireHeader(std::uint32_t size) {
    WireBytes groups;
    do {
        groups.insert(groups.begin(), static_cast<std::uint8_t>(size & 0x7F));
        size >>= 7;
    } while (size != 0);
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        groups[i] |= 0x80;
    return groups;
}

struct WireHeader {
    std::uint32_t size = 0;
    std::size_t length = 0;
};

// The header at the start of bytes; none while it is incomplete (or longer than 5 bytes).
inline std::optional<WireHeader> readWireHeader(const WireBytes& bytes) {
    WireHeader header;
    for (std::size_t i = 0; i < bytes.size() && i < 5; ++i) {
        header.size = header.size << 7 | (bytes[i] & 0x7Fu);
        if ((bytes[i] & 0x80) == 0) {
            header.length = i + 1;
            return header;
        }
    }
    return std::nullopt;
}

// One scrambler key pair as the server holds it: it reads what the client's
// sending direction produced and produces what its receiving direction reads.
class ServerScrambler {
public:
    ServerScrambler(WireKey clientSendKey, WireKey clientReceiveKey)
        : fromClient_(clientSendKey), toClient_(clientReceiveKey) {}

    // Unscrambles one span the client scrambled: the next key byte follows
    // the received (scrambled) byte; the key then steps up, 255 -> 1.
    void readFromClient(std::uint8_t* data, std::size_t size) {
        std::uint8_t k = fromClient_[0];
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t scrambled = data[i];
            data[i] = scrambled ^ k;
            k = fromClient_[scrambled % 16];
        }
        for (std::uint8_t& v : fromClient_)
            v = v == 255 ? 1 : v + 1;
    }
    // Scrambles one span for the client: the next key byte follows the plain
    // byte; the key then steps down, 1 and 0 -> 255.
    void writeToClient(std::uint8_t* data, std::size_t size) {
        std::uint8_t k = toClient_[0];
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint8_t plain = data[i];
            data[i] = plain ^ k;
            k = toClient_[plain % 16];
        }
        for (std::uint8_t& v : toClient_)
            v = v < 2 ? 255 : v - 1;
    }
    void readFromClient(WireBytes& span) { readFromClient(span.data(), span.size()); }
    void writeToClient(WireBytes& span) { writeToClient(span.data(), span.size()); }

private:
    WireKey fromClient_;
    WireKey toClient_;
};

}  // namespace keel::test
