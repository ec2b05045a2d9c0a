#include <limits>
#include <stdexcept>

#include "platform/random/random.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

constexpr std::size_t kHeaderSize = 8;  // P (2), key (2), L (4)
constexpr std::size_t kDefaultTrailer = 10;

std::optional<ResMgr::Bytes> fail(std::string* error, std::string text) {
    if (error)
        *error = "bad envelope: " + std::move(text);
    return std::nullopt;
}

void fillRandom(std::span<std::uint8_t> bytes) {
    platform::Random& random = platform::Random::shared();
    for (std::uint8_t& b : bytes)
        b = random.byte();
}

std::int32_t readInt32(std::span<const std::uint8_t> at) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
        static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    return static_cast<std::int32_t>(value);
}

void writeInt32(std::span<std::uint8_t> at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[static_cast<std::size_t>(i)] = (value >> (8 * i)) & 0xFF;
}

// Payload byte i is XORed with k0 when i is even and k1 when it is odd.
void scramble(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint8_t k0,
              std::uint8_t k1) {
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = in[i] ^ ((i & 1) ? k1 : k0);
}

}  // namespace

ResMgr::Bytes ResMgr::encodeByte(std::span<const std::uint8_t> data, int rand) {
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("envelope payload longer than 2147483647 bytes");
    }
    std::uint8_t p0 = 0;
    std::uint8_t p1 = 0;
    std::size_t trailer = kDefaultTrailer;
    if (rand > 0) {
        p0 = platform::Random::shared().byte();
        p1 = platform::Random::shared().byte();
        trailer = static_cast<std::size_t>(rand);
    }
    const std::size_t lead = static_cast<std::size_t>(p0) | static_cast<std::size_t>(p1) << 8;
    Bytes out(lead + data.size() + trailer + kHeaderSize);
    const std::span<std::uint8_t> all(out);
    out[0] = p0;
    out[1] = p1;
    fillRandom(all.subspan(2, lead));
    out[lead + 2] = magic[0];
    out[lead + 3] = magic[1];
    writeInt32(all.subspan(lead + 4, 4), static_cast<std::uint32_t>(data.size()));
    scramble(data, all.subspan(lead + kHeaderSize, data.size()), magic[0], magic[1]);
    fillRandom(all.last(trailer));
    return out;
}

std::optional<ResMgr::Bytes> ResMgr::decodeByte(std::span<const std::uint8_t> data,
                                                std::string* error) {
    const std::size_t size = data.size();
    if (size < 2) {
        return fail(error, std::to_string(size) + " bytes, shorter than its 2-byte filler length");
    }
    const std::size_t lead = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1])
                                                                     << 8;
    if (size < lead + kHeaderSize) {
        return fail(error, std::to_string(size) + " bytes, shorter than its " +
                               std::to_string(lead) + "-byte filler and 8-byte header");
    }
    const std::uint8_t k0 = data[lead + 2];
    const std::uint8_t k1 = data[lead + 3];
    const std::int32_t length = readInt32(data.subspan(lead + 4, 4));
    if (length < 0)
        return fail(error, "negative payload length " + std::to_string(length));
    const std::size_t available = size - lead - kHeaderSize;
    if (static_cast<std::size_t>(length) > available) {
        return fail(error, "payload length " + std::to_string(length) + " exceeds the " +
                               std::to_string(available) + " bytes after its header");
    }
    Bytes payload(static_cast<std::size_t>(length));
    scramble(data.subspan(lead + kHeaderSize, payload.size()), payload, k0, k1);
    return payload;
}

}  // namespace keel
