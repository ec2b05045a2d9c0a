#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keel {

// The rolling XOR the scripts put over the bytes they send to and receive from
// the game server, in place, with one 16-byte key per direction. Each call
// starts at key byte 0; the low four bits of each output byte pick the key
// byte for the next one (the scrambled byte when sending, the plain byte when
// receiving); after every call the key of that direction steps once: each
// send-key byte up (255 becoming 1), each receive-key byte down (1 and 0
// becoming 255). The game server mirrors every call, so both sides must cut
// the stream into the same spans.
class NetCrypto {
public:
    static constexpr std::uint8_t keylen = 16;
    using Key = std::array<std::uint8_t, keylen>;

    // The built-in initial keys: the defaults of the two key settings. The
    // game server starts from the same values.
    static constexpr Key defaultEncodeKey{0x6B, 0x1D, 0xA4, 0x37, 0xF2, 0x58, 0x0C, 0x9E,
                                          0x43, 0xD7, 0x25, 0x8A, 0xB9, 0x61, 0xEE, 0x13};
    static constexpr Key defaultDecodeKey{0x2F, 0xC8, 0x74, 0x0B, 0x96, 0xE1, 0x3A, 0x5D,
                                          0xA7, 0x12, 0xFC, 0x49, 0x80, 0x6E, 0xD3, 0x35};

    // The initial keys that Reset writes. Settings (SetInitialKeys,
    // KEEL_NET_SEND_KEY and KEEL_NET_RECEIVE_KEY); ResetInitialKeys restores the
    // defaults.
    static inline Key initialEncodeKey = defaultEncodeKey;
    static inline Key initialDecodeKey = defaultDecodeKey;

    static constexpr std::string_view encodeKeyVariable = "KEEL_NET_SEND_KEY";
    static constexpr std::string_view decodeKeyVariable = "KEEL_NET_RECEIVE_KEY";

    static void SetInitialKeys(const Key& encodeKey, const Key& decodeKey) {
        initialEncodeKey = encodeKey;
        initialDecodeKey = decodeKey;
    }
    static void ResetInitialKeys() { SetInitialKeys(defaultEncodeKey, defaultDecodeKey); }

    // A key as hex text, byte by byte in order, either case: exactly 32 digits.
    // On failure error holds a one-line reason that does not repeat the text.
    static std::optional<Key> ParseKey(std::string_view hex, std::string* error = nullptr);

    // Returns a variable's value, or null when it is not set (like getenv).
    using EnvironmentLookup = std::function<const char*(const char* name)>;
    static const char* ProcessEnvironment(const char* name);
    // Sets the initial keys named by the two variables; a variable that is
    // unset or empty leaves its key alone. Both are checked before either is
    // set: on a bad value no key changes, and false is returned with a
    // one-line reason naming the variable.
    static bool ApplyKeySettings(const EnvironmentLookup& lookup = ProcessEnvironment,
                                 std::string* error = nullptr);

    // Both keys at their initial values.
    NetCrypto() { Reset(); }

    // Scramble / unscramble len bytes from buffer[offset] in place, then step
    // the key. With len 0 or less no byte changes and the key still steps.
    // Throws std::out_of_range, without stepping the key, when offset lies outside the
    // buffer (len > 0: no byte changes) or the span runs past its end (the
    // bytes up to the end have changed).
    void e_buffer(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t len);
    void d_buffer(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t len);

    void Reset();
    // The first 16 bytes become the key; fewer than 16: nothing changes.
    void change_earr(std::span<const std::uint8_t> bytes);
    void change_darr(std::span<const std::uint8_t> bytes);

    const Key& encodeKey() const { return m_encode_arr; }
    const Key& decodeKey() const { return m_decode_arr; }

private:
    void _change_earr();
    void _change_darr();

    Key m_encode_arr{};
    Key m_decode_arr{};
};

}  // namespace keel
