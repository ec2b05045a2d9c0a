/*
 * Computes MD5 content hashes through OpenSSL and converts hashes to and from 32 hex digits. Data
 * already in memory is hashed in one call; data that arrives in pieces goes through a hasher, fed
 * by update and closed by finish, with the same result. A digest failure throws, so no partial
 * hash is returned.
 */
#include "platform/bundle/hash128.h"
#include "platform/text/hex.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

namespace keel::platform {
namespace {

[[noreturn]] void digestFailed() {
    throw std::runtime_error("content hash: MD5 digest failed");
}

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

struct ContentHasher::State {
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context{EVP_MD_CTX_new()};

    void begin() {
        // EVP_MD_CTX_new gives null when it fails; the hasher's constructor calls begin first, so
        // update and finish can rely on a context.
        if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
            digestFailed();
    }
};

std::optional<Hash128> Hash128::parse(std::string_view text) {
    if (text.size() != 32)
        return std::nullopt;
    Digest bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163, which toString splits
        // back into 10 and 3.
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Hash128(bytes);
}

std::string Hash128::toString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(32, '0');
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        text[2 * i] = kDigits[bytes_[i] >> 4];
        text[2 * i + 1] = kDigits[bytes_[i] & 0x0F];
    }
    return text;
}

bool Hash128::isZero() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

Hash128 contentHash(std::span<const std::uint8_t> bytes) {
    Hash128::Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        digestFailed();
    }
    return Hash128(digest);
}

Hash128 contentHash(std::string_view text) {
    return contentHash(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
    state_->begin();
}

// Defaulted here, where State is complete, as destroying the owned state requires.
ContentHasher::~ContentHasher() = default;

void ContentHasher::update(std::span<const std::uint8_t> bytes) {
    if (EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1)
        digestFailed();
}

Hash128 ContentHasher::finish() {
    Hash128::Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length) != 1 ||
        length != digest.size()) {
        digestFailed();
    }
    // A finished context takes no more data until it is initialised again; this starts a new,
    // empty hash so that the hasher can be reused.
    state_->begin();
    return Hash128(digest);
}

}  // namespace keel::platform
