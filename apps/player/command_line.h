#pragma once

#include <span>
#include <string>
#include <string_view>

#include "startup/app_runner.h"

namespace keel::player {

// Everything keel-player's command line sets.
struct PlayerOptions {
    AppOptions app;
    std::string javaProfile;  // --java-profile FILE
    std::string screen;       // --screen WxH, checked by applyUiOptions
    std::string inputFile;    // --input FILE
};

// What a command line asks for: a run, the usage text, or nothing but one
// error line.
struct CommandLine {
    enum class Action { Run, Help, Refuse };
    Action action = Action::Refuse;
    PlayerOptions options;
    std::string error;  // Refuse: the reason, without the "keel-player: " prefix
};

// Reads the arguments after the program name. Each option is given at most
// once, as "--name value" or "--name=value"; --help (or -h) anywhere asks
// for the usage text. options.app.dataFolder starts as defaultDataFolder.
CommandLine parseCommandLine(std::span<const std::string_view> args,
                             const std::string& defaultDataFolder);

// The usage text, one option a line.
std::string usageText();

}  // namespace keel::player
