/*
 * Turns the bytes of one file into readable text by trying the known formats in turn. describeFile
 * tries a plain bundle first, then an envelope, whose payload is again a bundle or else
 * version-table JSON; a bundle with a manifest entry is shown as a manifest, otherwise as a list
 * of assets. Two outcomes stay distinct on the way: an empty optional means that the bytes are not
 * of that kind, while PackFailure means that the kind was recognised but its content is broken.
 */
#include "pack/inspect.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "pack/pack_result.h"
#include "platform/bundle/bundle_format.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/log/log_value.h"
#include "storage/ab_version.h"
#include "storage/res_mgr.h"

namespace keel::pack {
namespace {

using platform::AssetType;
using platform::Bytes;
using platform::ParsedBundle;

std::string countOf(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Entry offsets count from dataStart, not from the start of the file: with dataStart 64 and offset
// 16 the data begins at byte 80. subspan checks no ranges, so bytes must be the very buffer that
// bundle was parsed from.
std::span<const std::uint8_t> entryData(const ParsedBundle& bundle,
                                        const platform::BundleEntry& entry,
                                        std::span<const std::uint8_t> bytes) {
    return bytes.subspan(bundle.dataStart + entry.offset, entry.size);
}

// The pointer reaches into bundle.entries, so it is valid only while bundle lives. Null means an
// ordinary asset bundle; if there are several manifest entries, the first one counts.
const platform::BundleEntry* manifestEntry(const ParsedBundle& bundle) {
    const auto it =
        std::find_if(bundle.entries.begin(), bundle.entries.end(),
                     [](const auto& entry) { return entry.type == AssetType::Manifest; });
    return it == bundle.entries.end() ? nullptr : &*it;
}

std::string describeAssets(const ParsedBundle& bundle) {
    std::string text = "bundle \"" + platform::printableText(bundle.name) + "\", " +
                       countOf(bundle.entries.size(), "asset", "assets") +
                       " (name, type, size in bytes):\n";
    for (const auto& entry : bundle.entries) {
        text += platform::printableText(entry.name) + "\t" +
                std::string(platform::assetTypeName(entry.type)) + "\t" +
                std::to_string(entry.size) + "\n";
    }
    return text;
}

std::string describeManifest(const ParsedBundle& bundle, const platform::BundleEntry& entry,
                             std::span<const std::uint8_t> bytes, bool inEnvelope) {
    const auto data = entryData(bundle, entry, bytes);
    std::string error;
    const auto manifest =
        platform::BundleManifest::create(entry.name, Bytes(data.begin(), data.end()), &error);
    // The raw bundle name can go into the message, because PackFailure's constructor makes it
    // printable.
    if (!manifest)
        throw PackFailure("corrupt manifest in bundle '" + bundle.name + "': " + error);
    std::string text = "manifest bundle \"" + platform::printableText(bundle.name) + "\"" +
                       (inEnvelope ? " in an envelope, " : ", ") +
                       countOf(manifest->bundleNames().size(), "bundle", "bundles") +
                       " (name, hash, all dependencies):\n";
    for (const std::string& name : manifest->bundleNames()) {
        std::string dependencies;
        for (const std::string& dependency : manifest->allDependencies(name))
            dependencies +=
                (dependencies.empty() ? "" : ", ") + platform::printableText(dependency);
        text += platform::printableText(name) + "\t" + manifest->hash(name).toString() + "\t" +
                dependencies + "\n";
    }
    return text;
}

std::string describeBundle(std::span<const std::uint8_t> bytes, const ParsedBundle& bundle,
                           bool inEnvelope) {
    if (const platform::BundleEntry* entry = manifestEntry(bundle))
        return describeManifest(bundle, *entry, bytes, inEnvelope);
    if (inEnvelope)
        return "in an envelope: " + describeAssets(bundle);
    return describeAssets(bundle);
}

// The first parse only decides the kind: text that is not JSON, or JSON without a "gds" key, gives
// nullopt. From there on, a fault reported by ABVersion::fromJson means a corrupt table and
// throws.
std::optional<std::string> describeVersionTable(const Bytes& payload) {
    const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
    // A failed parse becomes a null value, which the is_object test turns away.
    const platform::Json doc = platform::parseJsonBounded(text).value_or(platform::Json());
    if (!doc.is_object() || !doc.contains("gds"))
        return std::nullopt;
    std::string error;
    const std::optional<ABVersion> table = ABVersion::fromJson(text, &error);
    if (!table)
        throw PackFailure("corrupt version table: " + error);
    std::string out = "version table in an envelope, " +
                      countOf(table->gds.size(), "record", "records") + " (_name, _md5):\n";
    for (const ABVersionRecord& record : table->gds)
        out += platform::printableText(record->_name) + "\t" +
               platform::printableText(record->_md5) + "\n";
    return out;
}

// The file begins like a bundle (as far as it goes).
bool startsLikeBundle(std::span<const std::uint8_t> bytes) {
    // Comparing only the bytes present lets a file cut off inside the magic count as a truncated
    // bundle: a file of 2 bytes is compared on those 2. Empty input is ruled out, since a
    // comparison of zero bytes would match.
    const std::size_t size = std::min(bytes.size(), sizeof platform::kBundleMagic);
    return size > 0 && std::memcmp(bytes.data(), platform::kBundleMagic, size) == 0;
}

std::optional<std::string> describeEnvelope(std::span<const std::uint8_t> bytes) {
    const std::optional<Bytes> payload = ResMgr::decodeByte(bytes);
    if (!payload)
        return std::nullopt;
    if (startsLikeBundle(*payload)) {
        std::string error;
        const auto bundle = platform::parseBundle(*payload, &error);
        if (!bundle)
            throw PackFailure("corrupt bundle in an envelope: " + error);
        return describeBundle(*payload, *bundle, true);
    }
    return describeVersionTable(*payload);
}

}  // namespace

std::string describeFile(std::span<const std::uint8_t> bytes) {
    std::string bundleError;
    if (const auto bundle = platform::parseBundle(bytes, &bundleError))
        return describeBundle(bytes, *bundle, false);
    // The parse has failed by now, so the magic decides: a file that starts like a bundle is
    // reported with the parser's reason and is not tried as an envelope.
    if (startsLikeBundle(bytes))
        throw PackFailure("corrupt bundle: " + bundleError);
    if (auto text = describeEnvelope(bytes))
        return std::move(*text);
    throw PackFailure(bytes.empty() ? "empty file: not a bundle, manifest or version table"
                                    : "not a bundle, manifest or version table");
}

}  // namespace keel::pack
