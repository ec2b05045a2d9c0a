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
    int refreshRate = 60;   // Hz
    std::string deviceId = "keel-desktop-device";
    std::string appVersion = "1.0";
    // A language name as scripts' Engine.SystemLanguage spells it.
    std::string systemLanguage = "English";
    // What this machine says of itself (filled in by current()).
    std::string deviceModel = "Keel desktop";
    std::string deviceName;
    std::string operatingSystem;
    int systemMemorySize = 0;  // MiB
    int processorCount = 0;

    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;
    // The device, first with the host's name, system, memory and processors.
    static Device& current();
};

}  // namespace keel::platform
