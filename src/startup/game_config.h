#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keel {

// The configuration packaged with the app: the built-in text "GameConfig",
// one JSON object with "ver", "ip", "port" and "build".
struct GameConfig {
    std::string ver;
    std::string ip;
    int port = 0;
    int build = 0;

    // Reads the built-in resource. A missing or broken text is logged and
    // gives the defaults, so the game still starts.
    static GameConfig load();
    // nullopt with a reason when the text is not a configuration object, a
    // field has the wrong type, or a number is out of its range (port 0..65535,
    // build a 32-bit signed integer, both whole numbers).
    static std::optional<GameConfig> parse(std::string_view text, std::string* error = nullptr);
};

}  // namespace keel
