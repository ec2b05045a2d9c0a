#pragma once

#include <cstdint>

namespace keel::platform {

// The engine's cache of bundles downloaded by (URL, hash).
// Declared here so the store can clear it; implemented with the bundle loader.
class DownloadCache {
public:
    static DownloadCache& shared();

    void setMaximumAvailableStorageSpace(std::int64_t bytes);
    std::int64_t maximumAvailableStorageSpace() const;
    // Removes every cached bundle; true when the cache is empty afterwards.
    bool clearCache();
};

}  // namespace keel::platform
