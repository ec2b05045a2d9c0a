/*
 * Checks the content hash, the hasher that takes its input in parts, and the manifest that records
 * each bundle's hash and dependencies. Sample entries are built into a manifest bundle, loaded
 * back from memory and queried, with dependencies followed through several levels and around a
 * cycle. Malformed manifests are packed as raw JSON under the manifest's asset name, which goes
 * around the checks of the manifest builder and leaves the refusal to the loader.
 */
#include "platform/bundle/bundle_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/asset_store.h"
#include "platform/bundle/hash128.h"
#include "platform/log/log.h"

namespace keel::platform {
namespace {

using Names = std::vector<std::string>;

Hash128 hashOf(const std::string& text) {
    return contentHash(text);
}

// The two digests are the well-known MD5 results for empty input and for "abc". A default hash is
// zero, which differs from the hash of empty input.
TEST(Hash128, TextFormAndParsing) {
    EXPECT_EQ(contentHash(std::string_view("")).toString(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(contentHash(std::string_view("abc")).toString(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Hash128().toString(), std::string(32, '0'));
    EXPECT_TRUE(Hash128().isZero());

    const auto parsed = Hash128::parse("900150983CD24FB0D6963F7D28E17F72");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, contentHash(std::string_view("abc")));
    EXPECT_EQ(parsed->toString(), "900150983cd24fb0d6963f7d28e17f72");
    // In order: empty, 31 digits, 33 digits, a letter that is no hex digit, and a space in place
    // of the first digit. The last two have the right length, so counting characters is not
    // enough.
    for (const char* bad :
         {"", "900150983cd24fb0d6963f7d28e17f7", "900150983cd24fb0d6963f7d28e17f721",
          "900150983cd24fb0d6963f7d28e17f7g", " 00150983cd24fb0d6963f7d28e17f72"}) {
        EXPECT_FALSE(Hash128::parse(bad)) << bad;
    }
}

// Parts of every size around MD5's 64-byte block, so that a part that ends
// inside a block, on its edge or spans several is hashed in the right order.
TEST(ContentHasher, PartsHashAsTheWholeAndFinishStartsOver) {
    std::vector<std::uint8_t> bytes(10'000);
    // The i / 7 term keeps the pattern from repeating. With i * 131 alone the bytes would recur
    // after 256, so blocks four apart would be equal and could be swapped unnoticed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 131 + i / 7) & 0xFF);
    const Hash128 whole = contentHash(bytes);
    // One hasher serves all rounds, so each round also proves that finish() left nothing behind
    // from the one before.
    ContentHasher hasher;
    for (std::size_t part : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                             std::size_t{1000}, bytes.size()}) {
        SCOPED_TRACE(part);
        // The last part may be shorter: parts of 63 leave 46 of the 10,000 bytes for the end.
        for (std::size_t at = 0; at < bytes.size(); at += part)
            hasher.update(std::span(bytes).subspan(at, std::min(part, bytes.size() - at)));
        EXPECT_EQ(hasher.finish(), whole);
    }
    // Nothing was added since the last finish(), so this is the digest of empty input.
    EXPECT_EQ(hasher.finish().toString(), "d41d8cd98f00b204e9800998ecf8427e");
    // An empty part, here with a null pointer, is allowed and leaves the digest of what follows
    // unchanged.
    hasher.update(std::span<const std::uint8_t>());
    const std::string_view abc = "abc";
    hasher.update(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()));
    EXPECT_EQ(hasher.finish(), contentHash(abc));
}

// base <- ui <- game, and a cycle a <-> b.
std::vector<ManifestEntry> sampleEntries() {
    return {
        {"game", hashOf("game"), {"ui"}},  {"base", hashOf("base"), {}},
        {"ui", hashOf("ui"), {"base"}},    {"a", hashOf("a"), {"b"}},
        {"b", hashOf("b"), {"a", "base"}},
    };
}

TEST(BundleManifest, RoundTripsThroughTheManifestBundle) {
    auto loaded = AssetBundle::loadFromMemory(buildManifestBundle("ab", sampleEntries()));
    ASSERT_TRUE(loaded.bundle) << loaded.error;
    auto manifest = loaded.bundle->loadManifest();
    ASSERT_TRUE(manifest);
    loaded.bundle->unload(false);  // the manifest outlives its bundle
    ASSERT_TRUE(manifest);

    EXPECT_EQ(manifest->bundleNames(), (Names{"game", "base", "ui", "a", "b"}));
    EXPECT_EQ(manifest->allDependencies("game"), (Names{"base", "ui"}));  // manifest order
    EXPECT_EQ(manifest->allDependencies("ui"), Names{"base"});
    // From a the walk reaches b, and from b it reaches a again and base. It has to stop at the
    // bundle it started from and leave it out of the answer.
    EXPECT_EQ(manifest->allDependencies("a"), (Names{"base", "b"}));
    EXPECT_EQ(manifest->allDependencies("b"), (Names{"base", "a"}));
    EXPECT_TRUE(manifest->allDependencies("base").empty());
    EXPECT_EQ(manifest->hash("ui").toString(), hashOf("ui").toString());
    EXPECT_TRUE(manifest->contains("a"));

    EXPECT_FALSE(manifest->contains("GAME"));
    // Unknown names give an empty list and a zero hash instead of failing. A known bundle such as
    // base has an empty list too, so only contains() tells the two apart.
    EXPECT_TRUE(manifest->allDependencies("missing").empty());
    EXPECT_TRUE(manifest->hash("missing").isZero());
    // unload(false) left the manifest alive, so the test has to destroy it itself.
    AssetStore::shared().destroy(manifest);
}

TEST(BundleManifest, BuildingIsDeterministicAndChecked) {
    EXPECT_EQ(buildManifestBundle("ab", sampleEntries()),
              buildManifestBundle("ab", sampleEntries()));
    // The builder refuses a dependency on a bundle that is not listed, a name listed twice and an
    // empty name.
    EXPECT_THROW(buildManifestJson({{"a", {}, {"nowhere"}}}), std::invalid_argument);
    EXPECT_THROW(buildManifestJson({{"a", {}, {}}, {"a", {}, {}}}), std::invalid_argument);
    EXPECT_THROW(buildManifestJson({{"", {}, {}}}), std::invalid_argument);
}

TEST(BundleManifest, MalformedManifestsLoadAsNone) {
    // In order: a root that is no object, bundles that are no list, an entry without a name, a bad
    // hash, a dependency that is no string, a repeated name, and lists nested 300 deep.
    const std::vector<std::string> bad = {
        "[]",
        "{\"bundles\":{}}",
        "{\"bundles\":[{\"hash\":\"d41d8cd98f00b204e9800998ecf8427e\"}]}",
        "{\"bundles\":[{\"name\":\"a\",\"hash\":\"xyz\"}]}",
        "{\"bundles\":[{\"name\":\"a\",\"hash\":\"d41d8cd98f00b204e9800998ecf8427e\","
        "\"dependencies\":[1]}]}",
        "{\"bundles\":[{\"name\":\"a\",\"hash\":\"d41d8cd98f00b204e9800998ecf8427e\"},"
        "{\"name\":\"a\",\"hash\":\"d41d8cd98f00b204e9800998ecf8427e\"}]}",
        "{\"bundles\":[],\"x\":" + std::string(300, '[') + std::string(300, ']') + "}",
    };
    for (const auto& json : bad) {
        SCOPED_TRACE(json);
        BundleWriter writer("bad-manifest");
        writer.add(std::string(kManifestAssetName), AssetType::Manifest, std::string_view(json));
        auto loaded = AssetBundle::loadFromMemory(writer.build());
        ASSERT_TRUE(loaded.bundle);
        // Created after the bundle has loaded, and anew for each case, so the one error counted
        // comes from loadManifest().
        CapturingLogSink log;
        EXPECT_FALSE(loaded.bundle->loadManifest());
        EXPECT_EQ(log.errors().size(), 1u);
    }
}

}  // namespace
}  // namespace keel::platform
