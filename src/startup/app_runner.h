#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace keel {

namespace platform {
class World;
}

// keel-player's exit codes besides a code the scripts pass to Quit.
namespace exit_code {
inline constexpr int kStopped = 0;      // the frame limit or a signal ended a run without error
inline constexpr int kCannotBoot = 1;   // the folders, the build scenes or the first scene
inline constexpr int kUsage = 2;        // a command-line option or a file it names is refused
inline constexpr int kScriptError = 3;  // see AppRunner::run
}  // namespace exit_code

// Boots a packaged folder the way a device does and drives frames in real
// time: the first scene (build index 0) with its boot component, the resource
// start-up, the start scene, Lua.
struct AppOptions {
    std::string contentFolder;    // the app's packaged folder
    std::string dataFolder;       // the persistent folder
    std::uint64_t maxFrames = 0;  // 0: until asked to stop
    int fps = 60;
    bool realTime = true;  // false: no sleeping between frames
    // Ends the run at the end of the first frame in which an error line is logged.
    bool failOnError = false;
    // Called with the World before its first frame (the player's scripted input).
    std::function<void(platform::World&)> prepareWorld = nullptr;
};

class AppRunner {
public:
    explicit AppRunner(AppOptions options) : options_(std::move(options)) {}

    // Runs until the frame limit, a stop request or the scripts' quit.
    // Returns the process exit code: the scripts' quit code; kCannotBoot
    // after an error line for a folder that cannot be booted; kScriptError
    // when main.lua could not run, has no Main or Main raised, or when
    // failOnError ended the run; else kStopped.
    int run();

    // Thread- and signal-safe: ends the run at the end of the current frame.
    static void requestStop() { stopRequested().store(true); }
    static std::atomic<bool>& stopRequested();

    // Called after every frame (keel-player drains its Java side there).
    void setAfterFrame(std::function<void()> fn) { afterFrame_ = std::move(fn); }

private:
    class ErrorLineCounter;

    bool prepareFolders();
    bool loadBuildScenes();
    int frameLoop(platform::World& world, const ErrorLineCounter& errors);

    AppOptions options_;
    std::function<void()> afterFrame_;
};

// Registers every framework component type with the scene component registry.
void registerFrameworkComponents();

}  // namespace keel
