#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/random/random.h"
#include "script_host/files/lua_utils.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kSample{0x00, 0x01, 0x5A, 0x7F, 0x80, 0xA5, 0xFF};

// --- XorByte -------------------------------------------------------------------

TEST(XorByteNumberKey, UsesTheLowEightBitsOfTheKey) {
    struct Case {
        std::int32_t key;
        std::uint8_t keyByte;
    };
    for (const Case c : {Case{0x5A, 0x5A}, Case{-1, 0xFF}, Case{256, 0x00}, Case{0x1FF, 0xFF},
                         Case{INT32_MIN, 0x00}, Case{INT32_MAX, 0xFF}, Case{-256, 0x00}}) {
        Bytes bytes = kSample;
        LuaUtils::XorByte(bytes, c.key);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ASSERT_EQ(bytes[i], kSample[i] ^ c.keyByte) << "key " << c.key << ", byte " << i;
    }
}

TEST(XorByteNumberKey, TwiceRestoresTheArray) {
    Bytes bytes = kSample;
    LuaUtils::XorByte(bytes, 0x5A);
    EXPECT_NE(bytes, kSample);
    LuaUtils::XorByte(bytes, 0x5A);
    EXPECT_EQ(bytes, kSample);
}

TEST(XorByteArrayKey, CyclesTheKeyFromItsFirstByteOnEveryCall) {
    const Bytes key{0x10, 0x20, 0x30};
    Bytes bytes = kSample;
    LuaUtils::XorByte(bytes, key);
    const std::uint8_t used[] = {0x10, 0x20, 0x30, 0x10, 0x20, 0x30, 0x10};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], kSample[i] ^ used[i]) << "byte " << i;

    // No key position carries over: a second call on a 1-byte array uses byte 0.
    Bytes one{0x00};
    LuaUtils::XorByte(one, key);
    LuaUtils::XorByte(one, key);
    EXPECT_EQ(one, Bytes{0x00});
}

TEST(XorByteArrayKey, TwiceRestoresTheArray) {
    const Bytes key{0xDE, 0xAD, 0xBE, 0xEF, 0x01};
    Bytes bytes = kSample;
    LuaUtils::XorByte(bytes, key);
    EXPECT_NE(bytes, kSample);
    LuaUtils::XorByte(bytes, key);
    EXPECT_EQ(bytes, kSample);
}

TEST(XorByteArrayKey, KeyLongerThanTheArrayUsesItsFirstBytes) {
    Bytes bytes{0x00, 0x00};
    LuaUtils::XorByte(bytes, Bytes{0x01, 0x02, 0x03, 0x04});
    EXPECT_EQ(bytes, (Bytes{0x01, 0x02}));
}

TEST(XorByteArrayKey, EmptyKeyIsAnErrorThatChangesNothing) {
    Bytes bytes = kSample;
    EXPECT_THROW(LuaUtils::XorByte(bytes, Bytes{}), std::invalid_argument);
    EXPECT_EQ(bytes, kSample);

    // Nothing to change: no error.
    Bytes empty;
    EXPECT_NO_THROW(LuaUtils::XorByte(empty, Bytes{}));
    EXPECT_NO_THROW(LuaUtils::XorByte(empty, Bytes{0x01}));
}

// --- bit operations ------------------------------------------------------------

struct BitCase {
    const char* op;
    std::int32_t (*fn)(std::int32_t, std::int32_t);
    std::int32_t a, b, result;
};

TEST(BitOperations, ThirtyTwoBitTwosComplement) {
    const std::vector<BitCase> cases = {
        {"IntLeft", LuaUtils::IntLeft, 1, 31, INT32_MIN},
        {"IntLeft", LuaUtils::IntLeft, 1, 32, 1},  // count AND 31
        {"IntLeft", LuaUtils::IntLeft, 1, 33, 2},
        {"IntLeft", LuaUtils::IntLeft, 1, -1, INT32_MIN},  // -1 AND 31 = 31
        {"IntLeft", LuaUtils::IntLeft, 3, 31, INT32_MIN},  // bits shifted out are lost
        {"IntLeft", LuaUtils::IntLeft, -1, 4, -16},
        {"IntLeft", LuaUtils::IntLeft, INT32_MIN, 1, 0},
        {"IntLeft", LuaUtils::IntLeft, 0x40000000, 1, INT32_MIN},
        {"IntRight", LuaUtils::IntRight, -8, 1, -4},
        {"IntRight", LuaUtils::IntRight, -1, 5, -1},
        {"IntRight", LuaUtils::IntRight, INT32_MIN, 31, -1},
        {"IntRight", LuaUtils::IntRight, 8, 32, 8},
        {"IntRight", LuaUtils::IntRight, 8, 33, 4},
        {"IntRight", LuaUtils::IntRight, INT32_MAX, 30, 1},
        {"IntAnd", LuaUtils::IntAnd, -1, INT32_MIN, INT32_MIN},
        {"IntAnd", LuaUtils::IntAnd, 0x0FF0, 0x00FF, 0x00F0},
        {"IntOr", LuaUtils::IntOr, -1, 0, -1},
        {"IntOr", LuaUtils::IntOr, INT32_MAX, 0, INT32_MAX},
        {"IntOr", LuaUtils::IntOr, INT32_MIN, 1, INT32_MIN + 1},
        {"IntXor", LuaUtils::IntXor, -1, 0x0F, -16},
        {"IntXor", LuaUtils::IntXor, INT32_MIN, -1, INT32_MAX},
    };
    for (const BitCase& c : cases)
        EXPECT_EQ(c.fn(c.a, c.b), c.result) << c.op << "(" << c.a << ", " << c.b << ")";
}

// --- Rand ----------------------------------------------------------------------

TEST(Rand, StaysInsideTheHalfOpenRange) {
    platform::Random::shared().seed(1234);
    struct Range {
        std::int32_t min, max;
    };
    for (const Range r : {Range{0, 10}, Range{-5, -3}, Range{INT32_MIN, INT32_MAX},
                          Range{INT32_MAX - 1, INT32_MAX}, Range{7, 8}}) {
        std::set<std::int32_t> seen;
        for (int i = 0; i < 500; ++i) {
            const std::int32_t n = LuaUtils::Rand(r.min, r.max);
            ASSERT_GE(n, r.min);
            ASSERT_LT(n, r.max);
            seen.insert(n);
        }
        // Small ranges are covered whole, the upper bound never.
        if (static_cast<std::int64_t>(r.max) - r.min <= 10) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(r.max - r.min)) << r.min;
        }
    }
}

TEST(Rand, EmptyOrReversedRangeGivesMin) {
    platform::Random::shared().seed(99);
    EXPECT_EQ(LuaUtils::Rand(5, 5), 5);
    EXPECT_EQ(LuaUtils::Rand(5, 4), 5);
    EXPECT_EQ(LuaUtils::Rand(INT32_MAX, INT32_MIN), INT32_MAX);
    EXPECT_EQ(LuaUtils::Rand(-3, -10), -3);
}

}  // namespace
}  // namespace keel
