/*
 * Gives the pack tests a small sample source, fixed options and helpers to read results back from
 * disk. A test writes its tree with writeSampleSource() and source(), runs a build or publish from
 * sourcePath() to outPath(), and looks at the result through readFolder(), fileBytes() or
 * loadBundle(). Source and output live in two separate temp folders, made anew for each test
 * because GoogleTest creates a new fixture object every time.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "pack/content.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/fs/files.h"
#include "support/temp_folder.h"

namespace keel::pack {

// A source tree in a temp folder, built and read back through the real files.
class PackFixture : public ::testing::Test {
protected:
    // Each build through options() uses this one key, so two outputs in a test never differ on
    // account of the key.
    static constexpr ResMgr::ScriptKey kKey{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

    // Three bundles c -> b -> a, a configuration and game scripts of plain and
    // scrambled folders.
    void writeSampleSource() {
        source("GameConfig.json", R"({"ver":"1.0","port":9000})");
        source("bundles/a/content.json", "{}");
        source("bundles/a/data/table.txt", "table of a");
        source("bundles/b/content.json", R"({"dependencies": ["a"]})");
        source("bundles/b/notes.bytes", "bytes of b");
        // "B" is meant to find the bundle in folder b, since bundle names ignore case. The entry
        // "fonts/main" has no file and exists only as a description, and "level.txt" is renamed to
        // a path outside assets/c. Other tests count on these names, sizes and dependencies.
        source("bundles/c/content.json", R"({"dependencies": ["B"],
            "assets": {"ui/logo.png": {"type": "texture", "width": 64, "height": 32},
                       "fonts/main": {"type": "font", "size": 18},
                       "level.txt": {"name": "assets/levels/one.bytes"}}})");
        source("bundles/c/ui/logo.png", "not really an image");
        source("bundles/c/level.txt", "level one");
        source("bundles/c/hero.template.json", R"({"name": "Hero"})");
        source("lua/main.lua", "function Main(flag) end");
        source("lua/common/x_common.lua", "return 'plain, the folder is common'");
        source("lua/x_logic/battle/unit.lua", "return 'scrambled unit'");
        source("lua/x_network/a.lua", "return 'scrambled by prefix'");
        source("lua/x_tables/ten.lua", "return 1.5");  // ten bytes
        source("lua/readme.txt", "not a script");
    }

    ContentOptions options() const {
        ContentOptions options;
        options.scriptKey = kKey;
        // These names are taken: a game script lua/keel.lua would clash with the first one.
        options.preludeScripts = {{"keel.lua", textBytes("Keel = {}")},
                                  {"x_logic/prelude_helper.lua", textBytes("return 1")}};
        return options;
    }

    // Writes over a file that is already there, which tests use to replace parts of the sample.
    void source(std::string_view path, std::string_view text) const { src_.write(path, text); }
    std::string sourcePath() const { return src_.path(); }
    // Only forms the path and creates nothing, so it can also name a folder that must not exist.
    std::string outPath(std::string_view name = "out") const { return work_.file(name); }

    static platform::Bytes textBytes(std::string_view text) {
        return platform::Bytes(text.begin(), text.end());
    }
    static std::string textOf(const platform::Bytes& bytes) {
        return std::string(bytes.begin(), bytes.end());
    }

    // Every file below folder by relative path.
    static std::map<std::string, platform::Bytes> readFolder(const std::string& folder) {
        // The folder must exist, as the iterator throws otherwise. Keys use forward slashes, for
        // example "scenes/start"; folders have no entry, so empty ones go unseen.
        std::map<std::string, platform::Bytes> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                const std::string relative =
                    entry.path().lexically_relative(folder).generic_string();
                files[relative] = *platform::readWholeFile(entry.path().string());
            }
        }
        return files;
    }

    // A missing file is recorded as a failure and gives empty bytes, so the test runs on instead
    // of stopping on an empty optional.
    static platform::Bytes fileBytes(const std::string& path) {
        auto bytes = platform::readWholeFile(path);
        EXPECT_TRUE(bytes) << path;
        return bytes ? *bytes : platform::Bytes{};
    }

    // Returns null after recording the failure, so callers assert on the result before using it.
    // The caller owns the bundle. The move is needed because a member of a local object is not
    // moved out by a plain return.
    static std::unique_ptr<platform::AssetBundle> loadBundle(platform::Bytes bytes) {
        auto loaded = platform::AssetBundle::loadFromMemory(std::move(bytes));
        EXPECT_TRUE(loaded.bundle) << loaded.error;
        return std::move(loaded.bundle);
    }

    test::TempFolder src_;
    // Outputs are direct children of this folder, so listing it shows whatever a run left beside
    // its output.
    test::TempFolder work_;
};

}  // namespace keel::pack
