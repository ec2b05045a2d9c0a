/*
 * Checks the binary bundle container from both sides: BundleWriter against bytes laid out by hand,
 * and parseBundle() against valid, damaged and truncated input. The layout is a magic, a version,
 * the bundle's name and an asset count, then one table entry per asset, then the data. Offsets in
 * the table count from the start of the data, not of the file. Damaged input must give an error
 * text and no table, and AssetBundle::loadFromMemory() has to pass that same text on.
 */
#include "platform/bundle/bundle_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/hash128.h"

namespace keel::platform {
namespace {

// Writes the container by hand, field by field as documented, so the tests
// check the layout and not only the writer against its own reader.
class RawBundle {
public:
    // Written without a length in front, unlike text(), because the magic has a fixed size.
    RawBundle& magic(std::string_view m) { return raw(m); }
    RawBundle& u32(std::uint32_t v) { return integer(v); }
    RawBundle& u64(std::uint64_t v) { return integer(v); }
    // A 32-bit byte count and then the bytes, with no terminator: "ui" becomes 02 00 00 00 75 69.
    RawBundle& text(std::string_view t) {
        u32(static_cast<std::uint32_t>(t.size()));
        return raw(t);
    }
    RawBundle& raw(std::string_view t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    Bytes bytes;

private:
    template <class T>
    RawBundle& integer(T v) {
        // Lowest byte first, whatever the machine's own byte order: the 32-bit value 0x01020304 is
        // stored as 04 03 02 01.
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
        return *this;
    }
};

// "ui" holding "b.txt" (type 1, "hey") and "a.json" (type 4, "{}") as the
// writer lays them out: sorted by name, data back to back.
RawBundle uiBundle() {
    // The header takes 18 bytes and the two entries 30 and 29, so the data starts at byte 77. The
    // "hey" of b.txt has offset 2 because the two bytes of a.json come before it.
    RawBundle b;
    b.magic("KBDL").u32(1).text("ui").u32(2);
    b.text("a.json").u32(4).u64(0).u64(2);
    b.text("b.txt").u32(1).u64(2).u64(3);
    b.raw("{}hey");
    return b;
}

TEST(BundleWriter, WritesTheDocumentedLayout) {
    BundleWriter writer("ui");
    // Added against the sorted order on purpose, so the comparison also proves that the writer
    // sorts.
    writer.add("b.txt", AssetType::Text, std::string_view("hey"));
    writer.add("a.json", AssetType::Template, std::string_view("{}"));
    EXPECT_EQ(writer.build(), uiBundle().bytes);
}

TEST(BundleWriter, IsDeterministicWhateverTheOrderOfAdding) {
    auto build = [](bool reversed) {
        BundleWriter writer("scenes/start");
        std::vector<std::pair<std::string, std::string>> items = {
            {"assets/start.scene", "{\"objects\":[]}"}, {"assets/logo.png", "{}"}, {"x.txt", "x"}};
        // The same items in the opposite order must give the same bytes, so that the content hash
        // depends on the contents and not on how they were collected.
        if (reversed)
            std::reverse(items.begin(), items.end());
        for (const auto& [name, data] : items) {
            writer.add(name, name.ends_with(".scene") ? AssetType::Scene : AssetType::Text,
                       std::string_view(data));
        }
        return writer.build();
    };
    const Bytes first = build(false);
    EXPECT_EQ(first, build(false));
    EXPECT_EQ(first, build(true));
    EXPECT_EQ(contentHash(first), contentHash(build(true)));
}

TEST(BundleWriter, RefusesBadNamesAndTypes) {
    EXPECT_THROW(BundleWriter(""), std::invalid_argument);
    BundleWriter writer("b");
    writer.add("Assets/Main.bytes", AssetType::Text, std::string_view("1"));
    // Names that differ just in case count as duplicates, since lookup ignores case and could not
    // tell them apart.
    EXPECT_THROW(writer.add("assets/main.BYTES", AssetType::Text, std::string_view("2")),
                 std::invalid_argument);
    EXPECT_THROW(writer.add("", AssetType::Text, std::string_view("3")), std::invalid_argument);
    // Any is a wildcard for lookups, not a type that an asset can be stored with.
    EXPECT_THROW(writer.add("any", AssetType::Any, std::string_view("4")), std::invalid_argument);
}

TEST(BundleReader, ReadsTheTableOfAValidBundle) {
    std::string error;
    const auto table = parseBundle(uiBundle().bytes, &error);
    ASSERT_TRUE(table) << error;
    EXPECT_EQ(table->name, "ui");
    ASSERT_EQ(table->entries.size(), 2u);
    EXPECT_EQ(table->entries[1].name, "b.txt");
    EXPECT_EQ(table->entries[1].type, AssetType::Text);
    EXPECT_EQ(table->entries[1].offset, 2u);
    EXPECT_EQ(table->entries[1].size, 3u);
    // The data is the five bytes "{}hey" at the end, so it starts five bytes before the end of the
    // file.
    EXPECT_EQ(table->dataStart, uiBundle().bytes.size() - 5);
}

TEST(BundleReader, RefusesCorruptBundlesWithAReason) {
    constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();
    // Builds a one-asset bundle that is valid apart from the field a case spoils, so the reader
    // gets as far as the check under test.
    auto oneEntry = [](std::string_view name, std::uint32_t type, std::uint64_t offset,
                       std::uint64_t size, std::string_view data) {
        RawBundle b;
        b.magic("KBDL").u32(1).text("x").u32(1).text(name).u32(type).u64(offset).u64(size);
        return b.raw(data).bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        // A part of the expected message, searched for within the whole error.
        const char* reason;
    };
    // Some cases aim at one check behind another. An entry has 24 bytes of fixed fields, so the
    // cut entry carries a long name: its 48 bytes satisfy the check that the count can fit, and
    // the missing size field is found in the entry itself. In the wrapping case, the largest
    // 64-bit offset plus 2 overflows to 1, which would look inside three bytes of data if the
    // reader simply added the two.
    const std::vector<Case> cases = {
        {"empty", {}, "no data"},
        {"bad magic", RawBundle().magic("PK\x03\x04").u32(1).bytes, "bad magic"},
        {"magic only", RawBundle().magic("KBDL").bytes, "truncated bundle header"},
        {"short magic", RawBundle().magic("KB").bytes, "truncated bundle header"},
        {"newer version", RawBundle().magic("KBDL").u32(2).text("x").u32(0).bytes, "version 2"},
        {"name longer than the file", RawBundle().magic("KBDL").u32(1).u32(1000).raw("ab").bytes,
         "the bundle's name"},
        {"no name", RawBundle().magic("KBDL").u32(1).text("").u32(0).bytes, "no name"},
        {"no asset count", RawBundle().magic("KBDL").u32(1).text("x").bytes, "no asset count"},
        {"huge asset count", RawBundle().magic("KBDL").u32(1).text("x").u32(0xFFFFFFFF).bytes,
         "cannot fit"},
        {"entry cut short",
         RawBundle()
             .magic("KBDL")
             .u32(1)
             .text("x")
             .u32(1)
             .text("assets/a-long-name-of-thirty.txt")
             .u32(1)
             .u64(0)
             .bytes,
         "truncated asset table at entry 0"},
        {"entry name longer than the file",
         RawBundle()
             .magic("KBDL")
             .u32(1)
             .text("x")
             .u32(1)
             .u32(0x7FFFFFFF)
             .raw(std::string(40, 'n'))
             .bytes,
         "truncated asset table"},
        {"unknown type", oneEntry("a.txt", 77, 0, 1, "a"), "unknown type 77"},
        {"type any", oneEntry("a.txt", 0, 0, 1, "a"), "unknown type 0"},
        {"empty entry name", oneEntry("", 1, 0, 1, "a"), "has no name"},
        {"offset beyond the end", oneEntry("a.txt", 1, 5, 1, "abc"), "lies outside the data"},
        {"size beyond the end", oneEntry("a.txt", 1, 1, 3, "abc"), "lies outside the data"},
        {"huge size", oneEntry("a.txt", 1, 0, kHuge, "abc"), "lies outside the data"},
        {"offset plus size wraps", oneEntry("a.txt", 1, kHuge, 2, "abc"), "lies outside the data"},
        {"duplicate names",
         RawBundle()
             .magic("KBDL")
             .u32(1)
             .text("x")
             .u32(2)
             .text("A.txt")
             .u32(1)
             .u64(0)
             .u64(1)
             .text("a.TXT")
             .u32(1)
             .u64(0)
             .u64(1)
             .raw("a")
             .bytes,
         "appears twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseBundle(c.bytes, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Loading the same bytes must fail with the parser's own message, unchanged.
        auto loaded = AssetBundle::loadFromMemory(c.bytes);
        EXPECT_FALSE(loaded.bundle);
        EXPECT_EQ(loaded.error, error);
    }
}

TEST(BundleReader, EveryTruncationAndByteFlipFailsCleanly) {
    BundleWriter writer("fuzz");
    writer.add("assets/a.bytes", AssetType::Text, std::string_view("alpha"));
    writer.add("assets/b.tex", AssetType::Texture, TextureAsset::describe(4, 2));
    writer.add("assets/m", AssetType::Manifest, std::string_view("{\"bundles\":[]}"));
    const Bytes valid = writer.build();
    // Stops one byte short of the full length. The data is packed without gaps up to the end, so
    // even the shortest cut takes bytes that an entry claims.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        const Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        std::string error;
        EXPECT_FALSE(parseBundle(cut, &error)) << "length " << length;
        EXPECT_FALSE(error.empty());
    }
    // A flipped byte may still give a valid table; it must never crash, and a
    // bundle that loads must hand out only what lies inside it.
    for (std::size_t i = 0; i < valid.size(); ++i) {
        Bytes flipped = valid;
        // The mask is not zero, so the byte always changes; here four of its bits flip.
        flipped[i] ^= 0xA5;
        auto loaded = AssetBundle::loadFromMemory(flipped);
        if (!loaded.bundle) {
            EXPECT_FALSE(loaded.error.empty());
            continue;
        }
        // The results are ignored, because a flip inside the data may spoil a description and give
        // no asset; what counts is that loading each name is survived.
        for (const auto& name : loaded.bundle->assetNames())
            loaded.bundle->loadAsset(name);
        // Destroys the loaded assets too, so the shared store does not grow with each round, and
        // frees the name, which most flips leave as it was.
        loaded.bundle->unload(true);
    }
}

}  // namespace
}  // namespace keel::platform
