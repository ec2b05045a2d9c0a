/*
 * Checks that a manifest with a bundle name leading out of the roots is refused as a whole,
 * whichever way it comes in. A saved manifest is deleted and the packaged one takes its place, a
 * refused packaged one leaves the manager without a manifest, and a refused update leaves the
 * current manifest and loaded bundles as they were. The helpers write the manifest JSON by hand,
 * so that a test decides exactly which names it holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bundle_fixture.h"
#include "platform/bundle/bundle_format.h"
#include "platform/log/log.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;

// A manifest bundle in an envelope, its manifest written as given.
platform::Bytes manifestFile(const std::string& json) {
    // Takes the same build and encode steps as the fixture's packaged manifest, so the file is
    // readable and only its names can cause a refusal.
    platform::BundleWriter writer("manifest");
    writer.add(std::string(platform::kManifestAssetName), platform::AssetType::Manifest, json);
    return ResMgr::encodeByte(writer.build(), -1);
}

// Names are pasted in without escaping, so they must not contain quotes or backslashes.
// entry("core", "../x") gives an object whose dependencies are ["../x"], and without a dependency
// the key is left out.
std::string entry(const std::string& name, const std::string& dependency = "") {
    std::string text = R"({"name":")" + name + R"(","hash":"0123456789abcdef0123456789abcdef")";
    if (!dependency.empty())
        text += R"(,"dependencies":[")" + dependency + R"("])";
    return text + "}";
}

std::string manifestJson(const std::vector<std::string>& entries) {
    std::string text = R"({"bundles":[)";
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + entries[i];
    return text + "]}";
}

// Bundle names reach paths and URLs under the roots: every name that comes in
// from a manifest is checked when the manifest is taken.
using BundleNamesTest = BundleFixture;

// `what` becomes part of the test name, so it may hold only letters, digits and underscores.
// `unsafe` must repeat the offending name from `entries` exactly, since it is compared with the
// log.
struct UnsafeManifest {
    const char* what;
    std::vector<std::string> entries;
    std::string unsafe;
    friend void PrintTo(const UnsafeManifest& c, std::ostream* os) { *os << c.what; }
};

class SavedUnsafeManifestTest : public BundleNamesTest,
                                public ::testing::WithParamInterface<UnsafeManifest> {};

TEST_P(SavedUnsafeManifestTest, IsDeletedAndThePackagedOneUsed) {
    const UnsafeManifest& c = GetParam();
    pack({{"core", {}, {}}});
    std::filesystem::create_directories(ResMgr::DownloadPath);
    // The saved manifest has to be in place before start(), because Init chooses between it and
    // the packaged one.
    writeFile(ResMgr::DownloadPath + "ab", manifestFile(manifestJson(c.entries)));
    CapturingLogSink log;
    ABManager& m = start();
    ASSERT_TRUE(m.Manifest());
    // In the "bundle" case the saved core has no dependencies either, so there the deleted file
    // and the second error show which manifest was taken.
    EXPECT_TRUE(m.Manifest()->allDependencies("core").empty()) << "the packaged manifest";
    EXPECT_FALSE(std::filesystem::exists(ResMgr::DownloadPath + "ab"));
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(log.errors()[0], "refused unsafe bundle name: " + c.unsafe);
    EXPECT_NE(log.errors()[1].find("deleted; using the packaged one"), std::string::npos)
        << log.errors()[1];
    // Had the saved manifest been taken, loading core could have pulled in its unsafe dependency
    // as well.
    m.LoadAssetBundle("core");
    EXPECT_TRUE(m.isLoading("core"));
    EXPECT_FALSE(m.isLoading(c.unsafe));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SavedUnsafeManifestTest,
    ::testing::Values(
        UnsafeManifest{"dependency", {entry("core", "../../../../x")}, "../../../../x"},
        UnsafeManifest{"bundle", {entry("core"), entry("../../../../x")}, "../../../../x"},
        UnsafeManifest{"absolute_dependency", {entry("core", "/etc/x")}, "/etc/x"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BundleNamesTest, PackagedManifestWithAnUnsafeDependencyLeavesNoManifest) {
    writeFile(folders_.packaged + "/YecnWbxwWwSby",
              manifestFile(manifestJson({entry("core", "../x")})));
    CapturingLogSink log;
    // No manifest ever arrives here, so start() uses up all its 100 steps before it returns.
    // Active is still set.
    ABManager& m = start();
    EXPECT_FALSE(m.Manifest());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"refused unsafe bundle name: ../x"});
}

TEST_F(BundleNamesTest, UpdateManifestRefusesAManifestWithAnUnsafeNameAndKeepsTheCurrentOne) {
    pack({{"core", {}, {}}});
    ABManager& m = start();
    const auto current = m.Manifest();
    ABLifeTable life{{"core", 1}};
    m.SetABLife(&life);
    // core must be loaded before the update, or the later check that nothing was unloaded would
    // prove nothing.
    ASSERT_TRUE(stepUntil([&] { return m.IsPreloadDone(); }));

    std::string error;
    const std::string json = manifestJson({entry("core", "../up"), entry("../up")});
    auto unsafe = platform::BundleManifest::create(
        "manifest", platform::Bytes(json.begin(), json.end()), &error);
    // create() accepts the unsafe names, so the refusal below comes from UpdateManifest itself.
    ASSERT_TRUE(unsafe) << error;
    CapturingLogSink log;
    ABManager::UpdateManifest(unsafe.get());
    // Compares the manifest with the one held before the update: it is kept, not rebuilt.
    EXPECT_EQ(m.Manifest(), current);
    EXPECT_TRUE(m.loaded().contains("core")) << "nothing was unloaded";
    ASSERT_NE(m.lifeOf("core"), nullptr);
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(log.errors()[0], "refused unsafe bundle name: ../up");
}

}  // namespace
}  // namespace keel::test
