/*
 * Serialises one bundle as a header followed by the data of its assets, hashing everything on the
 * way out. writeBundle fixes the asset order once and uses it for both the header table and the
 * data, because the table's offsets hold only for that order. The header goes out first, so asset
 * sizes must be known before any source file is read. HashingSink sits between the writers and the
 * caller's sink, and its digest over header and data is the bundle's content hash.
 */
#include "pack/bundle_file.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "pack/script_bundle.h"
#include "platform/bundle/bundle_format.h"

namespace keel::pack {
namespace {

constexpr std::size_t kReadBuffer = 1 << 20;

// Passes bytes on and keeps their MD5, the content hash.
class HashingSink final : public ByteSink {
public:
    explicit HashingSink(ByteSink& out) : out_(out), context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!context_ || EVP_DigestInit_ex(context_.get(), EVP_md5(), nullptr) != 1)
            throw std::runtime_error("content hash: MD5 digest failed");
    }

    void write(std::span<const std::uint8_t> bytes) override {
        if (EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1)
            throw std::runtime_error("content hash: MD5 digest failed");
        out_.write(bytes);
    }

    // Closes the digest, so call it once, after the last write.
    platform::Hash128 finish() {
        platform::Hash128::Digest digest{};
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(context_.get(), digest.data(), &length) != 1 ||
            length != digest.size()) {
            throw std::runtime_error("content hash: MD5 digest failed");
        }
        return platform::Hash128(digest);
    }

private:
    ByteSink& out_;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_;
};

// Writes the least significant byte first whatever the host's byte order, and as many bytes as T
// has: a 32-bit 0x01020304 becomes 04 03 02 01. The type passed in is thus part of the format,
// which is why callers cast sizes and enums explicitly.
template <class T>
void putInteger(Bytes& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putText(Bytes& out, std::string_view text) {
    putInteger(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

Bytes headerOf(const BundleSpec& bundle, const std::vector<const AssetSpec*>& order) {
    Bytes header(platform::kBundleMagic, platform::kBundleMagic + sizeof platform::kBundleMagic);
    putInteger(header, platform::kBundleFormatVersion);
    putText(header, bundle.name);
    putInteger(header, static_cast<std::uint32_t>(order.size()));
    // Offsets count from the start of the data, not of the bundle: assets of 10, 5 and 7 bytes get
    // offsets 0, 10 and 15.
    std::uint64_t offset = 0;
    for (const AssetSpec* asset : order) {
        putText(header, asset->name);
        putInteger(header, static_cast<std::uint32_t>(asset->type));
        putInteger(header, offset);
        putInteger(header, asset->size());
        offset += asset->size();
    }
    return header;
}

void writeAsset(const AssetSpec& asset, Bytes& buffer, ByteSink& out) {
    if (!asset.file) {
        if (!asset.scrambleKey) {
            out.write(asset.data);
            return;
        }
        // Scrambling works in place and the spec is const, so a copy is scrambled.
        Bytes data = asset.data;
        scrambleScript(data, *asset.scrambleKey);
        out.write(data);
        return;
    }
    // Allocated at the first file asset and reused for the later ones of the bundle.
    if (buffer.empty())
        buffer.resize(kReadBuffer);
    // Tells scrambleScript how far into the asset a chunk starts, so that the key carries on
    // across chunks instead of starting again. It must advance only after the chunk is scrambled.
    std::uint64_t position = 0;
    streamSourceFile(*asset.file, buffer, [&](std::span<std::uint8_t> chunk) {
        if (asset.scrambleKey)
            scrambleScript(chunk, *asset.scrambleKey, position);
        position += chunk.size();
        out.write(chunk);
    });
}

}  // namespace

platform::Hash128 writeBundle(const BundleSpec& bundle, ByteSink& out) {
    // Pointers are sorted instead of the assets, which leaves the caller's spec as it is. Equal
    // names would have no fixed order under std::sort, so the result is repeatable only because
    // names are unique.
    std::vector<const AssetSpec*> order;
    order.reserve(bundle.assets.size());
    for (const AssetSpec& asset : bundle.assets)
        order.push_back(&asset);
    std::sort(order.begin(), order.end(),
              [](const AssetSpec* a, const AssetSpec* b) { return a->name < b->name; });

    HashingSink hashed(out);
    hashed.write(headerOf(bundle, order));
    Bytes buffer;
    for (const AssetSpec* asset : order)
        writeAsset(*asset, buffer, hashed);
    return hashed.finish();
}

}  // namespace keel::pack
