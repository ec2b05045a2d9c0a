#pragma once

#include <string>

#include "startup/app_runner.h"

namespace keel::player {

// --screen WxH: the display's resolution, each side from 1 to 16384 pixels.
bool parseScreenSize(const std::string& text, int& width, int& height);

// --screen and --input: sets the display, and reads the scripted pointer
// input into options (the World applies it at the start of each frame).
// On a bad value or file prints one "keel-player: ..." line to stderr and
// returns false.
bool applyUiOptions(const std::string& screen, const std::string& inputFile, AppOptions& options);

}  // namespace keel::player
