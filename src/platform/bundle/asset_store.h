#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/bundle/asset.h"

namespace keel::platform {

// Owns every asset object loaded from a bundle (the engine's asset memory).
// Callers hold weak handles. A bundle unloaded with its loaded objects
// destroys the ones it loaded; a bundle unloaded without them leaves them
// here, alive, for the rest of the process. Main thread only.
class AssetStore {
public:
    static AssetStore& shared();

    Handle<Asset> adopt(std::unique_ptr<Asset> asset);
    // Destroys the asset; its handles read as none. Nothing for a dead handle.
    void destroy(Handle<Asset> asset);
    template <class T>
    void destroy(const Handle<T>& asset) {
        destroy(Handle<Asset>(asset.get()));
    }
    std::size_t size() const { return assets_.size(); }

private:
    AssetStore();
    static std::uint64_t keyOf(ObjectId id) {
        return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
    }

    std::unordered_map<std::uint64_t, std::unique_ptr<Asset>> assets_;
};

}  // namespace keel::platform
