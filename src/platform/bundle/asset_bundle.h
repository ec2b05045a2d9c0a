#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/bundle/asset.h"
#include "platform/bundle/asset_names.h"
#include "platform/bundle/bundle_format.h"
#include "platform/bundle/bundle_manifest.h"
#include "platform/scene/object.h"
#include "platform/task/async_operation.h"
#include "platform/task/async_pump.h"

namespace keel::platform {

class AssetBundle;
class BundleCreateRequest;
class AssetLoadRequest;

struct BundleLoadResult {
    std::unique_ptr<AssetBundle> bundle;
    std::string error;  // why there is no bundle
    explicit operator bool() const { return bundle != nullptr; }
};

// A loaded bundle (see bundle_format.h for the container). Its owner holds it
// by unique_ptr; others hold weak handles. unload() ends it: its handles read
// as none, and every call on it from then on answers none, false or empty.
// Destroying a bundle that is still loaded unloads it without its objects.
//
// At most one bundle of a given name is loaded at a time: loading another
// while one is loaded fails with the reason "a bundle named 'x' is already
// loaded". Main thread only.
class AssetBundle final : public Object {
public:
    static BundleLoadResult loadFromMemory(Bytes bytes);
    static BundleLoadResult loadFromFile(const std::string& path);
    // Done at a later poll (the file is read there).
    static std::unique_ptr<BundleCreateRequest> loadFromMemoryAsync(Bytes bytes);
    static std::unique_ptr<BundleCreateRequest> loadFromFileAsync(std::string path);
    // Whether a bundle of this name is loaded now.
    static bool isNameLoaded(std::string_view bundleName);

    ~AssetBundle() override;

    // The name written into the container; kept after unload.
    const std::string& name() const { return name_; }
    bool isUnloaded() const { return unloaded_; }

    // Any asset or scene of this name (see AssetNameIndex for how names match).
    bool contains(std::string_view assetName) const;
    // The asset of this name and type (Any: of any type), loaded once and
    // then handed out again while it lives; none when there is no such asset
    // or its data does not fit its type (logged as an error line).
    Handle<Asset> loadAsset(std::string_view assetName, AssetType type = AssetType::Any);
    template <class T>
    Handle<T> loadAsset(std::string_view assetName) {
        return loadAsset(assetName, T::kType).template as<T>();
    }
    // Done at a later poll.
    std::unique_ptr<AssetLoadRequest> loadAssetAsync(std::string assetName,
                                                     AssetType type = AssetType::Any);
    // The manifest asset of a manifest bundle, or none.
    Handle<BundleManifest> loadManifest();

    // Full names of every asset except scenes, and of the scenes, in table order.
    std::vector<std::string> assetNames() const;
    std::vector<std::string> sceneNames() const;

    // Unloads the bundle. With true the assets loaded from it are destroyed
    // (their handles read as none); with false they stay alive.
    void unload(bool unloadAllLoadedObjects);

private:
    AssetBundle(ParsedBundle table, Bytes bytes);
    static BundleLoadResult create(Bytes bytes);
    std::optional<std::size_t> findEntry(std::string_view assetName, AssetType type) const;
    Handle<Asset> loadEntry(std::size_t index);
    std::vector<std::string> namesWhere(bool scenes) const;

    std::string name_;
    Bytes bytes_;
    ParsedBundle table_;
    AssetNameIndex index_;
    std::vector<Handle<Asset>> loaded_;  // per entry
    bool unloaded_ = false;
};

// Creation of a bundle from a file or from bytes; done at the first poll.
class BundleCreateRequest final : public AsyncOperation, public Pollable {
public:
    BundleCreateRequest(const BundleCreateRequest&) = delete;
    BundleCreateRequest& operator=(const BundleCreateRequest&) = delete;

    bool isDone() const override { return done_; }
    // None until done, and when the load failed or the bundle was taken.
    Handle<AssetBundle> bundle() const { return Handle<AssetBundle>(result_.bundle.get()); }
    // Ownership of the bundle; a bundle never taken is unloaded (without its
    // objects) with the request.
    std::unique_ptr<AssetBundle> takeBundle() { return std::move(result_.bundle); }
    // Why the load failed; empty otherwise.
    const std::string& error() const { return result_.error; }

    bool poll() override;

private:
    friend class AssetBundle;
    using Source = std::variant<std::string, Bytes>;  // a path or the bytes
    explicit BundleCreateRequest(Source source);

    Source source_;
    BundleLoadResult result_;
    bool done_ = false;
};

// An asynchronous asset load; done at the first poll.
class AssetLoadRequest final : public AsyncOperation, public Pollable {
public:
    AssetLoadRequest(Handle<AssetBundle> bundle, std::string assetName, AssetType type);
    AssetLoadRequest(const AssetLoadRequest&) = delete;
    AssetLoadRequest& operator=(const AssetLoadRequest&) = delete;

    bool isDone() const override { return done_; }
    // The asset, or none (not done, no such asset, or the bundle was unloaded).
    Handle<Asset> asset() const { return asset_; }
    template <class T>
    Handle<T> assetAs() const {
        return asset_.template as<T>();
    }

    bool poll() override;

private:
    Handle<AssetBundle> bundle_;
    std::string assetName_;
    AssetType type_;
    Handle<Asset> asset_;
    bool done_ = false;
};

}  // namespace keel::platform
