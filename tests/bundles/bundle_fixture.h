/*
 * Sets up a complete bundle environment in a temporary folder for each test and drives the bundle
 * manager frame by frame. SetUp points process-wide state (the app folders, the ResMgr roots, the
 * shared download cache and LoadedAB::StayTime) at this test's values, so tests that use it must
 * not run side by side in one process. A test calls pack() first, then start(), which runs the
 * manager's Init as a task on the world, and then steps the world to move things on.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bundles/ab_manager.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/bundle/download_cache.h"
#include "platform/bundle/hash128.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/scene/world.h"
#include "storage/res_mgr.h"
#include "support/temp_folder.h"

namespace keel::test {

// A packaged folder with real bundles and a manifest, a world, and a bundle
// manager started on it.
class BundleFixture : public ::testing::Test {
protected:
    // The dependencies go only into the manifest entry, not into the bundle's own file. With no
    // texts, pack() adds one asset so the bundle still has content.
    struct BundleDef {
        std::string name;
        std::vector<std::string> dependencies;
        std::vector<std::pair<std::string, std::string>> texts;  // asset name -> text
    };

    class Host : public platform::Component {};

    void SetUp() override {
        folders_.packaged = temp_.path() + "/packaged";
        folders_.persistent = temp_.path() + "/persistent";
        folders_.data = temp_.path() + "/data";
        std::filesystem::create_directories(folders_.packaged);
        std::filesystem::create_directories(folders_.persistent);
        platform::AppFolders::current() = folders_;
        ResMgr::Reset();
        ResMgr::SetRoots(folders_);
        platform::DownloadCache::shared().setFolder(temp_.path() + "/cache");
        platform::DownloadCache::shared().clearCache();
        // StayTime is static, so a value set by an earlier test would carry over without this
        // line.
        LoadedAB::StayTime = 5.0f;
    }

    // The shared cache outlives the fixture, so it must let go of the path into this test's
    // folder.
    void TearDown() override { platform::DownloadCache::shared().setFolder(""); }

    // Writes the bundles and the packaged manifest ("YecnWbxwWwSby").
    void pack(const std::vector<BundleDef>& defs) {
        std::vector<platform::ManifestEntry> entries;
        for (const BundleDef& def : defs) {
            platform::BundleWriter writer(def.name);
            for (const auto& [asset, text] : def.texts)
                writer.add(asset, platform::AssetType::Text, text);
            // For example, "core" without texts holds "assets/core/x.bytes" with the text "core".
            if (def.texts.empty())
                writer.add("assets/" + def.name + "/x.bytes", platform::AssetType::Text, def.name);
            platform::Bytes bytes = writer.build();
            writeFile(folders_.packaged + "/" + def.name, bytes);
            // The hash is taken from the same bytes that were written to disk, so manifest and
            // file agree.
            entries.push_back({def.name, platform::contentHash(bytes), def.dependencies});
        }
        platform::Bytes manifestBundle = platform::buildManifestBundle("manifest", entries);
        writeFile(folders_.packaged + "/YecnWbxwWwSby", ResMgr::encodeByte(manifestBundle, -1));
    }

    // The parent folder is created first, so a name with a slash in it works. A failed ASSERT
    // leaves only this helper, and the calling test runs on.
    static void writeFile(const std::string& path, const platform::Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(platform::replaceFileAtomically(path, bytes));
    }

    // Starts the manager and waits for its manifest.
    ABManager& start() {
        world.startTask(host, ABManager::Init(false));
        // The result is not checked, because a test may expect startup to end with no manifest.
        // Only Active has to be set afterwards.
        stepUntil([] { return ABManager::Active && ABManager::Active->Manifest(); });
        EXPECT_TRUE(ABManager::Active);
        return *ABManager::Active;
    }

    // The condition is tested before each step, so one that already holds costs no frame, and once
    // more after the last step. The default limit is 100 * 0.25 = 25 s of world time.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 100) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            world.step(0.25);
        }
        return done();
    }

    void steps(int n) {
        for (int i = 0; i < n; ++i)
            world.step(0.25);
    }

    TempFolder temp_;
    platform::AppFolders folders_;
    platform::World world;
    // The host is created in the world, so world must be declared before it. temp_ comes first and
    // is therefore destroyed last, after the world.
    Host& host = world.createObject("host").addComponent<Host>();
};

}  // namespace keel::test
