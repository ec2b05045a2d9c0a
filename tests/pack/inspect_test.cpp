/*
 * Checks the text that inspectFile() prints for the files a build and a publish write, and its
 * refusal of damaged or foreign ones. SetUp() produces both kinds of output from the sample
 * source; the tests then read bundles, manifests and the version table back through inspected(),
 * or feed spoiled bytes through expectRefused(). Expected hashes and description sizes are
 * computed from the real files and types, so the tests pin the layout of the listing and not
 * particular hash values.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/bundle/hash128.h"
#include "platform/fs/files.h"

namespace keel::pack {
namespace {

class InspectTest : public PackFixture {
protected:
    void SetUp() override {
        writeSampleSource();
        ASSERT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
        // The packaged folder and the server folder come from the same source. The manifest test
        // compares the server's rows with hashes of the packaged files, so the bundles in both
        // must be byte for byte the same.
        ASSERT_TRUE(publishContent(sourcePath(), outPath("server"), options()).ok());
    }

    // Hashes the bundle file as it lies in the packaged folder, which is what a manifest or
    // version table row has to agree with.
    std::string hashOf(const std::string& bundle) const {
        return platform::contentHash(fileBytes(outPath() + "/" + bundle)).toString();
    }

    // The text inspect prints for a file, which must succeed.
    static std::string inspected(const std::string& path) {
        std::ostringstream out;
        const PackResult result = inspectFile(path, out);
        EXPECT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.exitCode(), 0);
        return out.str();
    }

    // Inspecting bytes that must fail: exit code, one error line, nothing printed.
    void expectRefused(std::string_view bytes, std::string_view reason) {
        // The same file is overwritten on each call, so the name gives no hint of the content and
        // the kind must be told from the bytes.
        const std::string path = work_.write("bad", bytes);
        std::ostringstream out;
        const PackResult result = inspectFile(path, out);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.exitCode(), 0);
        EXPECT_NE(result.error().find(reason), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos);
        // A listing must not be started before the whole file has been checked, or a bundle cut
        // near its end would leave half a table behind.
        EXPECT_EQ(out.str(), "");
    }
};

TEST_F(InspectTest, BundleListsItsAssetsWithTypeAndSize) {
    // Asked from the description types, so a change of their format does not break this test. The
    // other two sizes are plain text lengths: {"name": "Hero"} has 16 bytes and "level one" has 9.
    const auto fontSize = platform::FontAsset::describe("main", 18).size();
    const auto textureSize = platform::TextureAsset::describe(64, 32).size();
    EXPECT_EQ(inspected(outPath() + "/c"),
              "bundle \"c\", 4 assets (name, type, size in bytes):\n"
              "assets/c/fonts/main\tfont\t" +
                  std::to_string(fontSize) + "\n" +
                  "assets/c/hero.template.json\ttemplate\t16\n"
                  "assets/c/ui/logo.png\ttexture\t" +
                  std::to_string(textureSize) + "\n" + "assets/levels/one.bytes\ttext\t9\n");
}

TEST_F(InspectTest, ManifestShowsBundlesDependenciesAndHashesPlainOrPackaged) {
    // Bundle c declares only b, but its row shows "a, b", since the column holds indirect
    // dependencies too. Rows without dependencies still end in a tab, which keeps three columns in
    // each.
    const std::string rows = "a\t" + hashOf("a") + "\t\n" + "b\t" + hashOf("b") + "\ta\n" + "c\t" +
                             hashOf("c") + "\ta, b\n" + "core\t" + hashOf("core") + "\t\n" +
                             "scenes/start\t" + hashOf("scenes/start") + "\t\n";
    EXPECT_EQ(inspected(outPath("server") + "/ab"),
              "manifest bundle \"ab\", 5 bundles (name, hash, all dependencies):\n" + rows);
    EXPECT_EQ(inspected(outPath() + "/YecnWbxwWwSby"),
              "manifest bundle \"ab\" in an envelope, 5 bundles (name, hash, all "
              "dependencies):\n" +
                  rows);
}

TEST_F(InspectTest, VersionTableShowsEachNameAndHash) {
    std::string expected = "version table in an envelope, 5 records (_name, _md5):\n";
    for (const char* name : {"a", "b", "c", "core", "scenes/start"})
        expected += std::string(name) + "\t" + hashOf(name) + "\n";
    EXPECT_EQ(inspected(outPath() + "/DqznwqKqjhSjw"), expected);
}

TEST_F(InspectTest, TruncatedCorruptOrUnknownFilesAreOneErrorLine) {
    const platform::Bytes bundle = fileBytes(outPath() + "/c");
    const std::string whole(bundle.begin(), bundle.end());
    // Cuts inside the four opening letters, a little way in, and just before the last byte. Even
    // two bytes are recognised as the start of a bundle, so the answer is "corrupt" and not "not a
    // bundle".
    for (std::size_t keep : {std::size_t{2}, std::size_t{20}, whole.size() - 1})
        expectRefused(std::string_view(whole).substr(0, keep), "corrupt bundle");

    std::string badType = whole;
    // Index 4 is the byte right after the opening letters KBDL. The rest stays intact, so the
    // version is the only thing that can be refused.
    badType[4] = 9;  // format version 9
    expectRefused(badType, "unsupported bundle format version");

    expectRefused("", "not a bundle, manifest or version table");
    expectRefused("just some text that is no envelope", "not a bundle, manifest or version table");
    // An envelope around something else.
    const platform::Bytes other = stableEnvelope(textBytes(R"({"not":"a table"})"));
    // The envelope opens correctly and holds valid JSON, so the refusal must come from a check of
    // the content and not from the unpacking.
    expectRefused(std::string(other.begin(), other.end()), "not a bundle");

    std::ostringstream out;
    EXPECT_EQ(inspectFile(outPath() + "/missing", out).exitCode(), 1);
}

TEST_F(InspectTest, AnErrorNamesTheFile) {
    const std::string path = work_.write("not-a-bundle", "KBDL\x01");
    std::ostringstream out;
    const PackResult result = inspectFile(path, out);
    // rfind with position 0 can match only at the very start, so this demands that the message
    // begins with the full path.
    EXPECT_EQ(result.error().rfind(path + ": corrupt bundle", 0), 0u) << result.error();
}

}  // namespace
}  // namespace keel::pack
