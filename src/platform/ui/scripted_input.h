#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui_system.h"

namespace keel::platform {

// A scripted pointer-input file: a JSON list of pointer events by frame,
//   [{"frame": 10, "type": "down", "x": 100, "y": 200},
//    {"frame": 11, "type": "move", "x": 140, "y": 200},
//    {"frame": 12, "type": "up", "x": 140, "y": 200, "pointer": 0}]
// frame: an integer from 1 (the first frame) on; type: "down", "move" or
// "up"; x, y: the screen position in pixels, origin bottom-left, finite
// numbers; pointer: optional, an integer from 0 to 9 (default 0). Events of
// one frame run in the order of the file. Other members are not allowed, so
// that a misspelt one is found.
//
// The events, or nothing with one line saying what is wrong, e.g.
//   event 3: "type" must be "down", "move" or "up"
std::optional<std::vector<ScriptedPointerEvent>> parseScriptedInput(std::string_view text,
                                                                    std::string* error);

}  // namespace keel::platform
