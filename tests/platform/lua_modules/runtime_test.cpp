/*
 * Checks the runtime services that scripts use: the clock, quitting, the device and folders, the
 * debug log and the saved preferences. Most tests change a value on one side, from Lua or from
 * C++, and read it on the other. Device, folders and preferences are shared by the whole process,
 * so the tests that change them save and restore them or clear them at the end. The world belongs
 * to the fixture and moves only when a test steps it.
 */
#include <string>

#include "engine_fixture.h"
#include "platform/device/device.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/prefs/preferences.h"
#include "support/temp_folder.h"

namespace keel::platform {
namespace {

using RuntimeTest = testing::EngineFixture;

TEST_F(RuntimeTest, TimeFollowsTheWorldClock) {
    // Steps of 0.25 and a scale of 0.5 have exact binary values, so the sums below can be compared
    // for equality.
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(number("return Engine.Time.deltaTime"), 0.25);
    EXPECT_EQ(number("return Engine.Time.time"), 0.5);
    EXPECT_EQ(number("return Engine.Time.frameCount"), 2);
    EXPECT_EQ(number("return Engine.Time.fixedDeltaTime"), 0.02);

    run("Engine.Time.timeScale = 0.5");
    EXPECT_EQ(world.clock().timeScale, 0.5);
    // The scale applies from this step on: 0.25 * 0.5 = 0.125 is added to the 0.5 already counted,
    // giving 0.625, while the unscaled time goes from 0.5 to 0.75.
    world.step(0.25);
    EXPECT_EQ(number("return Engine.Time.deltaTime"), 0.125);
    EXPECT_EQ(number("return Engine.Time.unscaledDeltaTime"), 0.25);
    EXPECT_EQ(number("return Engine.Time.time"), 0.625);
    EXPECT_EQ(number("return Engine.Time.unscaledTime"), 0.75);
    EXPECT_EQ(number("return Engine.Time.timeScale"), 0.5);
    EXPECT_EQ(errorOf("Engine.Time.deltaTime = 1"), "variable 'deltaTime' of Time is read-only");
}

TEST_F(RuntimeTest, TimeScaleRefusesNegativeAndNonFiniteValues) {
    // An accepted value comes first, so that each refused write can be seen to leave it alone.
    run("Engine.Time.timeScale = 0.5");
    struct Refused {
        const char* value;
        const char* shown;
    } const rows[] = {
        {"0/0", "nan"}, {"-1", "-1"}, {"-0.25", "-0.25"}, {"1/0", "inf"}, {"-1/0", "-inf"}};
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(errorOf(std::string("Engine.Time.timeScale = ") + row.value),
                  std::string("Engine.Time.timeScale expects a finite number of 0 or more, got ") +
                      row.shown);
        EXPECT_EQ(world.clock().timeScale, 0.5);
    }
    // Zero is the lowest value accepted; it stops scaled time.
    run("Engine.Time.timeScale = 0");
    EXPECT_EQ(world.clock().timeScale, 0.0);
}

TEST_F(RuntimeTest, QuitAsksTheWorldToStopWithAnExitCode) {
    EXPECT_FALSE(world.quitRequested());
    run("Engine.Application.Quit(3)");
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(world.exitCode(), 3);
    // A call without a code means 0, and it replaces the 3 of the call before, so the last call
    // decides.
    run("Engine.Application.Quit()");
    EXPECT_EQ(world.exitCode(), 0);
    run("Engine.Application.Quit(255)");
    EXPECT_EQ(world.exitCode(), 255);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(RuntimeTest, QuitWithACodeOutside0To255IsLoggedAndExitsWith1) {
    // The second column is the number as the message prints it: 0/0 becomes nan and 1e300 becomes
    // 1e+300.
    struct Refused {
        const char* code;
        const char* shown;
    } const rows[] = {
        {"256", "256"}, {"-1", "-1"}, {"2.5", "2.5"}, {"0/0", "nan"}, {"1e300", "1e+300"}};
    for (const Refused& row : rows) {
        SCOPED_TRACE(row.code);
        // Sets the exit code back to 0, so that the 1 checked below comes from this row's call and
        // not from the row before.
        run("Engine.Application.Quit(0)");
        log.clear();
        run(std::string("Engine.Application.Quit(") + row.code + ")");
        EXPECT_EQ(world.exitCode(), 1);
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{std::string("Engine.Application.Quit: exit code ") +
                                           row.shown + " is outside 0..255; exiting with 1"});
    }
}

// Copies the process-wide device and folders before the test body runs and puts them back
// afterwards, even when an assertion has ended the test early.
class DeviceAndFolders : public testing::EngineFixture {
protected:
    DeviceAndFolders() : savedDevice(Device::current()), savedFolders(AppFolders::current()) {}
    ~DeviceAndFolders() override {
        Device::current() = savedDevice;
        AppFolders::current() = savedFolders;
    }

