// keel-player: runs a packaged game, or builds a content source and runs it.
// keel-player --help lists the options.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "content_folder.h"
#include "net/net_crypto.h"
#include "platform/java/java_environment.h"
#include "platform/log/log.h"
#include "profile/desktop_java.h"
#include "startup/app_runner.h"
#include "storage/res_mgr.h"
#include "ui_options.h"

namespace {

std::string defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/keel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/keel";
    return ".keel-data";
}

void onSignal(int) {
    keel::AppRunner::requestStop();
}

// The engine log on stderr while it lives.
class StderrLog {
public:
    StderrLog() { keel::platform::Log::engine().addSink(&sink_); }
    ~StderrLog() { keel::platform::Log::engine().removeSink(&sink_); }
    StderrLog(const StderrLog&) = delete;
    StderrLog& operator=(const StderrLog&) = delete;

private:
    keel::platform::StderrLogSink sink_;
};

int play(keel::player::PlayerOptions options) {
    namespace exit_code = keel::exit_code;
    std::string profileError;
    std::optional<keel::player::JavaProfile> profile =
        keel::player::loadJavaProfile(options.javaProfile, &profileError);
    if (!profile) {
        std::fprintf(stderr, "keel-player: %s\n", profileError.c_str());
        return exit_code::kUsage;
    }
    if (!keel::player::applyUiOptions(options.screen, options.inputFile, options.app))
        return exit_code::kUsage;
    std::string keyError;
    if (!keel::ResMgr::ApplyKeySettings(keel::ResMgr::ProcessEnvironment, &keyError) ||
        !keel::NetCrypto::ApplyKeySettings(keel::NetCrypto::ProcessEnvironment, &keyError)) {
        std::fprintf(stderr, "keel-player: %s\n", keyError.c_str());
        return exit_code::kCannotBoot;
    }
    StderrLog log;
    std::optional<std::string> packaged =
        keel::player::packagedFolderFor(options.app.contentFolder, options.app.dataFolder);
    if (!packaged)
        return exit_code::kCannotBoot;
    options.app.contentFolder = *packaged;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    keel::platform::JavaEnvironment java;
    keel::player::DesktopJava desktopJava(java, std::move(*profile));
    keel::AppRunner runner(std::move(options.app));
    runner.setAfterFrame([&desktopJava] { desktopJava.afterFrame(); });
    return runner.run();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    keel::player::CommandLine line = keel::player::parseCommandLine(args, defaultDataFolder());
    switch (line.action) {
        case keel::player::CommandLine::Action::Help:
            std::fputs(keel::player::usageText().c_str(), stdout);
            return keel::exit_code::kStopped;
        case keel::player::CommandLine::Action::Refuse:
            std::fprintf(stderr, "keel-player: %s\n", line.error.c_str());
            return keel::exit_code::kUsage;
        case keel::player::CommandLine::Action::Run:
            break;
    }
    return play(std::move(line.options));
}
