/*
 * Tests asset bundles from Lua: looking up typed assets, copying bytes, listing and unloading,
 * then the asset type argument and the bundle manifest. The first fixture writes a bundle in
 * memory, loads it back and exposes it as the global bundle, while C++ keeps ownership. A second
 * fixture binds a probe that returns the type code a script argument converts to. The manifest
 * test builds a bundle of its own.
 */
#include <memory>
#include <string>

#include "engine_fixture.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_format.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/lua/modules/asset_type_value.h"

namespace keel::platform {
namespace {

class AssetBundleTest : public testing::EngineFixture {
protected:
    AssetBundleTest() {
        BundleWriter writer("ui");
        writer.add("assets/lua_ab/main.bytes", AssetType::Text, std::string_view("print(1)"));
        // The texture and the sprite share the short name icon, so a lookup needs the type to tell
        // them apart.
        writer.add("assets/ui/icon.png", AssetType::Texture, TextureAsset::describe(64, 32));
        writer.add("assets/ui/icon.sprite", AssetType::Sprite,
                   SpriteAsset::describe("icon", {1, 2, 30, 40}));
        writer.add("assets/sound/click.ogg", AssetType::AudioClip,
                   AudioClipAsset::describe(2.5, 22050, 1));
        writer.add("assets/scenes/lobby.scene", AssetType::Scene,
                   std::string_view(R"({"name": "lobby", "objects": []})"));
        BundleLoadResult loaded = AssetBundle::loadFromMemory(writer.build());
        EXPECT_TRUE(loaded) << loaded.error;
        // The fixture owns the bundle and scripts are given a reference to it, so it has to live
        // as long as they use it.
        bundle = std::move(loaded.bundle);
        setGlobal("bundle", *bundle);
    }