    Device savedDevice;
    AppFolders savedFolders;
};

TEST_F(DeviceAndFolders, ApplicationAndScreenReadTheDevice) {
    Device::current().appVersion = "2.4.1";
    Device::current().screenWidth = 1920;
    Device::current().screenHeight = 1080;
    Device::current().dpi = 320;
    // The order is packaged, persistent, data, as the three folder checks below show.
    AppFolders::current() = {"/content", "/persistent", "/data"};

    EXPECT_EQ(text("return Engine.Application.version"), "2.4.1");
    EXPECT_EQ(text("return Engine.Application.packagedFolder"), "/content");
    EXPECT_EQ(text("return Engine.Application.persistentFolder"), "/persistent");
    EXPECT_EQ(text("return Engine.Application.dataFolder"), "/data");
    EXPECT_EQ(value("Engine.Application.platform"), "LinuxPlayer");
    // Checks both sizes with one number: 1920 * 10000 + 1080 = 19201080.
    EXPECT_EQ(number("return Engine.Screen.width * 10000 + Engine.Screen.height"), 19201080);
    EXPECT_EQ(number("return Engine.Screen.dpi"), 320);

    run("Engine.Screen.sleepTimeout = -1");
    EXPECT_EQ(Device::current().sleepTimeout, Device::kNeverSleep);
    EXPECT_EQ(errorOf("Engine.Screen.width = 5"), "variable 'width' of Screen is read-only");
}

TEST_F(RuntimeTest, DebugWritesToTheEngineLog) {
    // A table is logged through its __tostring, and a number as its text. LogError goes to the
    // errors and not to the infos, which is why the two lists are checked apart.
    run("Engine.Debug.Log('hello') Engine.Debug.Log(42) Engine.Debug.LogError('broken') "
        "Engine.Debug.Log(setmetatable({}, {__tostring = function() return 'thing' end}))");
    EXPECT_EQ(log.infos(), (std::vector<std::string>{"hello", "42", "thing"}));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"broken"}));
}

TEST_F(RuntimeTest, PreferencesKeepIntegersAndSaveThem) {
    test::TempFolder folder;
    // Points the shared store at an empty temporary folder, so that 'coins' is missing at first
    // and GetInt gives 0 or the default passed to it.
    Preferences::shared().open(folder.path());
    EXPECT_EQ(number("return Engine.Preferences.GetInt('coins')"), 0);
    EXPECT_EQ(number("return Engine.Preferences.GetInt('coins', 7)"), 7);
    // The fraction is dropped, not rounded: 12.9 is kept as 12.
    run("Engine.Preferences.SetInt('coins', 12.9)");
    EXPECT_EQ(Preferences::shared().getInt("coins"), 12);
    EXPECT_TRUE(truth("Engine.Preferences.HasKey('coins')"));
    EXPECT_TRUE(truth("Engine.Preferences.Save()"));
    const auto saved = readWholeFile(folder.file("prefs.json"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(saved->begin(), saved->end()), R"({"coins":12})");

    run("Engine.Preferences.DeleteAll()");
    EXPECT_FALSE(truth("Engine.Preferences.HasKey('coins')"));
    // Opening the folder again reads the file, which still holds the 12 written by Save, because
    // DeleteAll changed only the values in memory.
    Preferences::shared().open(folder.path());
    EXPECT_EQ(Preferences::shared().getInt("coins"), 12) << "DeleteAll is saved by Save only";
    // The store outlives this test, so its values are cleared for the tests that follow.
    Preferences::shared().deleteAll();
}

}  // namespace
}  // namespace keel::platform
