/*
 * Checks that scene and template documents are validated while a build runs, so that a bad one
 * stops the build with an error naming its file. The shared table of malformed scenes is run
 * through both places where a scene can live, and its faulty objects are reused as templates.
 * Further tests cover JSON that is too deep or cut off, and a deep tree that must still be
 * accepted. Each refusal adds one file to the sample source, builds, and removes the file again.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "pack/pipeline.h"
#include "pack_fixture.h"
#include "platform/json/json.h"
#include "support/malformed_scenes.h"

namespace keel::pack {
namespace {

using test::MalformedScene;

class SceneCheckTest : public PackFixture {
protected:
    void SetUp() override { writeSampleSource(); }

    // Builds the source with one file added, expects a refusal of one line
    // that names the file, and takes the file away again.
    void expectRefused(const std::string& path, const std::string& text, const std::string& reason,
                       const std::string& detail = "") {
        // The path is relative to the source root and is also what the error line must begin with.
        source(path, text);
        const PackResult result = buildContent(sourcePath(), outPath(), options());
        EXPECT_FALSE(result.ok()) << path;
        EXPECT_NE(result.exitCode(), 0);
        EXPECT_EQ(result.error().rfind(path + ": ", 0), 0u) << result.error();
        EXPECT_NE(result.error().find(reason), std::string::npos) << result.error();
        EXPECT_NE(result.error().find(detail), std::string::npos) << result.error();
        EXPECT_EQ(result.error().find('\n'), std::string::npos) << result.error();
        // Leaves the sample as it was, so several calls in one test do not see each other's files.
        // Calls must not use the path of a sample file, which would be lost here.
        std::filesystem::remove(sourcePath() + "/" + path);
    }
};

class MalformedSceneFileTest : public SceneCheckTest,
                               public ::testing::WithParamInterface<MalformedScene> {};

TEST_P(MalformedSceneFileTest, IsRefusedAsABuildSceneAndAsABundleScene) {
    // The same document is tried as a scene of the build and as an asset of a bundle; both must
    // give the same reason and the table's own fault text.
    for (const char* path : {"scenes/bad.json", "bundles/a/bad.scene.json"})
        expectRefused(path, GetParam().document, "not a scene document: ", GetParam().fault);
    // No build succeeded in this test, so even the output folder must not exist.
    EXPECT_FALSE(std::filesystem::exists(outPath()));
}

INSTANTIATE_TEST_SUITE_P(Table, MalformedSceneFileTest, ::testing::ValuesIn(test::kMalformedScenes),
                         [](const ::testing::TestParamInfo<MalformedScene>& info) {
                             return test::testNameOf(info.param);
                         });

// The bad objects of the table are bad templates.
TEST_F(SceneCheckTest, ABadTemplateIsRefused) {
    for (const MalformedScene& bad : test::kMalformedScenes) {
        const auto doc = platform::Json::parse(bad.document);
        // Only entries with a non-empty "objects" array can supply a template. The type is tested
        // first because looking up a member needs an object.
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array() ||
            doc["objects"].empty()) {
            continue;  // a fault of the scene document itself
        }
        SCOPED_TRACE(bad.label);
        // The last object is taken, so an entry of the table must have its faulty object at the
        // end. It is written out as JSON again, and only the prefix of the reason is checked.
        expectRefused("bundles/a/bad.template.json", doc["objects"].back().dump(),
                      "not a template: ");
    }
    expectRefused("bundles/a/bad.template.json", "[]",
                  "not a template: a scene object must be a JSON object");
}

TEST_F(SceneCheckTest, TextsThatAreNoBoundedJsonAreRefused) {
    // The brackets balance, so the text is well formed and only its depth is at fault. The cut off
    // text in the loop is the opposite case: shallow but incomplete.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const char* path :
         {"scenes/deep.json", "bundles/a/deep.scene.json", "bundles/a/deep.template.json"}) {
        expectRefused(path, deep, "nested deeper than 256 levels");
        expectRefused(path, "{\"objects\":[", "not valid JSON");
    }
}

TEST_F(SceneCheckTest, TheDeepestAllowedTreeIsBuilt) {
    // The same chain is used inside a scene and directly as a template. The test guards the other
    // side of the depth limit: a limit lowered below what this chain needs would fail here.
    source("scenes/deep.json", test::sceneOf(test::chainOf(100)));
    source("bundles/a/deep.template.json", test::chainOf(100));
    const PackResult result = buildContent(sourcePath(), outPath(), options());
    EXPECT_TRUE(result.ok()) << result.error();
}

}  // namespace
}  // namespace keel::pack
