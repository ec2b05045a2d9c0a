/*
 * Gives a test a complete game in a temporary folder: source() collects files in memory, pack()
 * writes and builds them and makes the world, bootFirstScene() loads scene 0, and stepUntil()
 * advances frames. That order is required, since world_ is null until pack() has run and later
 * source() calls do not reach the built content. Much of what the game uses is shared by the whole
 * process, so SetUp and TearDown put it back between tests.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "bundles/ab_manager.h"
#include "pack/pipeline.h"
#include "platform/bundle/download_cache.h"
#include "platform/device/device.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "script_host/lua_debug_log.h"
#include "script_host/lua_file_loader.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/app_runner.h"
#include "startup/game_mgr.h"
#include "startup/launch.h"
#include "storage/res_mgr.h"
#include "support/temp_folder.h"

namespace keel::test {

// A game packed from a source tree written by the test, booted in a world
// the test steps by hand.
class GameFixture : public ::testing::Test {
protected:
    // Clears state that an earlier test in the same process may have left: resource flags, the SDK
    // object, the debug log switch and the device values. The GameConfig.json written here is a
    // default that a test can replace before pack().
    void SetUp() override {
        ResMgr::Reset();
        LuaFileLoader::code = {0x4B, 0xE1};
        LuaSdk::Active.reset();
        LuaDebugLog::setEnabled(true);
        platform::Device::current() = platform::Device{};
        registerFrameworkComponents();
        source("GameConfig.json", R"({"ver":"1.0","ip":"10.0.0.1","port":7001,"build":3})");
    }

    void TearDown() override {
        // The world goes first, so its components are destroyed while the download cache folder
        // and the SDK object are still in place.
        world_.reset();
        platform::DownloadCache::shared().setFolder("");
        LuaSdk::Active.reset();
    }

    // A second text under the same name replaces the first, which is how tests override the
    // defaults.
    void source(const std::string& name, const std::string& text) { files_[name] = text; }

    // The binding layer's prelude scripts go into every script bundle.
    static pack::ContentOptions packOptions() {
        pack::ContentOptions options;
        const std::filesystem::path prelude =
            std::string(KEEL_SOURCE_DIR) + "/src/platform/lua/prelude";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(prelude)) {
            if (entry.path().extension() != ".lua")
                continue;
            auto bytes = platform::readWholeFile(entry.path().string());
            // Named relative to the prelude folder with forward slashes on every platform, so a
            // file a/b.lua below it is always called "a/b.lua".
            options.preludeScripts.push_back(
                {std::filesystem::relative(entry.path(), prelude).generic_string(), *bytes});
        }
        return options;
    }

    // Packs the source and prepares the folders; the world is made here.
    void pack() {
        const std::string src = temp_.path() + "/src";
        for (const auto& [name, text] : files_) {
            std::filesystem::create_directories(
                std::filesystem::path(src + "/" + name).parent_path());
            std::ofstream(src + "/" + name, std::ios::binary) << text;
        }
        const pack::ContentOptions options = packOptions();
        const std::string out = temp_.path() + "/content";
        auto result = pack::buildContent(src, out, options);
        ASSERT_TRUE(result.ok()) << result.error();
        folders_.packaged = out;
        folders_.persistent = temp_.path() + "/persistent";
        folders_.data = out;
        std::filesystem::create_directories(folders_.persistent);
        // The folders, preferences and cache are set before the world is made, so that nothing in
        // it can start with the paths of an earlier test.
        platform::AppFolders::current() = folders_;
        platform::Preferences::shared().open(folders_.persistent);
        platform::DownloadCache::shared().setFolder(temp_.path() + "/cache");
        auto scenes = platform::readWholeFile(out + "/builtin/scenes.json");
        ASSERT_TRUE(scenes);
        auto doc = platform::Json::parse(scenes->begin(), scenes->end());
        std::vector<std::string> list;
        // Each scene goes to the scene manager as JSON text, and its position in the list is the
        // index that loadScene takes.
        for (const auto& s : doc["scenes"])
            list.push_back(s.dump());
        platform::SceneManager::shared().setBuildScenes(list);
        world_ = std::make_unique<platform::World>();
    }

    platform::World& world() { return *world_; }

    void bootFirstScene() {
        ASSERT_TRUE(platform::SceneManager::shared().loadScene(world(), 0,
                                                               platform::SceneLoadMode::Single));
    }

    // The condition is tested before each step and once more after the last, so one that already
    // holds costs no frame. The default limit of 200 steps of 0.25 lets 50 units of game time pass
    // before it gives up.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            world().step(0.25);
        }
        return done();
    }

    TempFolder temp_;
    platform::AppFolders folders_;
    std::map<std::string, std::string> files_;
    // Declared last and therefore destroyed first, ahead of the temporary folder that its content
    // lives in.
    std::unique_ptr<platform::World> world_;
};

}  // namespace keel::test
