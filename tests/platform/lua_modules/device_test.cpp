/*
 * Checks the device-related parts of the Engine module: Application, SystemInfo, Screen,
 * QualitySettings and Caching. Most tests change the shared Device::current() in C++ and read it
 * from Lua, or write from Lua and look at the C++ side. The fixture puts the device back after
 * each test. The download cache is shared as well, but its test has to restore the limit itself.
 */
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/bundle/download_cache.h"
#include "platform/device/device.h"

namespace keel::platform {
namespace {

class DeviceModuleTest : public testing::EngineFixture {
protected:
    // Device::current() is shared by the whole process, so without this a test's edits would leak
    // into the next one.
    ~DeviceModuleTest() override { Device::current() = saved_; }

private:
    // Copied while the fixture is being built, before a test body can change anything.
    Device saved_ = Device::current();
};

TEST_F(DeviceModuleTest, ApplicationNamesADesktopPlayerOnALocalNetwork) {
    EXPECT_TRUE(truth("Engine.Application.platform == Engine.RuntimePlatform.LinuxPlayer"));
    // Enum values are single shared objects, so raw identity holds as well as equality.
    EXPECT_TRUE(truth("rawequal(Engine.Application.platform, Engine.RuntimePlatform.LinuxPlayer)"));
    EXPECT_EQ(value("Engine.Application.platform"), "LinuxPlayer");
    EXPECT_TRUE(truth("Engine.Application.platform ~= Engine.RuntimePlatform.Android"));
    EXPECT_EQ(value("Engine.Application.internetReachability"), "ReachableViaLocalAreaNetwork");
    EXPECT_EQ(value("Engine.LogType.Warning"), "Warning");
    EXPECT_EQ(errorOf("Engine.Application.platform = Engine.RuntimePlatform.Android"),
              "variable 'platform' of Application is read-only");
}

TEST_F(DeviceModuleTest, TheSystemLanguageIsTheDeviceModels) {
    struct Case {
        const char* device;
        const char* script;
    } const cases[] = {
        {"English", "English"},
        {"ChineseSimplified", "ChineseSimplified"},
        {"Klingon", "Unknown"},
        {"", "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // A language name without a matching enum member, such as Klingon, reads as Unknown and
        // raises no error.
        Device::current().systemLanguage = c.device;
        EXPECT_TRUE(truth(std::string("Engine.Application.systemLanguage == "
                                      "Engine.SystemLanguage.") +
                          c.script));
    }
}

TEST_F(DeviceModuleTest, SystemInfoAndTheScreenReadTheDeviceModel) {
    // This must be a reference: changes to a copy would not reach what the scripts read.
    Device& device = Device::current();
    device.deviceId = "id-7";
    device.deviceModel = "Model X";
    device.deviceName = "desk";
    device.operatingSystem = "Linux 6.1";
    device.systemMemorySize = 8192;
    device.processorCount = 8;
    device.screenWidth = 1920;
    device.screenHeight = 1080;
    device.refreshRate = 30;
    // The resolution text combines three fields set above, 1920, 1080 and 30. The resolutions list
    // is an ordinary Lua table, so its one entry sits at index 1.
    struct Case {
        const char* expression;
        const char* shown;
    } const cases[] = {
        {"Engine.SystemInfo.deviceUniqueIdentifier", "id-7"},
        {"Engine.SystemInfo.deviceModel", "Model X"},
        {"Engine.SystemInfo.deviceName", "desk"},
        {"Engine.SystemInfo.operatingSystem", "Linux 6.1"},
        {"Engine.SystemInfo.systemMemorySize", "8192"},
        {"Engine.SystemInfo.processorCount", "8"},
        {"Engine.Screen.currentResolution", "1920 x 1080 @ 30Hz"},
        {"Engine.Screen.currentResolution.refreshRate", "30"},
        {"#Engine.Screen.resolutions", "1"},
        {"Engine.Screen.resolutions[1].width", "1920"},
        {"Engine.SleepTimeout.SystemSetting", "-2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(c.expression), c.shown) << c.expression;
    run("Engine.Screen.sleepTimeout = Engine.SleepTimeout.NeverSleep");
    EXPECT_EQ(device.sleepTimeout, Device::kNeverSleep);
    EXPECT_FALSE(Device().processorCount > 0) << "only the current device describes the host";
    EXPECT_EQ(errorOf("Engine.SystemInfo.deviceModel = 'x'"),
              "variable 'deviceModel' of SystemInfo is read-only");
}

TEST_F(DeviceModuleTest, QualitySettingsKeepAVSyncCountOf0To4) {
    run("Engine.QualitySettings.vSyncCount = 2");
    EXPECT_EQ(Device::current().vSyncCount, 2);
    EXPECT_EQ(number("return Engine.QualitySettings.vSyncCount"), 2);
    // -1 and 5 lie just outside the range, and 1e10 does not fit in 32 bits; it must be refused
    // and not clamped or wrapped into a valid count.
    for (const char* refused : {"-1", "5", "1e10"}) {
        SCOPED_TRACE(refused);
        EXPECT_NE(errorOf(std::string("Engine.QualitySettings.vSyncCount = ") + refused)
                      .find("vSyncCount expects 0 to 4"),
                  std::string::npos);
    }
    EXPECT_NE(errorOf("Engine.QualitySettings.vSyncCount = 'x'"), "<no error>");
    // None of the refused assignments, the string included, may have changed the 2 set at the
    // start.
    EXPECT_EQ(Device::current().vSyncCount, 2);
}

TEST_F(DeviceModuleTest, CachingIsTheBundleDownloadCache) {
    DownloadCache& cache = DownloadCache::shared();
    // Kept for the last line of the test, since the fixture restores the device but not this
    // cache.
    const std::int64_t saved = cache.maximumAvailableStorageSpace();
    // Half a byte is dropped, so the limit becomes 1048576.
    run("Engine.Caching.maximumAvailableDiskSpace = 1048576.5");
    EXPECT_EQ(cache.maximumAvailableStorageSpace(), 1048576);
    EXPECT_EQ(number("return Engine.Caching.maximumAvailableDiskSpace"), 1048576);
    // The two divisions give NaN and infinity, and 2^60 is beyond 2^53, up to which a double holds
    // each whole number exactly.
    for (const char* refused : {"-1", "0/0", "1/0", "2^60"}) {
        SCOPED_TRACE(refused);
        EXPECT_NE(errorOf(std::string("Engine.Caching.maximumAvailableDiskSpace = ") + refused)
                      .find("expects 0 to 2^53 bytes"),
                  std::string::npos);
    }
    EXPECT_EQ(cache.maximumAvailableStorageSpace(), 1048576);
    EXPECT_EQ(number("return Engine.Caching.spaceOccupied"), cache.usedSpace());
    EXPECT_TRUE(truth("Engine.Caching.ClearCache()"));
    // Reached even if a check above fails, because EXPECT macros record a failure and carry on.
    cache.setMaximumAvailableStorageSpace(saved);
}

}  // namespace
}  // namespace keel::platform
