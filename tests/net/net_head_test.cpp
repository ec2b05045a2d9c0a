#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "game_server_peer.h"
#include "net/net_head.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes encoded(std::int32_t size) {
    NetHead head;
    const platform::ByteArray header = head.Encode(size);
    return Bytes(header.data(), header.data() + header.size());
}

// A second encoder, written from the wire format alone.
Bytes referenceHeader(std::uint32_t size) {
    return test::wireHeader(size);
}

TEST(NetHead, EncodesTheWireExamples) {
    const struct {
        std::int32_t size;
        Bytes header;
    } rows[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {300, {0x82, 0x2C}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {268435456, {0x81, 0x80, 0x80, 0x80, 0x00}},
        {2147483647, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(encoded(row.size), row.header);
        NetHead head;
        EXPECT_EQ(head.Decode(row.header, 0, static_cast<std::int32_t>(row.header.size())),
                  static_cast<std::int32_t>(row.header.size()));
        EXPECT_EQ(head.Reset(), row.size);
    }
}

TEST(NetHead, AgreesWithAnIndependentEncoderBothWays) {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int32_t> any(0, 2147483647);
    NetHead head;  // shared by encoding and decoding, as scripts may
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t size = i < 300 ? i * 97 : any(random) >> (i % 31);
        const Bytes reference = referenceHeader(static_cast<std::uint32_t>(size));
        const platform::ByteArray mine = head.Encode(size);
        ASSERT_EQ(Bytes(mine.data(), mine.data() + mine.size()), reference) << size;
        const auto read = test::readWireHeader(Bytes(mine.data(), mine.data() + mine.size()));
        ASSERT_TRUE(read && read->size == static_cast<std::uint32_t>(size)) << size;
        ASSERT_EQ(head.Decode(reference, 0, static_cast<std::int32_t>(reference.size())),
                  static_cast<std::int32_t>(reference.size()));
        ASSERT_EQ(head.Reset(), size);
    }
}

TEST(NetHead, ResumesAHeaderSplitOverArrivals) {
    Bytes buffer(12, 0xEE);
    buffer[10] = 0x82;
    NetHead head;
    EXPECT_EQ(head.Decode(buffer, 10, 1), 0);
    EXPECT_EQ(head.headerBytesRead(), 1);
    buffer[11] = 0x2C;
    EXPECT_EQ(head.Decode(buffer, 10, 2), 2);
    EXPECT_EQ(head.Reset(), 300);

    // The header moved to the front between the two calls.
    const Bytes moved = {0x82, 0x2C};
    EXPECT_EQ(head.Decode(Bytes{0xAA, 0x82}, 1, 1), 0);
    EXPECT_EQ(head.Decode(moved, 0, 2), 2);
    EXPECT_EQ(head.Reset(), 300);
}

TEST(NetHead, RefusesAHeaderLongerThanItsBufferAllows) {
    Bytes nine(8, 0x81);
    nine.push_back(0x7F);
    NetHead head;
    EXPECT_EQ(head.Decode(nine, 0, 9), 9) << "8 continuation bytes and a last byte";
    head.Reset();

    Bytes ten(9, 0x81);
    ten.push_back(0x00);
    EXPECT_EQ(head.Decode(ten, 0, 10), -1);
    EXPECT_EQ(head.Decode(ten, 0, 10), -1) << "stays refused until Reset";
    head.Reset();
    EXPECT_EQ(head.Decode(Bytes{0x05}, 0, 1), 1);

    NetHead empty(0);
    EXPECT_EQ(empty.Decode(Bytes{0x7F}, 0, 1), 1);
    empty.Reset();
    EXPECT_EQ(empty.Decode(Bytes{0x81, 0x01}, 0, 2), -1);
    EXPECT_THROW(empty.Encode(0), std::out_of_range);
}

TEST(NetHead, FailsClearlyOnSizesItCannotEncodeAndReadsOutsideTheBuffer) {
    NetHead head;
    EXPECT_THROW(head.Encode(-1), std::out_of_range) << "a negative size never shifts to 0";
    NetHead four(4);
    EXPECT_EQ(four.Encode(268435455).size(), 4u);
    EXPECT_THROW(four.Encode(268435456), std::out_of_range);

    const Bytes bytes = {0x81, 0x81};
    EXPECT_THROW(head.Decode(bytes, 1, 5), std::out_of_range);
    head.Reset();
    EXPECT_THROW(head.Decode(bytes, -1, 1), std::out_of_range);
    head.Reset();
    EXPECT_THROW(head.Decode(bytes, 2147483647, 1), std::out_of_range);
    EXPECT_EQ(NetHead().Reset(), 0);
}

TEST(NetHead, KeepsTheLowThirtyTwoBitsOfAnOverlongSize) {
    // Nine groups: the bits carried past the top are dropped, no overflow.
    const Bytes header = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    NetHead head;
    EXPECT_EQ(head.Decode(header, 0, 9), 9);
    EXPECT_EQ(head.Reset(), -1);
}

}  // namespace
}  // namespace keel
