#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "game_server_peer.h"
#include "net/net_crypto.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Key = NetCrypto::Key;

using ServerSide = test::ServerScrambler;

Bytes randomBytes(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(random));
    return bytes;
}

class NetCryptoTest : public ::testing::Test {
protected:
    ~NetCryptoTest() override { NetCrypto::ResetInitialKeys(); }
};

TEST_F(NetCryptoTest, TalksWithAnIndependentPeerInBothDirections) {
    std::mt19937 random(11);
    NetCrypto client;
    ServerSide server(NetCrypto::defaultEncodeKey, NetCrypto::defaultDecodeKey);
    // Over 300 calls, so both keys wrap around their ends many times.
    for (int call = 0; call < 600; ++call) {
        const Bytes plain = randomBytes(random, static_cast<std::size_t>(call % 70));
        Bytes wire = plain;
        if (call % 2 == 0) {
            client.e_buffer(wire, 0, static_cast<std::int32_t>(wire.size()));
            server.readFromClient(wire);
        } else {
            server.writeToClient(wire);
            client.d_buffer(wire, 0, static_cast<std::int32_t>(wire.size()));
        }
        ASSERT_EQ(wire, plain) << "call " << call;
    }
}

TEST_F(NetCryptoTest, ScramblesInPlaceWithinTheSpanOnly) {
    NetCrypto crypto;
    Bytes buffer(10, 0x41);
    crypto.e_buffer(buffer, 3, 4);
    const Key& key = NetCrypto::defaultEncodeKey;
    // First byte: 0x41 ^ Ke[0]; the next key byte is picked by that result.
    const std::uint8_t first = 0x41 ^ key[0];
    const std::uint8_t second = 0x41 ^ key[first & 0x0F];
    EXPECT_EQ(buffer[3], first);
    EXPECT_EQ(buffer[4], second);
    for (std::size_t i : {0u, 1u, 2u, 7u, 8u, 9u})
        EXPECT_EQ(buffer[i], 0x41) << i;
}

TEST_F(NetCryptoTest, StepsEachKeyOncePerCallWhateverTheLength) {
    NetCrypto crypto;
    Key send{};
    send[0] = 255;
    send[1] = 0;
    send[2] = 7;
    Key receive{};
    receive[0] = 1;
    receive[1] = 0;
    receive[2] = 2;
    receive[3] = 200;
    crypto.change_earr(send);
    crypto.change_darr(receive);
    Bytes buffer(4, 9);
    crypto.e_buffer(buffer, 0, 0);
    crypto.d_buffer(buffer, 0, -5);
    EXPECT_EQ(buffer, Bytes(4, 9)) << "no byte changes";
    EXPECT_EQ(crypto.encodeKey()[0], 1);
    EXPECT_EQ(crypto.encodeKey()[1], 1);
    EXPECT_EQ(crypto.encodeKey()[2], 8);
    EXPECT_EQ(crypto.decodeKey()[0], 255);
    EXPECT_EQ(crypto.decodeKey()[1], 255);
    EXPECT_EQ(crypto.decodeKey()[2], 1);
    EXPECT_EQ(crypto.decodeKey()[3], 199);
}

TEST_F(NetCryptoTest, DirectionsUseTheirOwnKeysAndChains) {
    NetCrypto crypto;
    const Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes bytes = plain;
    crypto.e_buffer(bytes, 0, 8);
    crypto.d_buffer(bytes, 0, 8);
    EXPECT_NE(bytes, plain);
}

TEST_F(NetCryptoTest, ReplacesKeysOnlyFromSixteenBytesOrMore) {
    NetCrypto crypto;
    crypto.change_earr(Bytes(15, 3));
    EXPECT_EQ(crypto.encodeKey(), NetCrypto::defaultEncodeKey);
    Bytes twenty(20);
    std::iota(twenty.begin(), twenty.end(), 100);
    crypto.change_earr(twenty);
    crypto.change_darr(twenty);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(crypto.encodeKey()[i], 100 + i);
        EXPECT_EQ(crypto.decodeKey()[i], 100 + i);
    }
    crypto.Reset();
    EXPECT_EQ(crypto.encodeKey(), NetCrypto::defaultEncodeKey);
    EXPECT_EQ(crypto.decodeKey(), NetCrypto::defaultDecodeKey);
}