    std::unique_ptr<AssetBundle> bundle;
};

TEST_F(AssetBundleTest, LoadsTypedAssetsByName) {
    EXPECT_EQ(text("return bundle.name"), "ui");
    // The folder and the extension may be left out: main finds assets/lua_ab/main.bytes.
    EXPECT_TRUE(truth("bundle:Contains('main') and not bundle:Contains('nothing')"));
    EXPECT_EQ(text("return bundle:LoadAsset('main').text"), "print(1)");
    EXPECT_TRUE(truth("getmetatable(bundle:LoadAsset('main')) == Engine.TextAsset"));
    // Loading the same asset again, with or without its type, gives the same script object and not
    // a second wrapper.
    EXPECT_TRUE(
        truth("rawequal(bundle:LoadAsset('main'), bundle:LoadAsset('main', Engine.TextAsset))"));
    EXPECT_EQ(text("local a = bundle:LoadAsset('main') return a.name .. ' ' .. a.path"),
              "main assets/lua_ab/main.bytes");
    // A name that exists under another type is treated like a missing one: nil, with no error.
    EXPECT_TRUE(truth("bundle:LoadAsset('main', Engine.Texture) == nil"));
    EXPECT_TRUE(truth("bundle:LoadAsset('nothing') == nil"));

    // Width and height are folded into one number, 64 * 100 + 32 = 6432, so one comparison covers
    // both.
    EXPECT_EQ(
        number(
            "local t = bundle:LoadAsset('icon', Engine.Texture) return t.width * 100 + t.height"),
        6432);
    EXPECT_EQ(text("local s = bundle:LoadAsset('icon', Engine.Sprite) "
                   "return s.textureName .. ' ' .. s.rect.x .. ' ' .. s.rect.height"),
              "icon 1 40");
    EXPECT_TRUE(truth("getmetatable(bundle:LoadAsset('icon', Engine.Sprite).rect) == Engine.Rect"));
    EXPECT_EQ(text("local c = bundle:LoadAsset('click', Engine.AudioClip) "
                   "return c.length .. ' ' .. c.frequency .. ' ' .. c.channels"),
              "2.5 22050 1");
    EXPECT_TRUE(truth("getmetatable(bundle:LoadAsset('icon', Engine.Asset)) == Engine.Texture"))
        << "the base class stands for any type";
    EXPECT_EQ(text("return tostring(bundle:LoadAsset('main'))"), "main (text)");
}

TEST_F(AssetBundleTest, TextAssetBytesAreACopy) {
    // Index 0 is the first byte. Overwriting it with 65 changes the array the script holds, while
    // the asset's text still begins with p.
    run("local bytes = bundle:LoadAsset('main').bytes bytes[0] = 65 copy = bytes");
    EXPECT_EQ(number("return copy.Length"), 8);
    EXPECT_EQ(number("return copy[0]"), 65);
    EXPECT_EQ(text("return bundle:LoadAsset('main').text"), "print(1)");
}

TEST_F(AssetBundleTest, ListsNamesAndUnloads) {
    // The list comes back sorted by path, with sound before ui although the sound was added later.
    // The scene is missing here because scenes are listed by GetAllScenePaths.
    EXPECT_EQ(text("return table.concat(bundle:GetAllAssetNames(), ',')"),
              "assets/lua_ab/main.bytes,assets/sound/click.ogg,assets/ui/icon.png,"
              "assets/ui/icon.sprite");
    EXPECT_EQ(text("return table.concat(bundle:GetAllScenePaths(), ',')"),
              "assets/scenes/lobby.scene");

    // Unload(true) also destroys assets that scripts still hold, so main and bundle both turn into
    // destroyed objects whose tostring gives nil.
    run("main = bundle:LoadAsset('main') bundle:Unload(true)");
    EXPECT_TRUE(truth("tostring(main) == nil and tostring(bundle) == nil"));
    EXPECT_EQ(errorOf("return main.text"), "attempt to index text on a nil value");
    EXPECT_EQ(errorOf("return bundle:LoadAsset('main')"),
              "attempt to call LoadAsset on a destroyed AssetBundle");
    // Only the script side is gone: the C++ object belongs to the fixture and can still be asked
    // for its name.
    EXPECT_EQ(bundle->name(), "ui");
}

TEST_F(AssetBundleTest, UnloadingWithoutObjectsKeepsLoadedAssets) {
    // With false, assets loaded earlier outlive the unload and stay readable.
    run("main = bundle:LoadAsset('main') bundle:Unload(false)");
    EXPECT_EQ(text("return main.text"), "print(1)");
}

TEST_F(AssetBundleTest, AnAssetTypeMustBeAnAssetClass) {
    EXPECT_EQ(errorOf("bundle:LoadAsset('main', 1)"),
              "invalid arguments to method: AssetBundle.LoadAsset");
    // AssetBundle is an engine class but not an asset class, so it is refused just like the number
    // above.
    EXPECT_EQ(errorOf("bundle:LoadAsset('main', Engine.AssetBundle)"),
              "invalid arguments to method: AssetBundle.LoadAsset");
}

class AssetTypeTableTest : public testing::EngineFixture {
protected:
    AssetTypeTableTest() {
        // Taking an AssetType parameter puts the argument conversion itself under test; the cast
        // makes the result comparable as a number.
        LibraryBinder(vm.classes(), "Probe").function("code", [](AssetType type) {
            return static_cast<int>(type);
        });
    }
};

TEST_F(AssetTypeTableTest, EveryAssetClassNamesItsType) {
    const std::pair<const char*, AssetType> classes[] = {
        {"Asset", AssetType::Any},
        {"TextAsset", AssetType::Text},
        {"Texture", AssetType::Texture},
        {"Sprite", AssetType::Sprite},
        {"Template", AssetType::Template},
        {"SceneAsset", AssetType::Scene},
        {"AudioClip", AssetType::AudioClip},
        {"VideoClip", AssetType::VideoClip},
        {"Font", AssetType::Font},
        {"TextAnimationPreset", AssetType::TextAnimationPreset},
        {"BundleManifest", AssetType::Manifest},
    };
    for (const auto& [name, type] : classes) {
        EXPECT_EQ(number(std::string("return Probe.code(Engine.") + name + ")"),
                  static_cast<int>(type))
            << name;
    }
    // A table that carries a class's asset type value stands for that class.
    EXPECT_EQ(number("return Probe.code({__assetType = Engine.Sprite.__assetType})"),
              static_cast<int>(AssetType::Sprite));
    EXPECT_EQ(text("return tostring(Engine.Font.__assetType)"), "Font");
    const struct {
        const char* argument;
        // The type name the message reports. A table with a wrong __assetType still counts as a
        // table; a bare number inside it does not pass, nor does a value of another enum.
        const char* got;
    } refused[] = {
        {"Engine.AssetBundle", "table"},
        {"{__assetType = 3}", "table"},
        {"{__assetType = 11}", "table"},
        {"{__assetType = Engine.TouchPhase.Moved}", "table"},
        {"Engine.Sprite.__assetType", "AssetType"},
        {"2", "number"},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(
            errorOf(std::string("Probe.code(") + r.argument + ")"),
            std::string("bad argument #1 to 'Probe.code' (asset type expected, got ") + r.got + ")")
            << r.argument;
    }
}

using ManifestTest = testing::EngineFixture;

TEST_F(ManifestTest, ManifestListsBundlesDependenciesAndHashes) {
    const Hash128 coreHash = contentHash(std::string_view("core"));
    // ui names only core as a dependency and core names base, so the answer base,core for ui below
    // shows that indirect dependencies are followed.
    BundleLoadResult loaded = AssetBundle::loadFromMemory(buildManifestBundle(
        "manifest",
        {{"base", Hash128(), {}}, {"core", coreHash, {"base"}}, {"ui", Hash128(), {"core"}}}));
    ASSERT_TRUE(loaded) << loaded.error;
    setGlobal("manifest", *loaded.bundle->loadManifest());

    EXPECT_EQ(text("return table.concat(manifest:GetAllAssetBundles(), ',')"), "base,core,ui");
    EXPECT_EQ(text("return table.concat(manifest:GetAllDependencies('ui'), ',')"), "base,core");
    EXPECT_EQ(text("return manifest:GetAssetBundleHash('core')"), coreHash.toString());
    // An unknown bundle is no error; its hash reads as 32 zeros.
    EXPECT_EQ(text("return manifest:GetAssetBundleHash('missing')"), std::string(32, '0'));
}

}  // namespace
}  // namespace keel::platform
