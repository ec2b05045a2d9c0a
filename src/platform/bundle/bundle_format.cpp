/*
 * Converts bundles between bytes and memory: parsing checks the header and asset table of a byte
 * span, and the writer collects assets and serialises them. When reading, one cursor passes
 * through magic, version, name and table in that order, and the data section starts where it
 * stops. Asset ranges are therefore checked last, against whatever bytes remain. The parser copies
 * no asset data, so a caller needs the original bytes to reach the contents.
 */
#include "platform/bundle/bundle_format.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "platform/bundle/asset_names.h"

namespace keel::platform {
namespace {

// Smallest possible asset entry: a one-byte name.
constexpr std::uint64_t kMinEntrySize = 4 + 1 + 4 + 8 + 8;

// Cursor over borrowed bytes, which must outlive it. A read either succeeds and advances by
// exactly what it consumed, or returns false and leaves the position where it was.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    bool read(std::uint32_t& value) { return readInteger(value); }
    bool read(std::uint64_t& value) { return readInteger(value); }
    bool readText(std::uint32_t length, std::string& text) {
        // Comparing with what remains, instead of adding length to the position, keeps a huge
        // length from wrapping the sum.
        if (length > remaining())
            return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + position_), length);
        position_ += length;
        return true;
    }

private:
    template <class T>
    bool readInteger(T& value) {
        if (remaining() < sizeof(T))
            return false;
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // The byte is widened to T before the shift, because a plain int could not be shifted
            // by the 56 bits that a 64-bit field needs. The bytes 01 02 00 00 give 1 + 2 * 256 =
            // 513 whatever the host's byte order.
            value |= static_cast<T>(bytes_[position_ + i]) << (8 * i);
        }
        position_ += sizeof(T);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

class LittleEndianWriter {
public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    // T decides how many bytes the field takes, so callers cast to the exact type first; a bare
    // 64-bit size would fill 8 bytes where the format has 4.
    template <class T>
    void integer(T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void text(const std::string& text) {
        integer(static_cast<std::uint32_t>(text.size()));
        bytes(text.data(), text.size());
    }
    Bytes take() { return std::move(out_); }

private:
    Bytes out_;
};

bool fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

bool readHeader(LittleEndianReader& in, std::span<const std::uint8_t> bytes, ParsedBundle& out,
                std::string* error) {
    // Only the bytes that exist are compared, so an input of just "KB" passes here and is reported
    // as truncated by the reads below, not as bad magic. parseBundle has already turned away empty
    // input.
    const std::size_t magicBytes = std::min(bytes.size(), sizeof kBundleMagic);
    if (std::memcmp(bytes.data(), kBundleMagic, magicBytes) != 0) {
        return fail(error, "not a bundle: bad magic");
    }
    std::uint32_t magic = 0, version = 0, nameLength = 0;
    if (!in.read(magic) || !in.read(version))
        return fail(error, "truncated bundle header");
    if (version != kBundleFormatVersion) {
        return fail(error, "unsupported bundle format version " + std::to_string(version));
    }
    if (!in.read(nameLength) || !in.readText(nameLength, out.name)) {
        return fail(error, "truncated bundle header: the bundle's name");
    }
    if (out.name.empty())
        return fail(error, "corrupt bundle header: the bundle has no name");
    return true;
}

bool readTable(LittleEndianReader& in, ParsedBundle& out, std::string* error) {
    std::uint32_t count = 0;
    if (!in.read(count))
        return fail(error, "truncated bundle header: no asset count");
    // Bounds the reserve below by the size of the input. With 60 bytes left, at most 60 / 25 = 2
    // entries fit, so a count of 3 is refused before memory is set aside.
    if (count > in.remaining() / kMinEntrySize) {
        return fail(error, "corrupt asset table: " + std::to_string(count) +
                               " entries cannot fit in the bundle");
    }
    out.entries.reserve(count);
    std::unordered_set<std::string> seen;
    for (std::uint32_t i = 0; i < count; ++i) {
        BundleEntry entry{};
        std::uint32_t nameLength = 0, type = 0;
        if (!in.read(nameLength) || !in.readText(nameLength, entry.name) || !in.read(type) ||
            !in.read(entry.offset) || !in.read(entry.size)) {
            return fail(error, "truncated asset table at entry " + std::to_string(i));
        }
        if (entry.name.empty()) {
            return fail(error, "corrupt asset table: entry " + std::to_string(i) + " has no name");
        }
        if (!isStoredAssetType(type)) {
            return fail(error, "corrupt asset table: asset '" + entry.name + "' has unknown type " +
                                   std::to_string(type));
        }
        // The lower-cased copy serves only as the key: "UI/Main" and "ui/main" collide, while the
        // entry keeps its own spelling.
        if (!seen.insert(lowerAscii(entry.name)).second) {
            return fail(error, "corrupt asset table: asset '" + entry.name + "' appears twice");
        }
        entry.type = static_cast<AssetType>(type);
        out.entries.push_back(std::move(entry));
    }
    return true;
}

bool checkRanges(const ParsedBundle& bundle, std::uint64_t dataSize, std::string* error) {
    for (const auto& entry : bundle.entries) {
        // The first test keeps the subtraction in the second from going below zero, and offset +
        // size is avoided because it could wrap. With 100 bytes of data, offset 90 passes with
        // size 10 and fails with 11; offset 100 passes only with size 0.
        if (entry.offset > dataSize || entry.size > dataSize - entry.offset) {
            return fail(error, "corrupt asset table: asset '" + entry.name +
                                   "' lies outside the data (offset " +
                                   std::to_string(entry.offset) + ", size " +
                                   std::to_string(entry.size) + ", data size " +
                                   std::to_string(dataSize) + ")");
        }
    }
    return true;
}

}  // namespace

