/*
 * Builds small bundles in memory with BundleWriter, loads them through AssetBundle and checks
 * lookup, typed assets, unloading and the asynchronous requests. Loaded assets live in the shared
 * AssetStore, and the caller's handles turn null once an asset is destroyed there. Bundle names
 * are registered while loaded, so a test has to unload or destroy a bundle before it can load the
 * same name again. Asynchronous requests make progress when the test pumps: before that they are
 * not done, and after one pump they hold a result or a reason.
 */
#include "platform/bundle/asset_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bundle/asset_store.h"
#include "platform/log/log.h"
#include "support/pump.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using test::pumpTimes;
using test::TempFolder;

// The contents serve the lookup tests: the names mix upper and lower case, two assets of different
// types share the short name "util", and the scene is listed apart from the other assets.
Bytes scriptBundle(const std::string& name = "core") {
    BundleWriter writer(name);
    writer.add("Assets/Lua_AB/main.lua.bytes", AssetType::Text, std::string_view("print(1)"));
    writer.add("assets/lua_ab/util.bytes", AssetType::Text, std::string_view("return {}"));
    writer.add("assets/ui/util.png", AssetType::Texture, TextureAsset::describe(64, 32));
    writer.add("assets/scenes/Start.scene", AssetType::Scene, std::string_view("{\"roots\":[]}"));
    return writer.build();
}

// Uses EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot be used in a function
// that returns one. The caller owns the bundle, and destroying it frees its name for the next
// test.
std::unique_ptr<AssetBundle> load(const Bytes& bytes) {
    auto result = AssetBundle::loadFromMemory(bytes);
    EXPECT_TRUE(result.bundle) << result.error;
    return std::move(result.bundle);
}

TEST(AssetBundle, FindsAssetsByFullOrShortNameIgnoringCase) {
    auto bundle = load(scriptBundle());
    EXPECT_EQ(bundle->name(), "core");
    // Names come back with the case they were added in, although lookup ignores case; the scene is
    // missing here because sceneNames() lists it.
    EXPECT_EQ(bundle->assetNames(),
              (std::vector<std::string>{"Assets/Lua_AB/main.lua.bytes", "assets/lua_ab/util.bytes",
                                        "assets/ui/util.png"}));
    EXPECT_EQ(bundle->sceneNames(), std::vector<std::string>{"assets/scenes/Start.scene"});

    auto byFullName = bundle->loadAsset<TextAsset>("assets/lua_ab/MAIN.lua.bytes");
    ASSERT_TRUE(byFullName);
    EXPECT_EQ(byFullName->text(), "print(1)");
    // Just the last extension is dropped: "main.lua.bytes" becomes "main.lua", which is also the
    // short name that finds it.
    EXPECT_EQ(byFullName->name(), "main.lua");
    EXPECT_EQ(bundle->loadAsset<TextAsset>("Main.Lua"), byFullName);  // same object again

    // Two assets are called "util": the type picks one, Any takes the first.
    EXPECT_EQ(bundle->loadAsset<TextAsset>("util")->text(), "return {}");
    EXPECT_EQ(bundle->loadAsset<TextureAsset>("util")->width(), 64);
    EXPECT_EQ(bundle->loadAsset("util")->type(), AssetType::Text);

    EXPECT_TRUE(bundle->contains("start"));
    EXPECT_EQ(bundle->loadAsset<SceneAsset>("start")->json(), "{\"roots\":[]}");
    // The name exists but belongs to a text asset, so asking for a texture gives null and not an
    // asset of another type.
    EXPECT_FALSE(bundle->loadAsset<TextureAsset>("main.lua"));
    EXPECT_FALSE(bundle->loadAsset("missing"));
    // The end of a path is not a name: lookup takes the full name or the short one, and nothing
    // between.
    EXPECT_FALSE(bundle->contains("lua_ab/main"));
}