TEST_F(NetCryptoTest, TwoSidesStayInStepOnlyWhileTheyMakeTheSameCalls) {
    std::mt19937 random(3);
    NetCrypto a;
    NetCrypto b;
    for (int i = 0; i < 20; ++i) {
        Bytes x = randomBytes(random, 33);
        Bytes y = x;
        a.e_buffer(x, 0, 33);
        b.e_buffer(y, 0, 33);
        ASSERT_EQ(x, y);
    }
    Bytes skipped(5, 1);
    a.e_buffer(skipped, 0, 5);
    Bytes x(40, 7);
    Bytes y = x;
    a.e_buffer(x, 0, 40);
    b.e_buffer(y, 0, 40);
    EXPECT_NE(x, y);
}

TEST_F(NetCryptoTest, OutOfRangeSpansFailWithoutSteppingTheKey) {
    NetCrypto crypto;
    Bytes buffer(6, 0x10);
    EXPECT_THROW(crypto.e_buffer(buffer, 6, 1), std::out_of_range);
    EXPECT_THROW(crypto.d_buffer(buffer, -1, 1), std::out_of_range);
    EXPECT_EQ(buffer, Bytes(6, 0x10));
    EXPECT_EQ(crypto.encodeKey(), NetCrypto::defaultEncodeKey);
    EXPECT_EQ(crypto.decodeKey(), NetCrypto::defaultDecodeKey);

    // Past the end: the bytes up to the end change, then the error.
    EXPECT_THROW(crypto.e_buffer(buffer, 4, 2147483647), std::out_of_range);
    EXPECT_EQ(buffer[3], 0x10);
    EXPECT_NE(buffer[4], 0x10);
    EXPECT_EQ(crypto.encodeKey(), NetCrypto::defaultEncodeKey);
}

TEST_F(NetCryptoTest, InitialKeysAreSettingsWithTheBuiltInDefaults) {
    std::map<std::string, std::string> env = {
        {"KEEL_NET_SEND_KEY", "000102030405060708090a0b0c0d0e0f"},
        {"KEEL_NET_RECEIVE_KEY", "F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF"}};
    const auto lookup = [&env](const char* name) -> const char* {
        auto found = env.find(name);
        return found == env.end() ? nullptr : found->second.c_str();
    };
    std::string error;
    ASSERT_TRUE(NetCrypto::ApplyKeySettings(lookup, &error)) << error;
    NetCrypto crypto;
    EXPECT_EQ(crypto.encodeKey()[15], 0x0F);
    EXPECT_EQ(crypto.decodeKey()[0], 0xF0);

    NetCrypto::ResetInitialKeys();
    env["KEEL_NET_SEND_KEY"] = "";
    env["KEEL_NET_RECEIVE_KEY"] = "f0f1";
    EXPECT_FALSE(NetCrypto::ApplyKeySettings(lookup, &error));
    EXPECT_EQ(error, "KEEL_NET_RECEIVE_KEY: expected 32 hex digits, got 4 characters");
    env["KEEL_NET_RECEIVE_KEY"] = "g0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
    EXPECT_FALSE(NetCrypto::ApplyKeySettings(lookup, &error));
    EXPECT_EQ(error, "KEEL_NET_RECEIVE_KEY: character 1 is not a hex digit");
    EXPECT_EQ(NetCrypto().encodeKey(), NetCrypto::defaultEncodeKey) << "nothing changed";
    EXPECT_EQ(NetCrypto().decodeKey(), NetCrypto::defaultDecodeKey);
}

}  // namespace
}  // namespace keel