std::optional<ParsedBundle> parseBundle(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        fail(error, "not a bundle: no data");
        return std::nullopt;
    }
    LittleEndianReader in(bytes);
    ParsedBundle out;
    if (!readHeader(in, bytes, out, error) || !readTable(in, out, error))
        return std::nullopt;
    out.dataStart = in.position();
    if (!checkRanges(out, in.remaining(), error))
        return std::nullopt;
    return out;
}

BundleWriter::BundleWriter(std::string bundleName) : bundleName_(std::move(bundleName)) {
    if (bundleName_.empty())
        throw std::invalid_argument("bundle writer: empty bundle name");
}

void BundleWriter::add(std::string name, AssetType type, Bytes data) {
    if (name.empty())
        throw std::invalid_argument("bundle writer: empty asset name");
    // Refuses the types that readTable would reject, so a finished bundle can be read back.
    if (!isStoredAssetType(static_cast<std::uint32_t>(type))) {
        throw std::invalid_argument("bundle writer: asset '" + name + "' has no stored type");
    }
    if (!keys_.insert(lowerAscii(name)).second) {
        throw std::invalid_argument("bundle writer: asset '" + name + "' added twice");
    }
    items_.push_back({std::move(name), type, std::move(data)});
}

void BundleWriter::add(std::string name, AssetType type, std::string_view text) {
    add(std::move(name), type, Bytes(text.begin(), text.end()));
}

Bytes BundleWriter::build() const {
    // Sorting pointers copies no asset data and leaves items_ in the order of adding, so build can
    // be called again, even after more adds. Names are distinct by now, so std::sort meets no ties
    // whose order could vary.
    std::vector<const Item*> order;
    for (const auto& item : items_)
        order.push_back(&item);
    std::sort(order.begin(), order.end(),
              [](const Item* a, const Item* b) { return a->name < b->name; });

    LittleEndianWriter out;
    out.bytes(kBundleMagic, sizeof kBundleMagic);
    out.integer(kBundleFormatVersion);
    out.text(bundleName_);
    out.integer(static_cast<std::uint32_t>(order.size()));
    std::uint64_t offset = 0;
    for (const Item* item : order) {
        out.text(item->name);
        out.integer(static_cast<std::uint32_t>(item->type));
        out.integer(offset);
        out.integer(static_cast<std::uint64_t>(item->data.size()));
        // Sizes 5, 0 and 7 get offsets 0, 5 and 5: an empty asset shares its offset with the next
        // one. The data loop below must walk the same order, or entries would point at other
        // assets' data.
        offset += item->data.size();
    }
    for (const Item* item : order)
        out.bytes(item->data.data(), item->data.size());
    return out.take();
}

}  // namespace keel::platform