// Each describe() writes the data that the matching asset class reads back, so a change to one
// side alone breaks this round trip.
TEST(AssetBundle, TypedAssetsReadTheirDescriptions) {
    BundleWriter writer("typed");
    writer.add("a/logo.tex", AssetType::Texture, TextureAsset::describe(128, 64));
    writer.add("a/icon.sprite", AssetType::Sprite, SpriteAsset::describe("logo", {1, 2, 30, 40}));
    writer.add("a/click.clip", AssetType::AudioClip, AudioClipAsset::describe(1.5, 22050, 1));
    writer.add("a/intro.video", AssetType::VideoClip, VideoClipAsset::describe(12.25, 640, 360));
    writer.add("a/Title.font", AssetType::Font, std::string_view("{\"size\":24}"));
    writer.add("a/wave.anim", AssetType::TextAnimationPreset, std::string_view("{\"w\":1}"));
    writer.add("a/button.prefab", AssetType::Template, std::string_view("{\"name\":\"b\"}"));
    auto bundle = load(writer.build());

    auto texture = bundle->loadAsset<TextureAsset>("logo");
    EXPECT_EQ(texture->width(), 128);
    EXPECT_EQ(texture->height(), 64);
    auto sprite = bundle->loadAsset<SpriteAsset>("icon");
    // The sprite keeps its texture as a name, not as a loaded asset.
    EXPECT_EQ(sprite->texture(), "logo");
    // The rectangle {1, 2, 30, 40} is given as x, y, width and height.
    EXPECT_EQ(sprite->rect().width, 30);
    EXPECT_EQ(sprite->rect().y, 2);
    auto clip = bundle->loadAsset<AudioClipAsset>("click");
    EXPECT_EQ(clip->length(), 1.5);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->name(), "click");
    EXPECT_EQ(bundle->loadAsset<VideoClipAsset>("intro")->length(), 12.25);
    auto font = bundle->loadAsset<FontAsset>("title");
    EXPECT_EQ(font->fontName(), "Title");  // defaults to the asset's name
    EXPECT_EQ(font->size(), 24);
    EXPECT_EQ(bundle->loadAsset<TextAnimationPresetAsset>("wave")->json(), "{\"w\":1}");
    EXPECT_EQ(bundle->loadAsset<TemplateAsset>("button")->json(), "{\"name\":\"b\"}");
}

TEST(AssetBundle, BadDescriptionsGiveNoAssetAndAnErrorLine) {
    BundleWriter writer("bad-descriptions");
    // The table itself is valid, so the bundle loads and each fault shows up when its asset is
    // requested: text that is not JSON, a negative width, a size of the wrong type, and 1e999,
    // which is beyond the largest double.
    writer.add("not-json.tex", AssetType::Texture, std::string_view("width=3"));
    writer.add("negative.tex", AssetType::Texture, std::string_view("{\"width\":-1}"));
    writer.add("text-size.font", AssetType::Font, std::string_view("{\"size\":\"big\"}"));
    writer.add("infinite.clip", AssetType::AudioClip, std::string_view("{\"length\":1e999}"));
    auto bundle = load(writer.build());
    for (const char* name : {"not-json", "negative", "text-size", "infinite"}) {
        SCOPED_TRACE(name);
        // A new sink for each name, so the count below covers one load.
        CapturingLogSink log;
        EXPECT_FALSE(bundle->loadAsset(name));
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("bad-descriptions"), std::string::npos);
    }
}

TEST(AssetBundle, UnloadWithObjectsDestroysTheLoadedAssets) {
    auto bundle = load(scriptBundle());
    // Watches the bundle without owning it. The unique_ptr still holds the object after unload(),
    // yet the handle no longer resolves.
    const Handle<AssetBundle> handle(bundle.get());
    auto script = bundle->loadAsset("main.lua");
    // Taken after the load, so the size includes the script; the unload then has to remove exactly
    // that one entry.
    const std::size_t storeSize = AssetStore::shared().size();

    bundle->unload(true);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(script);
    EXPECT_EQ(AssetStore::shared().size(), storeSize - 1);
    EXPECT_FALSE(AssetBundle::isNameLoaded("core"));
}

TEST(AssetBundle, UnloadWithoutObjectsKeepsThemAlive) {
    auto bundle = load(scriptBundle());
    auto script = bundle->loadAsset<TextAsset>("main.lua");
    bundle->unload(false);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->text(), "print(1)");
    // unload(false) left the asset in the store shared by the tests, so it is removed by hand.
    AssetStore::shared().destroy(script);
}

