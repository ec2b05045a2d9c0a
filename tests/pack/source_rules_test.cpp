/*
 * Checks the rules a content source must keep and how the output folder is treated. A table of
 * faulty sources is run through build and publish, each row over a finished earlier build that
 * must survive unchanged. The remaining tests cover which folders may be replaced, where source
 * and output may lie, and what scenes, videos and a bare source turn into. They work on real temp
 * folders and read the result back from disk.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "pack/default_content.h"
#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/json/json.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

// One faulty change to the sample source. The label also becomes the test's name, so labels must
// stay distinct after their punctuation is replaced by underscores.
struct BadSource {
    const char* label;
    std::vector<std::pair<const char*, const char*>> files;  // written over the sample
    const char* reason;                                      // part of the error line
};

// Rows lean on the sample. Bundle 'scenes' fails because its file would need the path that must be
// a folder for the default bundle 'scenes/start'. Data/table.txt is named assets/a/data/TABLE.txt,
// which differs only in case from the name of the sample's data/table.txt. The rows about names
// that differ in case need a file system that keeps such files apart. Each row should break a
// single rule, or another message could come first.
const BadSource kBadSources[] = {
    {"content.json is no JSON",
     {{"bundles/b/content.json", "{\"dependencies\": "}},
     "bundles/b/content.json: not valid JSON"},
    {"content.json is no object", {{"bundles/b/content.json", "[1]"}}, "not a JSON object"},
    {"content.json has an unknown member",
     {{"bundles/b/content.json", R"({"dependency":["a"]})"}},
     "unknown member \"dependency\""},
    {"dependencies are no list of names",
     {{"bundles/b/content.json", R"({"dependencies":"a"})"}},
     "\"dependencies\" must be a list of bundle names"},
    {"unknown dependency",
     {{"bundles/b/content.json", R"({"dependencies":["a","zzz"]})"}},
     "bundle 'b' depends on unknown bundle 'zzz'"},
    {"bundle name with ..",
     {{"bundles/a..b/content.json", "{}"}},
     "bundle 'a..b' is not a safe name"},
    {"bundle name with a backslash", {{"bundles/x\\y/content.json", "{}"}}, "is not a safe name"},
    {"bundle takes the script bundle's name",
     {{"bundles/core/content.json", "{}"}},
     "taken by the script bundle"},
    {"bundle takes the manifest's name",
     {{"bundles/AB/content.json", "{}"}},
     "bundle 'ab' has a name that the packaged folder keeps"},
    {"bundle below builtin",
     {{"bundles/builtin/x/content.json", "{}"}},
     "bundle 'builtin/x' has a name that the packaged folder keeps"},
    {"bundle folder inside another",
     {{"bundles/a/inner/content.json", "{}"}},
     "bundle folder bundles/a/inner lies inside bundle folder bundles/a"},
    {"content.json right in bundles/",
     {{"bundles/content.json", "{}"}},
     "a bundle needs a folder of its own"},
    {"file in no bundle",
     {{"bundles/loose.txt", "?"}},
     "bundles/loose.txt lies in no bundle folder"},
    {"two folders of one lower-cased name",
     {{"bundles/A/content.json", "{}"}},
     "two bundle folders give the bundle name 'a'"},
    {"bundle whose file would be another's folder",
     {{"bundles/scenes/content.json", "{}"}},
     "bundle 'scenes/start' cannot lie below bundle 'scenes'"},
    {"file of no known type",
     {{"bundles/a/picture.png", "png"}},
     "bundles/a/picture.png: no asset type for this file"},
    {"unknown type name",
     {{"bundles/a/content.json", R"({"assets":{"data/table.txt":{"type":"picture"}}})"}},
     "unknown asset type \"picture\""},
    {"description on a file asset",
     {{"bundles/a/content.json", R"({"assets":{"data/table.txt":{"width":3}}})"}},
     "field \"width\" does not apply to a text asset"},
    {"bad description value",
     {{"bundles/a/content.json", R"({"assets":{"t":{"type":"texture","width":-1}}})"}},
     "field \"width\" must be a whole number from 0"},
    {"entry without its file",
     {{"bundles/a/content.json", R"({"assets":{"gone.txt":{}}})"}},
     "asset 'gone.txt' has no file"},
    {"unsafe asset name",
     {{"bundles/a/content.json", R"({"assets":{"data/table.txt":{"name":"x/../y"}}})"}},
     "asset name 'x/../y' is not a safe name"},
    {"two assets of one name ignoring case",
     {{"bundles/a/Data/table.txt", "again"},
      {"bundles/a/content.json",
       R"({"assets":{"Data/table.txt":{"name":"assets/a/data/TABLE.txt"}}})"}},
     "added twice"},
    {"scene asset that is no scene",
     {{"bundles/a/s.scene.json", "{}"}},
     "bundles/a/s.scene.json: not a scene document"},
    {"build scene that is no scene",
     {{"scenes/0.json", "[]"}},
     "scenes/0.json: not a scene document"},
    {"game script clashes with a prelude script",
     {{"lua/keel.lua", "--"}},
     "script 'keel' of the source's lua folder clashes with a script of the same name in the "
     "binding layer's prelude"},
    {"two game scripts of one name ignoring case",
     {{"lua/MAIN.lua", "--"}},
     "clashes with a script"},
    {"script name with ..", {{"lua/a..b.lua", "--"}}, "script 'a..b' is not a safe name"},
    {"video description that is no JSON",
     {{"videos/intro.json", "{\"length\": "}},
     "videos/intro.json: not a video clip description: not valid JSON"},
    {"video description without a length",
     {{"videos/intro.json", R"({"error": ""})"}},
     "videos/intro.json: not a video clip description: \"length\" must be a number of seconds "
     "above 0"},
    {"video description with an unknown member",
     {{"videos/intro.json", R"({"length": 1, "loop": true})"}},
     "videos/intro.json: not a video clip description: unknown member \"loop\""},
    {"video error that is no text",
     {{"videos/intro.json", R"({"error": ["x"]})"}},
     "\"error\" must be a text"},
    {"video file that is no description",
     {{"videos/intro.mp4", "mp4"}},
     "videos/intro.mp4: a video clip is described by a .json file"},
    {"video name with ..",
     {{"videos/a..b.json", R"({"length": 1})"}},
     "videos/a..b.json: video name 'a..b' is not a safe name"},
    {"video name with a backslash",
     {{"videos/a\\b.json", R"({"length": 1})"}},
     "is not a safe name"},
    {"two videos of one name ignoring case",
     {{"videos/Intro.json", R"({"length": 1})"}, {"videos/intro.json", R"({"length": 1})"}},
     "videos/intro.json: video name 'intro' is taken by videos/Intro.json"},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of BadSource. Without
// it a failure would print the raw bytes of the struct.
void PrintTo(const BadSource& source, std::ostream* out) {
    *out << source.label;
}

class BadSourceTest : public PackFixture, public ::testing::WithParamInterface<BadSource> {};

// A bad source is reported in one line with a non-zero exit code, and the
// earlier build in the output folder stays as it was.
TEST_P(BadSourceTest, IsRefusedAndLeavesTheOutputAlone) {
    writeSampleSource();
    // The good build must come before the faulty files are written; it is the earlier output that
    // the refused runs may not touch.
    ASSERT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
    const auto before = readFolder(outPath());
    // Files are added to the sample or replace files of the same path, and the rest of the sample
    // stays valid.
    for (const auto& [path, text] : GetParam().files)
        source(path, text);

    // Both commands have to refuse the source for the same reason. The build aims at the existing
    // output, the publish at a folder that does not exist yet.
    for (const bool publish : {false, true}) {
        const PackResult result = publish
                                      ? publishContent(sourcePath(), outPath("server"), options())
                                      : buildContent(sourcePath(), outPath(), options());
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.exitCode(), 0);
        EXPECT_NE(result.error().find(GetParam().reason), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
    }
    EXPECT_EQ(readFolder(outPath()), before);
    // Lists the neighbours of the output, since files written for a run that then failed could be
    // left there. One expected name means the iterator's unspecified order does not matter.
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(work_.path()))
        beside.push_back(entry.path().filename().string());
    EXPECT_EQ(beside, std::vector<std::string>{"out"});  // no server folder, no temp folder
}

INSTANTIATE_TEST_SUITE_P(Table, BadSourceTest, ::testing::ValuesIn(kBadSources),
                         [](const ::testing::TestParamInfo<BadSource>& info) {
                             // GoogleTest accepts only letters, digits and underscores here:
                             // "bundle name with .." becomes "bundle_name_with___".
                             std::string name = info.param.label;
                             for (char& c : name) {
                                 // The cast is required, as isalnum is undefined for the negative
                                 // values a plain char can have.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// The sample is written but not built, so each test decides what the output folder holds
// beforehand.
class OutputFolderTest : public PackFixture {
protected:
    void SetUp() override { writeSampleSource(); }

    PackResult build(const std::string& out) { return buildContent(sourcePath(), out, options()); }
};

// A build swaps out the whole output folder, so it must first recognise the folder as its own.
// Otherwise a mistyped path would cost the user their files.
TEST_F(OutputFolderTest, AFolderThatNoBuildWroteIsNeverReplaced) {
    work_.write("out/notes.txt", "keep me");
    const PackResult result = build(outPath());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error().find("holds no DqznwqKqjhSjw: refusing to replace it"),
              std::string::npos)
        << result.error();
    // Still only notes.txt: nothing was deleted and nothing was added next to it.
    EXPECT_EQ(readFolder(outPath()).size(), 1u);

    // An output path that names a file is refused as well, with a reason of its own.
    work_.write("plain-file", "x");
    EXPECT_NE(build(outPath("plain-file")).error().find("is not a folder"), std::string::npos);

    // A build folder is no update-server folder.
    ASSERT_TRUE(build(outPath("built")).ok());
    // Publishing tells its own folders from packaged ones, so a finished build cannot be
    // overwritten by giving the wrong output path.
    EXPECT_FALSE(publishContent(sourcePath(), outPath("built"), options()).ok());
}

TEST_F(OutputFolderTest, TheSourceCannotLieInsideTheOutput) {
    // The output is the parent of the source folder here, written with "..", so comparing the two
    // paths as plain text would not be enough. Replacing that folder would delete the source along
    // with it.
    const PackResult result = buildContent(sourcePath(), sourcePath() + "/..", options());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error().find("holds the source folder"), std::string::npos) << result.error();
    EXPECT_TRUE(fs::exists(sourcePath() + "/lua/main.lua"));
}

TEST_F(OutputFolderTest, MissingSourceIsAnError) {
    // outPath() only forms the path, so the source folder really is absent.
    const PackResult result = buildContent(outPath("nowhere"), outPath(), options());
    EXPECT_NE(result.error().find("does not exist"), std::string::npos) << result.error();
    // The source is checked before anything is written, so a wrong path leaves no empty output
    // behind.
    EXPECT_FALSE(fs::exists(outPath()));
}

TEST_F(OutputFolderTest, AnEmptyFolderOrATrailingSlashIsFine) {
    // An empty folder holds nothing to lose, so it is accepted although no build wrote it.
    fs::create_directories(outPath("empty"));
    EXPECT_TRUE(build(outPath("empty")).ok());
    // The second run replaces the build made by the first. The slash must not change which folder
    // is meant or where the scratch folder goes.
    EXPECT_TRUE(build(outPath("empty") + "/").ok());
    EXPECT_TRUE(fs::exists(outPath("empty") + "/core"));
}

TEST_F(OutputFolderTest, SourceScenesAndStartBundleReplaceTheDefaults) {
    // Written in reverse on purpose: the expected list starts with "first", so scenes are ordered
    // by file name and not by creation. The .txt file beside them is skipped without an error.
    source("scenes/b-second.json", R"({"name":"second","objects":[]})");
    source("scenes/a-first.json", R"({"objects":[{"name":"Boot"}],"name":"first"})");
    source("scenes/notes.txt", "not a scene");
    // The asset needs this explicit name because the start scene is looked up by a fixed one.
    // Without the entry it would get a name derived from its path in the bundle.
    source("bundles/scenes/start/content.json",
           R"({"assets":{"start.scene.json":{"name":"assets/scenes/start.scene"}}})");
    source("bundles/scenes/start/start.scene.json", R"({"name":"mine","objects":[]})");
    ASSERT_TRUE(build(outPath()).ok());

    const auto files = readFolder(outPath());
    // Key order is kept as the source wrote it.
    EXPECT_EQ(textOf(files.at("builtin/scenes.json")),
              R"({"scenes":[{"objects":[{"name":"Boot"}],"name":"first"},)"
              R"({"name":"second","objects":[]}]})");
    auto start = loadBundle(files.at("scenes/start"));
    ASSERT_TRUE(start);
    auto scene = start->loadAsset<platform::SceneAsset>(std::string(kStartSceneName));
    ASSERT_TRUE(scene);
    // The bundle has to hold the source's scene, so the default start bundle was replaced and not
    // merged with this one.
    EXPECT_EQ(scene->json(), R"({"name":"mine","objects":[]})");
}

// Video clips are built-in resources of the packaged folder, their
// descriptions byte for byte; the update-server folder holds bundles only.
TEST_F(OutputFolderTest, VideoDescriptionsBecomeBuiltInClipsOfThePackagedFolder) {
    // The spacing in these two texts is deliberate. A description that was parsed and written out
    // again would lose it and fail the comparison below.
    source("videos/intro.json", R"({"length": 2.5})");
    source("videos/cutscenes/broken.json", R"({ "error" : "cannot decode" })");
    ASSERT_TRUE(build(outPath()).ok());
    const auto files = readFolder(outPath());
    // The folder below videos is kept and ".json" becomes ".video", so
    // videos/cutscenes/broken.json ends up as builtin/cutscenes/broken.video.
    EXPECT_EQ(textOf(files.at("builtin/intro.video")), R"({"length": 2.5})");
    EXPECT_EQ(textOf(files.at("builtin/cutscenes/broken.video")),
              R"({ "error" : "cannot decode" })");

    ASSERT_TRUE(publishContent(sourcePath(), outPath("server"), options()).ok());
    // The video sources are still in place, so their absence here comes from publishing and not
    // from a source without clips.
    for (const auto& [name, bytes] : readFolder(outPath("server")))
        EXPECT_FALSE(name.ends_with(".video")) << name;
}

TEST_F(OutputFolderTest, ASourceWithoutConfigurationOrScriptsStillBuilds) {
    test::TempFolder empty;
    // Default options leave out the fixture's prelude scripts too, so nothing in this build comes
    // from the sample.
    ASSERT_TRUE(buildContent(empty.path(), outPath(), ContentOptions{}).ok());
    const auto files = readFolder(outPath());
    // A missing configuration is not replaced by an empty file, whereas the script bundle and the
    // start bundle are made even when the source has nothing for them.
    EXPECT_FALSE(files.contains("builtin/GameConfig.json"));
    EXPECT_TRUE(files.contains("core"));
    EXPECT_TRUE(files.contains("scenes/start"));
}

}  // namespace
}  // namespace keel::pack
