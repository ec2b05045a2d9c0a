#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles/bundle_fixture.h"
#include "script_host/lua_file_loader.h"

namespace keel::test {
namespace {

const std::vector<std::uint8_t> kKey{1, 2, 3, 4, 5, 6, 7, 8};

std::string scrambled(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(text[i] ^ kKey[i % 8]);
    return text;
}

class LuaFileLoaderTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        LuaFileLoader::code = kKey;
        pack({{"core",
               {},
               {{"assets/lua_ab/main.bytes", "plain main"},
                {"assets/lua_ab/x_logic/battle/unit.bytes", scrambled("unit code")},
                {"assets/lua_ab/x_network/a.bytes", scrambled("network")},
                {"assets/lua_ab/common/x_common.bytes", "not scrambled"},
                {"assets/lua_ab/a.lua.bytes", "double suffix"}}}});
        start();
    }
    void TearDown() override {
        LuaFileLoader::code = {0x4B, 0xE1};
        BundleFixture::TearDown();
    }
    std::string read(const std::string& name) {
        auto source = loader.ReadFile(name);
        return source ? source->code : "<none>";
    }
    LuaFileLoader loader;
};

TEST_F(LuaFileLoaderTest, NamesMapToAssetsAndGameFoldersAreUnscrambled) {
    EXPECT_THROW(loader.ReadFile("main.lua"), std::runtime_error) << "before the bundle wait";
    world.startTask(host, loader.loadBundle());
    ASSERT_TRUE(stepUntil([&] { return loader.bundleReady(); }));
    struct Case {
        const char* requested;
        const char* code;
    };
    for (const Case& c : {Case{"main.lua", "plain main"}, Case{"main", "plain main"},
                          Case{"x_logic/battle/unit", "unit code"}, Case{"x_network/a", "network"},
                          Case{"common/x_common", "not scrambled"},
                          Case{"a.lua.lua", "double suffix"}, Case{"missing/script", "<none>"}}) {
        EXPECT_EQ(read(c.requested), c.code) << c.requested;
    }
    EXPECT_EQ(LuaFileLoader::assetNameFor("A.LUA"), "assets/lua_ab/A.LUA.bytes");
    EXPECT_EQ(LuaFileLoader::assetNameFor("x_logic/battle/unit"),
              "assets/lua_ab/x_logic/battle/unit.bytes");
    EXPECT_TRUE(ABManager::Active->finished().contains("core"));
    EXPECT_EQ(*ABManager::Active->lifeOf("core"), 1);
}

TEST(LuaFileLoaderChange, KeyRestartsAtByteZeroForEveryFileAndTwiceRestores) {
    LuaFileLoader::code = kKey;
    std::vector<std::uint8_t> data(10, 0);
    LuaFileLoader::change(data);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));
    LuaFileLoader::change(data);
    EXPECT_EQ(data, std::vector<std::uint8_t>(10, 0));
    LuaFileLoader::code = {0x4B, 0xE1};
}

}  // namespace
}  // namespace keel::test
