// The bundle writer that streams source files: the same bytes as the
// platform's in-memory writer, whatever the sizes and buffers.
#include <gtest/gtest.h>

#include <string>

#include "pack/bundle_file.h"
#include "pack/pack_result.h"
#include "pack/script_bundle.h"
#include "platform/bundle/bundle_format.h"
#include "platform/bundle/hash128.h"
#include "support/temp_folder.h"

namespace keel::pack {
namespace {

// Eight different bytes, so a key position that is off by one to seven changes every scrambled
// byte.
constexpr ResMgr::ScriptKey kKey{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// The i * 131 term repeats every 256 bytes; i / 977 breaks that repetition. Two bytes 1 MiB apart
// differ by 1073 or 1074 in that term, which is 49 or 50 modulo 256, so swapped or repeated pieces
// of that size cannot go unnoticed.
std::string pattern(std::size_t size, unsigned seed) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed * 7 + i / 977) & 0xFF);
    return text;
}

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

class BundleFileTest : public ::testing::Test {
protected:
    // Lists the file with its true length; a test that needs a stale listing alters size
    // afterwards.
    SourceFile file(const std::string& name, const std::string& text) {
        const std::string path = folder_.write(name, text);
        return SourceFile{name, path, text.size(), name};
    }

    // SourceFile carries a path, not the content, so the folder has to outlive the writeBundle
    // call.
    test::TempFolder folder_;
};

TEST_F(BundleFileTest, StreamedBytesAreThoseOfThePlatformWriter) {
    // Larger than one read buffer, with odd sizes, so scrambling has to carry
    // its key position across pieces.
    const std::string big = pattern((1 << 20) * 2 + 5, 1);
    const std::string script = pattern((1 << 20) + 3, 2);
    const std::string small = "small text";

    BundleSpec bundle("mixed", {}, {});
    AssetSpec scrambled("assets/lua_ab/x_logic/b.bytes", AssetType::Text, {});
    scrambled.file = file("script.lua", script);
    scrambled.scrambleKey = kKey;
    bundle.assets.push_back(std::move(scrambled));
    bundle.assets.emplace_back("assets/mixed/zeta.bytes", AssetType::Text, bytesOf(small));
    AssetSpec large("assets/mixed/Big.bytes", AssetType::Text, {});
    large.file = file("big.bytes", big);
    bundle.assets.push_back(std::move(large));
    bundle.assets.emplace_back("assets/mixed/empty.txt", AssetType::Text, Bytes{});

    MemorySink sink;
    const platform::Hash128 hash = writeBundle(bundle, sink);

    // The reference writer knows no scrambling, so the script is given to it already XORed.
    Bytes expectedScript = bytesOf(script);
    for (std::size_t i = 0; i < expectedScript.size(); ++i)
        expectedScript[i] ^= kKey[i % kKey.size()];
    platform::BundleWriter reference("mixed");
    // Added in another order than bundle.assets, so equal bytes also show that the order of adding
    // does not reach the output.
    reference.add("assets/mixed/zeta.bytes", AssetType::Text, small);
    reference.add("assets/lua_ab/x_logic/b.bytes", AssetType::Text, expectedScript);
    reference.add("assets/mixed/empty.txt", AssetType::Text, std::string_view());
    reference.add("assets/mixed/Big.bytes", AssetType::Text, big);
    const Bytes expected = reference.build();
    EXPECT_TRUE(sink.bytes() == expected);
    EXPECT_EQ(hash, platform::contentHash(expected));
}

TEST_F(BundleFileTest, AFileThatChangedSinceItWasListedIsAnError) {
    // The file holds 10 bytes: 4 stands for one that grew after listing, 40 for one that shrank.
    for (const std::size_t listed : {std::size_t{4}, std::size_t{40}}) {
        SourceFile changed = file("changed.txt", std::string(10, 'c'));
        changed.size = listed;
        BundleSpec bundle("b", {}, {});
        AssetSpec asset("assets/b/changed.txt", AssetType::Text, {});
        asset.file = changed;
        bundle.assets.push_back(std::move(asset));
        MemorySink sink;
        try {
            writeBundle(bundle, sink);
            // Non-fatal, so the second size is still tried. An exception of another type is not
            // caught and fails the test.
            ADD_FAILURE() << "no error for a listed size of " << listed;
        } catch (const PackFailure& e) {
            // The message quotes the listed size, not the 10 bytes found.
            EXPECT_STREQ(e.what(),
                         ("changed.txt: the file changed while it was packed (listed with " +
                          std::to_string(listed) + " bytes)")
                             .c_str());
        }
    }
}

}  // namespace
}  // namespace keel::pack
