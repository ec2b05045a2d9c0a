#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keel::platform {

// A 128-bit value, written as 32 lower-case hex digits. The manifest keeps
// one per bundle (a content fingerprint of the bundle's bytes) and the
// download cache uses it as part of its key. The default value is all zeros.
class Hash128 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    Hash128() = default;
    explicit Hash128(const Digest& bytes) : bytes_(bytes) {}

    // Exactly 32 hex digits, either case; nullopt otherwise.
    static std::optional<Hash128> parse(std::string_view text);

    std::string toString() const;
    const Digest& bytes() const { return bytes_; }
    bool isZero() const;

    friend bool operator==(const Hash128&, const Hash128&) = default;

private:
    Digest bytes_{};
};

// The content hash that keel-pack writes into the manifest: MD5 of the bytes,
// used as a fingerprint of the content (not for security).
Hash128 contentHash(std::span<const std::uint8_t> bytes);
Hash128 contentHash(std::string_view text);

// contentHash of bytes that arrive in parts: update() with each part in
// order, then finish() once. Gives the same value as contentHash of the
// whole. Throws std::runtime_error when the digest cannot be made.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher&) = delete;
    ContentHasher& operator=(const ContentHasher&) = delete;

    void update(std::span<const std::uint8_t> bytes);
    // The hash of every byte given so far; the hasher starts over afterwards.
    Hash128 finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace keel::platform
