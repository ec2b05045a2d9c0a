// The frame size header decoder (NetHead::Decode) on any bytes: the result is
// always -1, 0 or a header length within the limit; feeding the same bytes in
// pieces gives the same result and size as feeding them at once; reads outside
// the buffer fail with std::out_of_range, never a crash; and any decoded size
// encodes to a header that decodes back to it.
//
// Input: the header buffer length, a piece length, then the stream.

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "fuzz_support.h"
#include "net/net_head.h"

using keel::NetHead;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t headerLength = data[0];
    const std::size_t piece = std::max<std::size_t>(1, data[1] % 8);
    const auto stream = keel::fuzz::bytesOf(data + 2, size - 2);
    const auto count = static_cast<std::int32_t>(stream.size());

    NetHead whole(headerLength);
    const std::int32_t atOnce = whole.Decode(stream, 0, count);
    KEEL_FUZZ_CHECK(atOnce >= -1 && atOnce <= headerLength + 1);
    KEEL_FUZZ_CHECK(atOnce <= count);

    // The same bytes arriving piece by piece, the header starting at offset 0.
    NetHead split(headerLength);
    std::int32_t inPieces = 0;
    for (std::size_t have = std::min(piece, stream.size());;
         have = std::min(have + piece, stream.size())) {
        inPieces = split.Decode(stream, 0, static_cast<std::int32_t>(have));
        if (inPieces != 0 || have == stream.size())
            break;
    }
    KEEL_FUZZ_CHECK(inPieces == atOnce);
    KEEL_FUZZ_CHECK(split.Reset() == whole.Reset());

    // Offsets and counts reaching outside the buffer.
    NetHead outside(headerLength);
    for (const std::int32_t offset : {-1, count, count - 1, 2147483647}) {
        try {
            outside.Decode(stream, offset, count + 3);
        } catch (const std::out_of_range&) {
        }
        outside.Reset();
    }

    if (atOnce > 0) {
        NetHead again;
        whole.Decode(stream, 0, count);
        const std::int32_t decoded = whole.Reset();
        if (decoded >= 0) {
            const keel::platform::ByteArray header = again.Encode(decoded);
            KEEL_FUZZ_CHECK(
                again.Decode(header.span(), 0, static_cast<std::int32_t>(header.size())) ==
                static_cast<std::int32_t>(header.size()));
            KEEL_FUZZ_CHECK(again.Reset() == decoded);
        }
    }
    return 0;
}
