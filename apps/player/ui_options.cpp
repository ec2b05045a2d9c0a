#include "ui_options.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/scene/world.h"
#include "platform/ui/scripted_input.h"
#include "platform/ui/ui_system.h"
#include "profile/option_file.h"

namespace keel::player {
namespace {

constexpr int kMaxScreenSide = 16384;

bool parseSide(const std::string& text, int& out) {
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxScreenSide)
        return false;
    out = value;
    return true;
}

}  // namespace

bool parseScreenSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string::npos && parseSide(text.substr(0, x), width) &&
           parseSide(text.substr(x + 1), height);
}

bool applyUiOptions(const std::string& screen, const std::string& inputFile, AppOptions& options) {
    if (!screen.empty()) {
        int width = 0, height = 0;
        if (!parseScreenSize(screen, width, height)) {
            std::fprintf(stderr,
                         "keel-player: --screen %s: expected WIDTHxHEIGHT, each from 1 to %d\n",
                         screen.c_str(), kMaxScreenSide);
            return false;
        }
        platform::Device::current().screenWidth = width;
        platform::Device::current().screenHeight = height;
    }
    if (!inputFile.empty()) {
        std::string error;
        std::optional<std::vector<platform::ScriptedPointerEvent>> events;
        if (auto text = readOptionFile(inputFile, &error))
            events = platform::parseScriptedInput(*text, &error);
        if (!events) {
            std::fprintf(stderr, "keel-player: input file %s: %s\n", inputFile.c_str(),
                         error.c_str());
            return false;
        }
        auto shared =
            std::make_shared<std::vector<platform::ScriptedPointerEvent>>(std::move(*events));
        options.prepareWorld = [shared](platform::World& world) {
            platform::UiSystem::of(world).setScriptedInput(*shared);
        };
    }
    return true;
}

}  // namespace keel::player
