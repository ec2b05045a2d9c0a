#pragma once

#include <string>

namespace keel::platform {

// What the app can learn about the device. Settable, so tests can play any display.
struct Device {
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpi = 160.0f;
    int vSyncCount = 0;
    int sleepTimeout = -2;  // -2: system setting; -1: never sleep
    std::string deviceId = "keel-desktop-device";
    std::string appVersion = "1.0";

    static constexpr int kNeverSleep = -1;
    static Device& current();
};

}  // namespace keel::platform
