#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace keel {

namespace platform {
class World;
}

// Boots a packaged folder the way a device does and drives frames in real
// time: the first scene (build index 0) with its boot component, the resource
// start-up, the start scene, Lua.
struct AppOptions {
    std::string contentFolder;    // the app's packaged folder
    std::string dataFolder;       // the persistent folder
    std::uint64_t maxFrames = 0;  // 0: until asked to stop
    int fps = 60;
    bool realTime = true;  // false: no sleeping between frames
    // Called with the World before its first frame (the player's scripted input).
    std::function<void(platform::World&)> prepareWorld = nullptr;
};

class AppRunner {
public:
    explicit AppRunner(AppOptions options) : options_(std::move(options)) {}

    // Runs until the frame limit, a stop request or the scripts' quit.
    // Returns the process exit code; an error line is logged for a folder
    // that cannot be booted.
    int run();

    // Thread- and signal-safe: ends the run at the end of the current frame.
    static void requestStop() { stopRequested().store(true); }
    static std::atomic<bool>& stopRequested();

    // Called after every frame (keel-player drains its Java side there).
    void setAfterFrame(std::function<void()> fn) { afterFrame_ = std::move(fn); }

private:
    bool prepareFolders();
    bool loadBuildScenes();

    AppOptions options_;
    std::function<void()> afterFrame_;
};

// Registers every framework component type with the scene component registry.
void registerFrameworkComponents();

}  // namespace keel
