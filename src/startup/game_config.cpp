#include "startup/game_config.h"

#include "platform/fs/resources.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace keel {
namespace {

template <class T>
bool readField(const platform::Json& doc, const char* key, T& out, std::string* error) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;  // absent: keep the default
    try {
        out = it->get<T>();
        return true;
    } catch (const std::exception&) {
        if (error)
            *error = std::string("\"") + key + "\" has the wrong type";
        return false;
    }
}

}  // namespace

std::optional<GameConfig> GameConfig::parse(std::string_view text, std::string* error) {
    platform::Json doc = platform::Json::parse(text, nullptr, false);
    if (!doc.is_object()) {
        if (error)
            *error = "not a JSON object";
        return std::nullopt;
    }
    GameConfig config;
    if (!readField(doc, "ver", config.ver, error) || !readField(doc, "ip", config.ip, error) ||
        !readField(doc, "port", config.port, error) ||
        !readField(doc, "build", config.build, error)) {
        return std::nullopt;
    }
    return config;
}

GameConfig GameConfig::load() {
    std::optional<std::string> text = platform::Resources::loadText("GameConfig");
    if (!text) {
        platform::logError("GameConfig missing from the built-in resources; using defaults");
        return {};
    }
    std::string error;
    if (auto config = parse(*text, &error))
        return *config;
    platform::logError("GameConfig unreadable (" + error + "); using defaults");
    return {};
}

}  // namespace keel
