/*
 * Checks the envelope format of ResMgr::encodeByte and decodeByte byte by byte. An envelope is a
 * 2-byte filler length P, P filler bytes, two key bytes, a 4-byte payload length L, the payload
 * and a trailer. Both numbers are stored low byte first, and the payload is XORed with the two key
 * bytes in turn. handMade builds envelopes without the writer, so the reader is also tested on its
 * own, and the last part feeds it broken input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random/random.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copied once at startup, so the expected bytes hold only while ResMgr::magic keeps the value it
// had then.
const std::uint8_t k0 = ResMgr::magic[0];
const std::uint8_t k1 = ResMgr::magic[1];

Bytes sequence(std::size_t size) {
    Bytes bytes(size);
    // Gives 3, 10, 17 and so on, wrapping past 255: i = 37 gives 262, stored as 6. Neighbours
    // differ, so a payload shifted by one byte shows up.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// An envelope laid out by hand: P filler bytes, the key, L and the scrambled payload.
Bytes handMade(std::uint16_t lead, std::uint8_t key0, std::uint8_t key1, const Bytes& payload,
               std::size_t trailer) {
    Bytes out{static_cast<std::uint8_t>(lead & 0xFF), static_cast<std::uint8_t>(lead >> 8)};
    out.insert(out.end(), lead, 0xEE);
    out.push_back(key0);
    out.push_back(key1);
    const auto length = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // Parity counts from the start of the payload, not of the envelope.
        out.push_back(payload[i] ^ (i % 2 ? key1 : key0));
    }
    out.insert(out.end(), trailer, 0xAB);
    return out;
}

TEST(Envelope, WrittenWithoutLeadingFillerHasExactLayout) {
    const Bytes payload{'a', 'b', 'c'};
    const Bytes envelope = ResMgr::encodeByte(payload, -1);

    ASSERT_EQ(envelope.size(), payload.size() + 18);
    // Eight header bytes and three of payload; the 10 trailing bytes are checked only through the
    // size.
    const Bytes fixedPart(envelope.begin(), envelope.begin() + 11);
    const Bytes expected{0,
                         0,
                         k0,
                         k1,
                         3,
                         0,
                         0,
                         0,
                         static_cast<std::uint8_t>('a' ^ k0),
                         static_cast<std::uint8_t>('b' ^ k1),
                         static_cast<std::uint8_t>('c' ^ k0)};
    EXPECT_EQ(fixedPart, expected);
}

TEST(Envelope, EmptyPayloadIsEighteenBytes) {
    for (int rand : {-1, 0}) {
        const Bytes envelope = ResMgr::encodeByte({}, rand);
        ASSERT_EQ(envelope.size(), 18u);
        EXPECT_EQ(Bytes(envelope.begin(), envelope.begin() + 8), (Bytes{0, 0, k0, k1, 0, 0, 0, 0}));
    }
}

TEST(Envelope, PositiveRandGivesRandomLeadAndRandTrailingBytes) {
    platform::Random::shared().seed(42);
    const Bytes payload = sequence(5);
    const Bytes envelope = ResMgr::encodeByte(payload, 7);
    // The lead is random, so it is read back from the envelope and not assumed. The size must then
    // be lead + 5 + 7 + 8.
    const std::size_t lead = envelope[0] | envelope[1] << 8;
    ASSERT_EQ(envelope.size(), lead + payload.size() + 7 + 8);
    EXPECT_EQ(envelope[lead + 2], k0);
    EXPECT_EQ(envelope[lead + 3], k1);
    EXPECT_EQ(envelope[lead + 4], 5);
}

TEST(Envelope, RoundTripsForEverySizeAndFiller) {
    platform::Random::shared().seed(7);
    for (std::size_t size : {0u, 1u, 2u, 7u, 300u}) {
        for (int rand : {-1, 0, 1, 5, 1000}) {
            SCOPED_TRACE("size " + std::to_string(size) + " rand " + std::to_string(rand));
            const Bytes payload = sequence(size);
            std::string error;
            const auto decoded = ResMgr::decodeByte(ResMgr::encodeByte(payload, rand), &error);
            ASSERT_TRUE(decoded) << error;
            EXPECT_EQ(*decoded, payload);
        }
    }
}

TEST(Envelope, ReaderTakesKeyFromEnvelopeAndCountsParityFromPayload) {
    const Bytes payload = sequence(9);
    // P = 301 is odd, so an envelope-relative parity would swap the key bytes.
    const Bytes envelope = handMade(301, 0x11, 0x22, payload, 10);
    // 2 + 301 puts the key at 303; its 2 bytes and the 4 of L put the payload at 309.
    ASSERT_EQ(envelope[303], 0x11);
    ASSERT_EQ(envelope[309], payload[0] ^ 0x11);
    // An empty optional never equals a value, so this also fails when decoding does.
    EXPECT_EQ(ResMgr::decodeByte(envelope), payload);
}

TEST(Envelope, HeaderOfThreeHundredPlacesKeyAndLength) {
    const Bytes envelope = handMade(300, 0x01, 0x02, {9, 8}, 0);
    // 300 is 0x012C, stored as 0x2C and then 0x01.
    EXPECT_EQ(envelope[0], 0x2C);
    EXPECT_EQ(envelope[1], 0x01);
    EXPECT_EQ(envelope[302], 0x01);
    EXPECT_EQ(envelope[304], 2);
    EXPECT_EQ(ResMgr::decodeByte(envelope), (Bytes{9, 8}));
}

TEST(Envelope, ZeroKeyStoresPlainAndTrailerIsIgnored) {
    const Bytes payload = sequence(6);
    for (std::size_t trailer : {0u, 4000u}) {
        const Bytes envelope = handMade(0, 0, 0, payload, trailer);
        EXPECT_EQ(Bytes(envelope.begin() + 8, envelope.begin() + 14), payload);
        EXPECT_EQ(ResMgr::decodeByte(envelope), payload);
    }
}

struct BadEnvelope {
    const char* name;
    Bytes data;
    const char* reason;  // a fragment of the error text
};

class EnvelopeFailure : public ::testing::TestWithParam<BadEnvelope> {};

TEST_P(EnvelopeFailure, IsReportedWithoutPayload) {
    std::string error;
    EXPECT_FALSE(ResMgr::decodeByte(GetParam().data, &error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(ResMgr::decodeByte(GetParam().data));  // no error text wanted
}

// Writes L at offset 4, which is its place only when P is 0, and needs at least 8 bytes.
Bytes withLength(Bytes envelope, std::uint32_t length) {
    for (int i = 0; i < 4; ++i)
        envelope[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    return envelope;
}

// Bytes(n) is n zeros, so P is 0 in those cases. Bytes(12) has 4 bytes after the header, fewer
// than L = 5. 0xFFFFFFFF is -1 as a signed 32-bit number, while 0x7FFFFFFF is the largest positive
// one and must fail as too long. The names become parts of test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeFailure,
    ::testing::Values(BadEnvelope{"Empty", {}, "shorter than its 2-byte"},
                      BadEnvelope{"OneByte", {0}, "shorter than its 2-byte"},
                      BadEnvelope{"ShortHeader", {0, 0, 1, 2, 0, 0, 0}, "8-byte header"},
                      BadEnvelope{"FillerBeyondEnd", Bytes{0x2C, 0x01, 1, 2, 3}, "300-byte filler"},
                      BadEnvelope{"NegativeLength", withLength(Bytes(20), 0xFFFFFFFF), "negative"},
                      BadEnvelope{"LengthBeyondEnd", withLength(Bytes(12), 5),
                                  "exceeds the 4 bytes"},
                      BadEnvelope{"LengthHuge", withLength(Bytes(8), 0x7FFFFFFF), "2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keel
