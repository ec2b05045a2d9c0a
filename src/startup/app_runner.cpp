/*
 * Boots the content folder, steps the world frame by frame and turns the way the run ended into a
 * process exit code. The order in run() matters: prepareFolders sets the current folders that
 * loadBuildScenes reads from, and the scene list and component types are in place before scene 0
 * is loaded. After the loop the quit notice goes out first, so what its handlers change can still
 * be saved with the preferences.
 */
#include "startup/app_runner.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/bundle/download_cache.h"
#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "script_host/lua_start.h"
#include "startup/frame_pacer.h"
#include "startup/framework_install.h"
#include "startup/game_mgr.h"
#include "startup/script_classes_install.h"
#include "startup/update_run_report.h"

namespace keel {
namespace {

namespace fs = std::filesystem;

// With /work as the current folder, "data/" becomes "/work/data". Trailing slashes go because
// callers append "/builtin/..." to the result; a lone "/" stays. If the path cannot be made
// absolute, it is used as given.
std::string absolute(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    std::string text = (ec ? fs::path(path) : p.lexically_normal()).string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// A process returns 0 to 255; the system would keep only the low byte of any
// other code, so 256 would pass for success.
int exitStatus(int code) {
    if (code >= 0 && code <= 255)
        return code;
    platform::logError("exit code " + std::to_string(code) + " is outside 0..255; exiting with 1");
    return 1;
}

// No GameMgr or no Lua host yet counts as not failed.
bool scriptStartFailed() {
    GameMgr* game = GameMgr::Active.get();
    LuaStart* host = game ? game->luaHost() : nullptr;
    return host && host->startFailed();
}

}  // namespace

void registerFrameworkComponents() {
    platform::Installer installer =
        platform::Installer::forComponents(platform::ComponentRegistry::shared());
    installFramework(installer);
}

// One flag for the whole process. A stop requested before the loop begins ends it with no frame
// stepped.
std::atomic<bool>& AppRunner::stopRequested() {
    static std::atomic<bool> flag{false};
    return flag;
}

bool AppRunner::prepareFolders() {
    platform::AppFolders folders;
    folders.packaged = absolute(options_.contentFolder);
    folders.persistent = absolute(options_.dataFolder);
    folders.data = folders.packaged;
    std::error_code ec;
    if (!fs::is_directory(folders.packaged, ec)) {
        platform::logError("content folder not found: " + folders.packaged);
        return false;
    }
    // The error code is tested, not the return value, which is false also when the folder already
    // exists.
    fs::create_directories(folders.persistent, ec);
    if (ec) {
        platform::logError("data folder cannot be made: " + folders.persistent + ": " +
                           ec.message());
        return false;
    }
    // Set only once both folders are usable, so a failed start leaves the current folders as they
    // were.
    platform::AppFolders::current() = folders;
    platform::Preferences::shared().open(folders.persistent);
    return true;
}

bool AppRunner::loadBuildScenes() {
    const std::string path = platform::AppFolders::current().packaged + "/builtin/scenes.json";
    auto bytes = platform::readWholeFile(path);
    if (!bytes) {
        platform::logError("no build scenes: " + path);
        return false;
    }
    // Each scene may nest as deep as any JSON document; the list holding them adds two levels.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Measured ahead of the parse so that too deep a document gets its own log line.
    if (platform::jsonNestingDepth(text) > platform::kMaxJsonDepth + 2) {
        platform::logError("build scenes unreadable: " + path + ": nested too deep");
        return false;
    }
    const std::optional<platform::Json> doc =
        platform::parseJsonBounded(text, nullptr, platform::kMaxJsonDepth + 2);
    // Each test relies on the ones before it. An empty list is refused too, since run() needs a
    // scene 0.
    if (!doc || !doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array() ||
        (*doc)["scenes"].empty()) {
        platform::logError("build scenes unreadable: " + path);
        return false;
    }
    std::vector<std::string> scenes;
    // Order is kept: the first entry of the array becomes build index 0, the scene run() loads.
    for (const auto& scene : (*doc)["scenes"])
        scenes.push_back(scene.dump());
    platform::SceneManager::shared().setBuildScenes(std::move(scenes));
    return true;
}

// Counts the engine log's error lines while it lives.
class AppRunner::ErrorLineCounter : public platform::LogSink {
public:
    // The log holds this object's address from here until the destructor, hence no copying.
    ErrorLineCounter() { platform::Log::engine().addSink(this); }
    ~ErrorLineCounter() override { platform::Log::engine().removeSink(this); }
    ErrorLineCounter(const ErrorLineCounter&) = delete;
    ErrorLineCounter& operator=(const ErrorLineCounter&) = delete;

    void write(const platform::LogLine& line) override {
        if (line.level == platform::LogLevel::Error)
            ++count_;
    }
    std::uint64_t count() const { return count_; }

private:
    std::uint64_t count_ = 0;
};

int AppRunner::run() {
    if (!prepareFolders() || !loadBuildScenes())
        return exit_code::kCannotBoot;
    registerFrameworkComponents();
    installScriptClasses();
    platform::World world;
    // Runs before the first scene loads, so that scene already meets whatever the hook set up in
    // the world.
    if (options_.prepareWorld)
        options_.prepareWorld(world);
    ErrorLineCounter errors;  // the first scene's errors count as frame 0's
    if (!platform::SceneManager::shared().loadScene(world, 0, platform::SceneLoadMode::Single)) {
        return exit_code::kCannotBoot;
    }
    const int stopCode = frameLoop(world, errors);
    world.sendApplicationQuit();
    platform::DownloadCache::shared().flush();
    platform::Preferences::shared().save();
    // The scripts' quit code wins over the loop's result: a quit with 7 in a frame where
    // failOnError also ended the run returns 7, not 3.
    return world.quitRequested() ? exitStatus(world.exitCode()) : stopCode;
}

// The frames, until the limit, a stop request or the scripts' quit; the exit
// code of a run that the scripts did not quit.
int AppRunner::frameLoop(platform::World& world, const ErrorLineCounter& errors) {
    bool scriptFailed = false;
    FramePacer pacer(options_.fps);
    UpdateRunReport updateReport;
    for (std::uint64_t frame = 0; options_.maxFrames == 0 || frame < options_.maxFrames; ++frame) {
        if (stopRequested().load() || world.quitRequested())
            break;
        // Without real time each step gets the same nominal length, 1/60 s at 60 fps, and nothing
        // sleeps.
        world.step(options_.realTime ? pacer.beginFrame() : pacer.frameLength());
        pacer.endFrame();
        if (afterFrame_)
            afterFrame_();
        GameMgr* game = GameMgr::Active.get();
        updateReport.observe(game ? game->currentRun() : nullptr, world.clock().unscaledTime);
        // Once true it stays true, even if the GameMgr goes away later. The frames go on; only the
        // final exit code changes.
        scriptFailed = scriptFailed || scriptStartFailed();
        if (options_.failOnError && errors.count() > 0)
            return exit_code::kScriptError;
    }
    return scriptFailed ? exit_code::kScriptError : exit_code::kStopped;
}

}  // namespace keel
