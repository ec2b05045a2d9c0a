#include "platform/bundle/download_cache.h"

namespace keel::platform {
namespace {
std::int64_t g_maximumSpace = 0;
}

DownloadCache& DownloadCache::shared() {
    static DownloadCache cache;
    return cache;
}

void DownloadCache::setMaximumAvailableStorageSpace(std::int64_t bytes) { g_maximumSpace = bytes; }
std::int64_t DownloadCache::maximumAvailableStorageSpace() const { return g_maximumSpace; }
bool DownloadCache::clearCache() { return true; }

}  // namespace keel::platform
