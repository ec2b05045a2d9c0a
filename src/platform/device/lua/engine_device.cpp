/*
 * Exposes the device model and the download cache to Lua as class tables, mostly of static
 * variables. The getters read Device::current() or DownloadCache::shared() at each access, so
 * scripts see later changes without registering again. The two setters check their range first and
 * throw LuaError, leaving the old value in place when the input is refused.
 */
#include "platform/device/lua/engine_device.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/bundle/download_cache.h"
#include "platform/device/device.h"
#include "platform/lua/lua_class.h"

namespace keel::platform {

// Returns a snapshot: a Resolution that a script already holds does not follow later changes to
// the device.
Resolution currentResolution() {
    const Device& device = Device::current();
    return {device.screenWidth, device.screenHeight, device.refreshRate};
}

namespace {

// Class tables with static variables only; these types have no objects.
struct SleepTimeoutStatics {};
// Each table needs a distinct type for its ClassBinder, even though the types are empty.
struct QualitySettingsStatics {};
struct SystemInfoStatics {};
struct CachingStatics {};

// Used for both the check and the error text, so the two stay in step.
constexpr int kMaxVSyncCount = 4;

void setVSyncCount(int count) {
    if (count < 0 || count > kMaxVSyncCount)
        throw LuaError("Engine.QualitySettings.vSyncCount expects 0 to " +
                       std::to_string(kMaxVSyncCount) + ", got " + std::to_string(count));
    Device::current().vSyncCount = count;
}

// Bytes are whole numbers; Lua numbers hold them exactly up to 2^53.
void setMaximumCacheSpace(double bytes) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // check must come before the cast, as converting an out-of-range double to an integer is
    // undefined.
    if (!(bytes >= 0 && bytes <= 9007199254740992.0))
        throw LuaError("Engine.Caching.maximumAvailableDiskSpace expects 0 to 2^53 bytes");
    // Fractions are dropped: 1000.7 is stored as 1000.
    DownloadCache::shared().setMaximumAvailableStorageSpace(
        static_cast<std::int64_t>(std::trunc(bytes)));
}

void registerResolution(ClassRegistry& registry) {
    ClassBinder<Resolution>(registry, "Engine.Resolution")
        .readOnly<&Resolution::width>("width")
        .readOnly<&Resolution::height>("height")
        .readOnly<&Resolution::refreshRate>("refreshRate")
        .toText([](const Resolution& r) {
            // With the default device this reads "1280 x 720 @ 60Hz".
            return std::to_string(r.width) + " x " + std::to_string(r.height) + " @ " +
                   std::to_string(r.refreshRate) + "Hz";
        });
    ClassBinder<SleepTimeoutStatics>(registry, "Engine.SleepTimeout")
        .staticReadOnly("NeverSleep", [] { return Device::kNeverSleep; })
        .staticReadOnly("SystemSetting", [] { return Device::kSystemSetting; });
}

// Nothing is drawn, so of the quality settings only the vertical sync count
// is kept (in the device model).
void registerQualitySettings(ClassRegistry& registry) {
    ClassBinder<QualitySettingsStatics>(registry, "Engine.QualitySettings")
        .staticVariable(
            "vSyncCount", [] { return Device::current().vSyncCount; }, &setVSyncCount);
}

void registerSystemInfo(ClassRegistry& registry) {
    ClassBinder<SystemInfoStatics>(registry, "Engine.SystemInfo")
        .staticReadOnly("deviceUniqueIdentifier", [] { return Device::current().deviceId; })
        .staticReadOnly("deviceModel", [] { return Device::current().deviceModel; })
        .staticReadOnly("deviceName", [] { return Device::current().deviceName; })
        .staticReadOnly("operatingSystem", [] { return Device::current().operatingSystem; })
        .staticReadOnly("systemMemorySize", [] { return Device::current().systemMemorySize; })
        .staticReadOnly("processorCount", [] { return Device::current().processorCount; });
}

// The engine's cache of bundles downloaded by URL.
void registerCaching(ClassRegistry& registry) {
    ClassBinder<CachingStatics>(registry, "Engine.Caching")
        .staticFunction("ClearCache", [] { return DownloadCache::shared().clearCache(); })
        .staticVariable(
            "maximumAvailableDiskSpace",
            [] {
                // Byte counts go out as double, the same form that setMaximumCacheSpace takes, so
                // a script can read the limit and write it back.
                return static_cast<double>(DownloadCache::shared().maximumAvailableStorageSpace());
            },
            &setMaximumCacheSpace)
        .staticReadOnly("spaceOccupied",
                        [] { return static_cast<double>(DownloadCache::shared().usedSpace()); });
}

}  // namespace

// Covers only the tables in this group; registerEngineRuntime registers Engine.Screen, whose
// currentResolution returns the Resolution bound here.
void registerEngineDevice(ClassRegistry& registry) {
    registerResolution(registry);
    registerQualitySettings(registry);
    registerSystemInfo(registry);
    registerCaching(registry);
}

}  // namespace keel::platform
