/*
 * Packs the sample source before each test and holds the output in memory, so most checks compare
 * bytes rather than paths on disk. Bundles are opened as stored, while the two files with
 * scrambled-looking names go through ResMgr's readers first. Tests that pack again compare the new
 * folder with the map taken in SetUp, which keeps the first build's bytes even when the same
 * output folder is replaced. Expected lists rely on the sorted order of that map, and the bundle
 * list is shared by the manifest, version table and publish checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/default_content.h"
#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/bundle/asset_store.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/hash128.h"
#include "platform/json/json.h"
#include "storage/res_mgr.h"

namespace keel::pack {
namespace {

using platform::AssetBundle;
using platform::Bytes;
using Names = std::vector<std::string>;

// Order matters: the manifest's list must equal this one and the version table is compared with it
// index by index. A bundle added to the sample source must also go into the literal name lists of
// the first test and the publish test.
const Names kBundles{"a", "b", "c", "core", "scenes/start"};

class BuildTest : public PackFixture {
protected:
    // A fatal failure here makes gtest skip the test body, so tests may take it that the first
    // build succeeded and files_ is filled.
    void SetUp() override {
        writeSampleSource();
        const PackResult result = buildContent(sourcePath(), outPath(), options());
        ASSERT_TRUE(result.ok()) << result.error();
        files_ = readFolder(outPath());
    }

    // Returns a reference into files_. A missing name is reported as a non-fatal failure, since
    // ASSERT cannot be used in a function that returns a value, and the static empty value keeps
    // the returned reference valid.
    const Bytes& file(const std::string& name) {
        static const Bytes kNone;
        const auto it = files_.find(name);
        EXPECT_NE(it, files_.end()) << name;
        return it == files_.end() ? kNone : it->second;
    }

    // For files stored in ResMgr's encoding; bundles are read with file() instead. A failed decode
    // is reported and gives empty bytes, so callers still assert on what they load from the
    // result.
    Bytes decoded(const std::string& name) {
        std::string error;
        auto payload = ResMgr::decodeByte(file(name), &error);
        EXPECT_TRUE(payload) << error;
        return payload ? *payload : Bytes{};
    }

    // Output path relative to the folder, with forward slashes, mapped to content. Iteration is in
    // byte order.
    std::map<std::string, Bytes> files_;
};

TEST_F(BuildTest, WritesEveryBundleAndThePackagedFiles) {
    Names names;
    for (const auto& [name, bytes] : files_)
        names.push_back(name);
    // Byte order puts upper case before lower case, so the two names with capitals lead,
    // "builtin/GameConfig.json" precedes "builtin/scenes.json", and both fall between "b" and "c".
    EXPECT_EQ(names, (Names{"DqznwqKqjhSjw", "YecnWbxwWwSby", "a", "b", "builtin/GameConfig.json",
                            "builtin/scenes.json", "c", "core", "scenes/start"}));
    for (const std::string& name : kBundles) {
        auto bundle = loadBundle(file(name));
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->name(), name);
    }
    EXPECT_EQ(textOf(file("builtin/GameConfig.json")), R"({"ver":"1.0","port":9000})");
}

TEST_F(BuildTest, ManifestListsEveryBundleWithFullDependenciesAndContentHashes) {
    auto manifestBundle = loadBundle(decoded("YecnWbxwWwSby"));
    ASSERT_TRUE(manifestBundle);
    EXPECT_EQ(manifestBundle->name(), "ab");
    // The manifest is released by hand at the end of the test. The checks in between use EXPECT,
    // so a mismatch still reaches that destroy call.
    auto manifest = manifestBundle->loadManifest();
    ASSERT_TRUE(manifest);

    EXPECT_EQ(manifest->bundleNames(), kBundles);
    // Dependencies are listed transitively: b needs a, and c's list holds both a and b.
    EXPECT_EQ(manifest->allDependencies("c"), (Names{"a", "b"}));
    EXPECT_EQ(manifest->allDependencies("b"), Names{"a"});
    EXPECT_TRUE(manifest->allDependencies("a").empty());
    EXPECT_TRUE(manifest->allDependencies("core").empty());
    for (const std::string& name : kBundles)
        EXPECT_EQ(manifest->hash(name), platform::contentHash(file(name))) << name;
    platform::AssetStore::shared().destroy(manifest);
}

TEST_F(BuildTest, VersionTableRecordsEachBundlesHash) {
    std::string error;
    // ReadVersionTable takes the file as stored; passing it the result of decoded() would hand it
    // a payload that is already decoded.
    const auto table = ResMgr::ReadVersionTable(file("DqznwqKqjhSjw"), &error);
    ASSERT_TRUE(table) << error;
    // Fatal, because the loop below indexes gds by positions of kBundles.
    ASSERT_EQ(table->gds.size(), kBundles.size());
    for (std::size_t i = 0; i < kBundles.size(); ++i) {
        EXPECT_EQ(table->gds[i]->_name, kBundles[i]);
        EXPECT_EQ(table->gds[i]->_md5, platform::contentHash(file(kBundles[i])).toString());
    }
    // The first 16 characters run up to the closing quote of "_name", which pins the key order and
    // the absence of whitespace, neither of which a parsed table would show.
    EXPECT_EQ(textOf(decoded("DqznwqKqjhSjw")).substr(0, 16), R"({"gds":[{"_name")");
}

// Expected bytes of a scrambled script, worked out independently of the pipeline.
std::string scrambled(std::string_view text, const ResMgr::ScriptKey& key) {
    std::string out(text);
    // The key repeats every 8 bytes, so byte 9 of a script uses key[1].
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(out[i]) ^ key[i % 8]);
    return out;
}

TEST_F(BuildTest, ScriptBundleScramblesOnlyTheGameScriptsOfTheFourFolders) {
    auto core = loadBundle(file("core"));
    ASSERT_TRUE(core);
    // Gives the text as stored, still scrambled where that applies. A missing asset is reported by
    // name and yields an empty string, so the remaining cases still run.
    const auto stored = [&core](const std::string& name) {
        auto asset = core->loadAsset<platform::TextAsset>(name);
        EXPECT_TRUE(asset) << name;
        return asset ? std::string(asset->text()) : std::string();
    };
    struct Case {
        const char* asset;
        std::string_view source;
        bool scrambled;
    };
    const Case cases[] = {
        {"assets/lua_ab/main.bytes", "function Main(flag) end", false},
        {"assets/lua_ab/common/x_common.bytes", "return 'plain, the folder is common'", false},
        {"assets/lua_ab/x_logic/battle/unit.bytes", "return 'scrambled unit'", true},
        {"assets/lua_ab/x_network/a.bytes", "return 'scrambled by prefix'", true},
        {"assets/lua_ab/x_tables/ten.bytes", "return 1.5", true},  // key bytes 0-7, then 0, 1
        {"assets/lua_ab/keel.bytes", "Keel = {}", false},
        {"assets/lua_ab/x_logic/prelude_helper.bytes", "return 1", false},  // prelude: plain
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stored(c.asset), c.scrambled ? scrambled(c.source, kKey) : std::string(c.source))
            << c.asset;
    }
    // The loop proves that the listed assets exist; the count proves that there are no others.
    EXPECT_EQ(core->assetNames().size(), std::size(cases));  // readme.txt is no script
}

TEST_F(BuildTest, SourceBundlesTypeTheirAssetsByNameOrDescription) {
    auto c = loadBundle(file("c"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->assetNames(), (Names{"assets/c/fonts/main", "assets/c/hero.template.json",
                                      "assets/c/ui/logo.png", "assets/levels/one.bytes"}));
    auto logo = c->loadAsset<platform::TextureAsset>("assets/c/ui/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width(), 64);
    EXPECT_EQ(logo->height(), 32);
    // This name has no extension to tell its type, unlike logo.png or hero.template.json.
    auto font = c->loadAsset<platform::FontAsset>("assets/c/fonts/main");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontName(), "main");
    EXPECT_EQ(font->size(), 18);
    EXPECT_TRUE(c->loadAsset<platform::TemplateAsset>("assets/c/hero.template.json"));
    auto level = c->loadAsset<platform::TextAsset>("assets/levels/one.bytes");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->text(), "level one");

    auto a = loadBundle(file("a"));
    ASSERT_TRUE(a);
    auto table = a->loadAsset<platform::TextAsset>("assets/a/data/table.txt");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->text(), "table of a");
}

TEST_F(BuildTest, DefaultScenesBootIntoTheStartSceneBundle) {
    const auto scenes = platform::Json::parse(textOf(file("builtin/scenes.json")));
    ASSERT_EQ(scenes["scenes"].size(), 1u);
    // Compared as parsed JSON, so formatting is free here; the start scene below must match its
    // default text exactly.
    EXPECT_EQ(scenes["scenes"][0], platform::Json::parse(kDefaultFirstScene));

    auto start = loadBundle(file("scenes/start"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->sceneNames(), Names{std::string(kStartSceneName)});
    auto scene = start->loadAsset<platform::SceneAsset>(std::string(kStartSceneName));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->json(), kDefaultStartScene);
}

TEST_F(BuildTest, SameSourceGivesTheSameBytesAndAnUnchangedBundleKeepsItsHash) {
    ASSERT_TRUE(buildContent(sourcePath(), outPath("again"), options()).ok());
    // Map equality covers names and bytes, so a timestamp or an output path written into any file
    // would fail here.
    EXPECT_EQ(readFolder(outPath("again")), files_);

    source("bundles/c/level.txt", "level one, changed");
    ASSERT_TRUE(buildContent(sourcePath(), outPath("changed"), options()).ok());
    const auto changed = readFolder(outPath("changed"));
    EXPECT_NE(changed.at("c"), files_.at("c"));
    // The manifest and the version table are left out: both record the hash of c and so change
    // with it.
    for (const char* name : {"a", "b", "core", "scenes/start"})
        EXPECT_EQ(changed.at(name), files_.at(name)) << name;
}

TEST_F(BuildTest, RebuildReplacesTheWholeFolder) {
    // Bundle b depends on a, so its description is emptied together with the removal of a.
    std::filesystem::remove_all(std::filesystem::path(sourcePath()) / "bundles/a");
    source("bundles/b/content.json", "{}");
    ASSERT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
    const auto files = readFolder(outPath());
    EXPECT_FALSE(files.contains("a"));  // nothing stale stays behind
    EXPECT_TRUE(files.contains("b"));
    // No temp folder is left beside the output.
    std::vector<std::string> beside;
    // With a single expected entry, the unspecified order of directory_iterator does not matter.
    for (const auto& entry : std::filesystem::directory_iterator(work_.path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, Names{"out"});
}

TEST_F(BuildTest, PublishLaysOutThePlainManifestAndTheSameBundles) {
    const PackResult result = publishContent(sourcePath(), outPath("server"), options());
    ASSERT_TRUE(result.ok()) << result.error();
    const auto published = readFolder(outPath("server"));
    Names names;
    for (const auto& [name, bytes] : published)
        names.push_back(name);
    EXPECT_EQ(names, (Names{"a", "ab", "b", "c", "core", "scenes/start"}));
    // Publishing stores as plain "ab" the same payload that a build stores encoded.
    EXPECT_EQ(published.at("ab"), decoded("YecnWbxwWwSby"));
    for (const std::string& name : kBundles)
        EXPECT_EQ(published.at(name), file(name)) << name;
}

}  // namespace
}  // namespace keel::pack
