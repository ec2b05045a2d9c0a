// keel-player: runs a packaged game.
//   keel-player --content DIR [--data DIR] [--frames N] [--fps N] [--java-profile FILE]
//               [--screen WxH] [--input FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "net/net_crypto.h"
#include "platform/java/java_environment.h"
#include "platform/log/log.h"
#include "profile/desktop_java.h"
#include "startup/app_runner.h"
#include "storage/res_mgr.h"
#include "ui_options.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: keel-player --content DIR [--data DIR] [--frames N] [--fps N] "
                 "[--java-profile FILE] [--screen WxH] [--input FILE]\n");
}

std::string defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/keel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/keel";
    return ".keel-data";
}

bool parseCount(const char* text, long long min, long long& out) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (!end || *end != '\0' || value < min)
        return false;
    out = value;
    return true;
}

void onSignal(int) {
    keel::AppRunner::requestStop();
}

}  // namespace

int main(int argc, char** argv) {
    keel::AppOptions options;
    options.dataFolder = defaultDataFolder();
    std::string javaProfile;
    std::string screen, inputFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            usage();
            return 2;
        }
        const char* value = argv[++i];
        long long number = 0;
        if (arg == "--content") {
            options.contentFolder = value;
        } else if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--frames" && parseCount(value, 0, number)) {
            options.maxFrames = static_cast<std::uint64_t>(number);
        } else if (arg == "--fps" && parseCount(value, 1, number) && number <= 1000) {
            options.fps = static_cast<int>(number);
        } else if (arg == "--java-profile") {
            javaProfile = value;
        } else if (arg == "--screen") {
            screen = value;
        } else if (arg == "--input") {
            inputFile = value;
        } else {
            usage();
            return 2;
        }
    }
    if (options.contentFolder.empty()) {
        usage();
        return 2;
    }
    std::string profileError;
    std::optional<keel::player::JavaProfile> profile =
        keel::player::loadJavaProfile(javaProfile, &profileError);
    if (!profile) {
        std::fprintf(stderr, "keel-player: %s\n", profileError.c_str());
        return 2;
    }
    if (!keel::player::applyUiOptions(screen, inputFile, options))
        return 2;
    std::string keyError;
    if (!keel::ResMgr::ApplyKeySettings(keel::ResMgr::ProcessEnvironment, &keyError) ||
        !keel::NetCrypto::ApplyKeySettings(keel::NetCrypto::ProcessEnvironment, &keyError)) {
        std::fprintf(stderr, "keel-player: %s\n", keyError.c_str());
        return 1;
    }
    keel::platform::StderrLogSink sink;
    keel::platform::Log::engine().addSink(&sink);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    keel::platform::JavaEnvironment java;
    keel::player::DesktopJava desktopJava(java, std::move(*profile));
    keel::AppRunner runner(options);
    runner.setAfterFrame([&desktopJava] { desktopJava.afterFrame(); });
    int code = runner.run();
    keel::platform::Log::engine().removeSink(&sink);
    return code;
}
