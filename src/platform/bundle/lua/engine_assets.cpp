/*
 * Gives Lua scripts the typed asset classes, the bundle class and a loader for built-in texts. A
 * script gets an asset through a bundle's LoadAsset or through Load on Engine.Resources, and can
 * name the kind it wants by an asset class, whose table holds the matching AssetType value.
 * Instantiate goes further: it loads a template, parses its JSON and builds scene objects from the
 * tree. The failures checked on that path reach the script as LuaError with the template's name.
 * Built-in texts are cached in one object that both Load overloads share.
 */
#include "platform/bundle/lua/engine_assets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/asset.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/fs/resources.h"
#include "platform/json/json_limits.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/asset_type_value.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_template.h"
#include "platform/scene/world.h"

namespace keel::platform {

// A sprite's rectangle as an Engine.Rect.
template <>
struct LuaValue<SpriteAsset::Rect> {
    // Copies the four numbers into a Rect and leaves the rest to that type's own conversion. This
    // specialisation has to stand above registerAssetClasses, whose rect getter needs it.
    static void rawPush(lua_State* L, const SpriteAsset::Rect& r) {
        LuaValue<Rect>::rawPush(L, Rect{r.x, r.y, r.width, r.height});
    }
    static int push(lua_State* L, const SpriteAsset::Rect& rect) {
        return detail::pushProtected(L, rect);
    }
};

namespace {

// Carries the arguments of setAssetTypeField through a void pointer. tableRef is the class table's
// reference in the Lua registry.
struct AssetTypeJob {
    int tableRef;
    AssetType type;
};

// Must run under protectedRun, since lua_pushstring and lua_rawset can raise a Lua error when
// memory runs out.
int setAssetTypeField(lua_State* L, void* data) {
    const auto* job = static_cast<const AssetTypeJob*>(data);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->tableRef);
    lua_pushstring(L, kAssetTypeField);
    rawPushEnumValue(L, job->type);
    // The stack holds table, key and value, so the table is at -3. A raw set bypasses any
    // __newindex on the class table; it takes key and value, and the pop below removes the table.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

// An asset class: its class table carries its asset type's enumeration value,
// so that scripts pass the class itself where an asset type is asked for.
template <class T>
class AssetClass {
public:
    AssetClass(ClassRegistry& registry, std::string_view path, AssetType type)
        : binder_(registry, path) {
        // The binder has to be built before this point, because its tableRef says which table
        // receives the field. A Lua error is turned into a C++ exception with the same text.
        AssetTypeJob job{binder_.info().tableRef, type};
        if (protectedRun(registry.state(), setAssetTypeField, &job, 0, 0) != 0)
            throw LuaError(popErrorText(registry.state()));
    }
    // Lets the registration chain continue on the wrapped binder. The temporary AssetClass lives
    // until the end of the full statement, so the chained calls work on a live binder.
    ClassBinder<T>* operator->() { return &binder_; }

private:
    ClassBinder<T> binder_;
};

// Registers the enumeration first, then Engine.Asset, then the classes that name Asset as their
// base. A new asset kind needs its own AssetType value here, as that is what its class table
// stands for.
void registerAssetClasses(ClassRegistry& registry) {
    registerEnumeration<AssetType>(registry, Expose::Hidden);
    // The base class stands for any type.
    AssetClass<Asset>(registry, "Engine.Asset", AssetType::Any)
        ->base<Object>()
        .readOnly("name", [](Asset& a) -> const std::string& { return a.name(); })
        .readOnly("path", [](Asset& a) -> const std::string& { return a.path(); })
        .toText(
            [](Asset& a) { return a.name() + " (" + std::string(assetTypeName(a.type())) + ")"; });
    AssetClass<TextAsset>(registry, "Engine.TextAsset", AssetType::Text)
        ->base<Asset>()
        .readOnly("text", [](TextAsset& a) { return a.text(); })
        .readOnly("bytes", [](TextAsset& a) {
            // Each read of bytes makes a new array, so a script that changes it leaves the asset
            // as it was, and two reads never share storage. Scripts that loop over the bytes
            // should keep the result in a local.
            return ByteArray::copyOf(std::span<const std::uint8_t>(a.bytes()));
        });
    AssetClass<TextureAsset>(registry, "Engine.Texture", AssetType::Texture)
        ->base<Asset>()
        .readOnly("width", [](TextureAsset& a) { return a.width(); })
        .readOnly("height", [](TextureAsset& a) { return a.height(); });
    // textureName is the texture's name as text, not a texture asset; rect goes through the
    // LuaValue specialisation above.
    AssetClass<SpriteAsset>(registry, "Engine.Sprite", AssetType::Sprite)
        ->base<Asset>()
        .readOnly("textureName", [](SpriteAsset& a) -> const std::string& { return a.texture(); })
        .readOnly("rect", [](SpriteAsset& a) { return a.rect(); });
    AssetClass<TemplateAsset>(registry, "Engine.Template", AssetType::Template)->base<Asset>();
    AssetClass<SceneAsset>(registry, "Engine.SceneAsset", AssetType::Scene)->base<Asset>();
    AssetClass<AudioClipAsset>(registry, "Engine.AudioClip", AssetType::AudioClip)
        ->base<Asset>()
        .readOnly("length", [](AudioClipAsset& a) { return a.length(); })
        .readOnly("frequency", [](AudioClipAsset& a) { return a.frequency(); })
        .readOnly("channels", [](AudioClipAsset& a) { return a.channels(); });
    AssetClass<VideoClipAsset>(registry, "Engine.VideoClip", AssetType::VideoClip)
        ->base<Asset>()
        .readOnly("length", [](VideoClipAsset& a) { return a.length(); })
        .readOnly("width", [](VideoClipAsset& a) { return a.width(); })
        .readOnly("height", [](VideoClipAsset& a) { return a.height(); });
    AssetClass<FontAsset>(registry, "Engine.Font", AssetType::Font)
        ->base<Asset>()
        .readOnly("fontName", [](FontAsset& a) -> const std::string& { return a.fontName(); })
        .readOnly("fontSize", [](FontAsset& a) { return a.size(); });
    AssetClass<TextAnimationPresetAsset>(registry, "Engine.TextAnimationPreset",
                                         AssetType::TextAnimationPreset)
        ->base<Asset>();
    AssetClass<BundleManifest>(registry, "Engine.BundleManifest", AssetType::Manifest)
        ->base<Asset>()
        .method(
            "GetAllAssetBundles",
            [](BundleManifest& m) -> const std::vector<std::string>& { return m.bundleNames(); })
        .method(
            "GetAllDependencies",
            [](BundleManifest& m, const std::string& bundle) -> const std::vector<std::string>& {
                return m.allDependencies(bundle);
            })
        .method("GetAssetBundleHash", [](BundleManifest& m, const std::string& bundle) {
            // Lua gets the hash as text, so scripts can compare two hashes with plain string
            // equality.
            return m.hash(bundle).toString();
        });
}

// A copy of the bundle's template asset under parent (none: a root), its
// template fields naming other templates of the same bundle.
SceneObject& instantiateTemplate(AssetBundle& bundle, const std::string& name,
                                 SceneObject* parent) {
    // The handle is empty when the bundle yields no template for this name, which must be caught
    // before asset->json() below.
    const Handle<TemplateAsset> asset = bundle.loadAsset<TemplateAsset>(name);
    if (!asset)
        throw LuaError("no template '" + name + "' in bundle '" + bundle.name() + "'");
    std::string error;
    std::optional<Json> tree = parseJsonBounded(asset->json(), &error);
    if (!tree)
        throw LuaError("template '" + name + "' is unreadable: " + error);
    // The parsed tree is moved in, so it must not be used after this call. The context carries a
    // handle to the bundle, through which nested template names are looked up.
    const auto made = SceneTemplate::fromTree(std::move(*tree), asset->name(),
                                              BuildContext{Handle<Object>(&bundle)});
    // A copy must live in the same world as its parent; only a root copy goes to the current
    // world.
    World& world = parent ? parent->world() : currentWorld();
    // Both a template that cannot be made and an instantiate that returns null end as a null copy,
    // so the one check below covers the two cases.
    SceneObject* copy = made ? made->instantiate(world, parent) : nullptr;
    if (!copy)
        throw LuaError("template '" + name + "' could not be built (see the log)");
    return *copy;
}

void registerAssetBundle(ClassRegistry& registry) {
    ClassBinder<AssetBundle>(registry, "Engine.AssetBundle")
        .base<Object>()
        .readOnly("name", [](AssetBundle& b) -> const std::string& { return b.name(); })
        .method("Contains",
                [](AssetBundle& b, const std::string& name) { return b.contains(name); })
        .method("LoadAsset",
                overloads([](AssetBundle& b, const std::string& name) { return b.loadAsset(name); },
                          [](AssetBundle& b, const std::string& name, AssetType type) {
                              // A script may write LoadAsset("hero", Engine.Sprite): the class
                              // stands for its AssetType through the field set by
                              // setAssetTypeField.
                              return b.loadAsset(name, type);
                          }))
        .method("Instantiate", overloads(
                                   [](AssetBundle& b, const std::string& name) -> SceneObject& {
                                       // With no parent given, the copy becomes a root object.
                                       return instantiateTemplate(b, name, nullptr);
                                   },
                                   [](AssetBundle& b, const std::string& name,
                                      SceneObject* parent) -> SceneObject& {
                                       return instantiateTemplate(b, name, parent);
                                   }))
        .method("GetAllAssetNames", [](AssetBundle& b) { return b.assetNames(); })
        .method("GetAllScenePaths", [](AssetBundle& b) { return b.sceneNames(); })
        .method("Unload", [](AssetBundle& b,
                             bool unloadAllLoadedObjects) { b.unload(unloadAllLoadedObjects); })
        .toText([](AssetBundle& b) { return b.name(); });
}

// The built-in resources that one VM's scripts loaded, each made once and
// kept as long as the VM. They are texts, so only the text type (or any type)
// finds one.
class BuiltinResources {
public:
    // Returns a pointer that this object owns, or null when the type is not served or no such text
    // exists.
    TextAsset* load(const std::string& name, AssetType type) {
        // Checked before the cache, so asking for a sprite gives null even when a text of that
        // name is already loaded.
        if (type != AssetType::Text && type != AssetType::Any)
            return nullptr;
        // The key is the name alone, so a load as Text and a load as Any return the same asset.
        if (auto found = loaded_.find(name); found != loaded_.end())
            return found->second.get();
        // A miss is not remembered: the next load of the same name asks Resources again.
        std::optional<std::string> text = Resources::loadText(name);
        if (!text)
            return nullptr;
        // The asset is made with the suffix but cached without it: loading "credits" creates
        // "credits.txt" under the key "credits".
        auto asset = std::make_unique<TextAsset>(name + ".txt", Bytes(text->begin(), text->end()));
        return loaded_.emplace(name, std::move(asset)).first->second.get();
    }

private:
    // Entries are only ever added. Each asset sits behind its own pointer, so pointers already
    // handed out stay valid as the map grows.
    std::map<std::string, std::unique_ptr<TextAsset>> loaded_;
};

void registerResources(ClassRegistry& registry) {
    // Both Load functions capture this pointer, which keeps the cache alive as long as either
    // function exists. Each call of registerResources starts a separate cache.
    auto resources = std::make_shared<BuiltinResources>();
    LibraryBinder(registry, "Engine.Resources")
        .function("Load", overloads(
                              [resources](const std::string& name) {
                                  return resources->load(name, AssetType::Any);
                              },
                              [resources](const std::string& name, AssetType type) {
                                  return resources->load(name, type);
                              }))
        // Nothing to unload: built-in resources stay while the VM lives.
        .function("UnloadUnusedAssets", [] {});
}

// No asset of this kind exists here; the class table is for scripts that name it.
struct DataAssetClass {};

}  // namespace

// Asset classes go in before the bundle and resource functions that return such assets.
void registerEngineAssets(ClassRegistry& registry) {
    registerAssetClasses(registry);
    registerAssetBundle(registry);
    registerResources(registry);
    ClassBinder<DataAssetClass>(registry, "Engine.DataAsset");
}

}  // namespace keel::platform
