#include "platform/bundle/asset_store.h"

namespace keel::platform {

AssetStore& AssetStore::shared() {
    static AssetStore store;
    return store;
}

AssetStore::AssetStore() {
    // The object table must outlive the assets destroyed with this store.
    ObjectTable::shared();
}

Handle<Asset> AssetStore::adopt(std::unique_ptr<Asset> asset) {
    Handle<Asset> handle(asset.get());
    if (asset)
        assets_.emplace(keyOf(asset->objectId()), std::move(asset));
    return handle;
}

void AssetStore::destroy(Handle<Asset> asset) {
    if (!asset)
        return;
    assets_.erase(keyOf(asset.id()));
}

}  // namespace keel::platform