TEST(AssetBundle, AnUnloadedBundleFailsSafely) {
    auto bundle = load(scriptBundle());
    // Requested while the bundle is loaded but not yet pumped; the unload comes first, so the
    // request still completes, with a null asset.
    auto pending = bundle->loadAssetAsync("main.lua");
    bundle->unload(false);

    EXPECT_TRUE(bundle->isUnloaded());
    EXPECT_EQ(bundle->name(), "core");
    EXPECT_FALSE(bundle->contains("main.lua"));
    EXPECT_FALSE(bundle->loadAsset("main.lua"));
    EXPECT_FALSE(bundle->loadManifest());
    EXPECT_TRUE(bundle->assetNames().empty());
    EXPECT_TRUE(bundle->sceneNames().empty());
    // A request made after the unload is still a valid object and ends in the same way, so callers
    // need no special case.
    auto late = bundle->loadAssetAsync("main.lua");
    pumpTimes(1, 0);
    EXPECT_TRUE(pending->isDone());
    EXPECT_FALSE(pending->asset());
    EXPECT_TRUE(late->isDone());
    EXPECT_FALSE(late->asset());
    bundle->unload(true);  // again: nothing
}

TEST(AssetBundle, OneBundleOfANameAtATime) {
    const Bytes bytes = scriptBundle("one-name");
    auto first = load(bytes);
    auto second = AssetBundle::loadFromMemory(bytes);
    EXPECT_FALSE(second.bundle);
    EXPECT_EQ(second.error, "a bundle named 'one-name' is already loaded");

    // Unloading is enough to free the name, even though the object in first still exists.
    first->unload(false);
    auto third = load(bytes);
    third.reset();  // destroying a loaded bundle unloads it
    EXPECT_FALSE(AssetBundle::isNameLoaded("one-name"));
    // The temporary bundle dies at the end of this statement and frees the name again.
    EXPECT_TRUE(load(bytes));
}

TEST(BundleCreateRequest, LoadsFromAFileAtALaterPoll) {
    TempFolder folder;
    const Bytes bytes = scriptBundle("from-file");
    const std::string path = folder.write("from-file", std::string(bytes.begin(), bytes.end()));
    auto request = AssetBundle::loadFromFileAsync(path);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(request->progress(), 0.0f);
    EXPECT_FALSE(request->bundle());

    pumpTimes(1, 0);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->progress(), 1.0f);
    EXPECT_EQ(request->error(), "");
    ASSERT_TRUE(request->bundle());
    // Moves ownership to the caller, so the request no longer has a bundle to unload.
    auto bundle = request->takeBundle();
    EXPECT_FALSE(request->bundle());
    EXPECT_EQ(bundle->name(), "from-file");
}

TEST(BundleCreateRequest, FailuresEndWithAReason) {
    TempFolder folder;
    auto missing = AssetBundle::loadFromFileAsync(folder.file("nothing"));
    // After the four magic bytes just one byte is left, while the version field takes four, hence
    // the "truncated" reason.
    auto corrupt = AssetBundle::loadFromMemoryAsync(Bytes{'K', 'B', 'D', 'L', 1});
    pumpTimes(1, 0);
    ASSERT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->bundle());
    EXPECT_NE(missing->error().find(folder.file("nothing")), std::string::npos);
    ASSERT_TRUE(corrupt->isDone());
    EXPECT_FALSE(corrupt->bundle());
    EXPECT_NE(corrupt->error().find("truncated"), std::string::npos);
}

TEST(BundleCreateRequest, ABundleNeverTakenIsUnloadedWithTheRequest) {
    auto request = AssetBundle::loadFromMemoryAsync(scriptBundle("untaken"));
    pumpTimes(1, 0);
    ASSERT_TRUE(request->bundle());
    // The request still owns the bundle here, so destroying it must unload the bundle, or the name
    // would stay taken.
    request.reset();
    EXPECT_FALSE(AssetBundle::isNameLoaded("untaken"));
}

TEST(AssetLoadRequest, EndsAtALaterPollWithTheAsset) {
    auto bundle = load(scriptBundle("async-assets"));
    // The type matters here too: without it "util" would give the text asset, which comes first.
    auto found = bundle->loadAssetAsync("util", AssetType::Texture);
    auto missing = bundle->loadAssetAsync("nothing");
    EXPECT_FALSE(found->isDone());
    EXPECT_EQ(found->progress(), 0.0f);
    EXPECT_FALSE(found->asset());

    pumpTimes(1, 0);
    ASSERT_TRUE(found->isDone());
    EXPECT_EQ(found->progress(), 1.0f);
    EXPECT_EQ(found->assetAs<TextureAsset>()->height(), 32);
    // The finished request holds a texture, so reading it as text gives null.
    EXPECT_FALSE(found->assetAs<TextAsset>());
    // Not finding the asset still counts as done; the null asset is what tells the caller.
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->asset());
}

}  // namespace
}  // namespace keel::platform
