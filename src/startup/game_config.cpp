/*
 * Turns the built-in configuration text into a GameConfig, field by field, with strict checks on
 * type and range. load fetches the text and hands it to parse, which reads each key through
 * readText or readWholeNumber; these report a problem through fail. An absent key is no error and
 * leaves the field's default, while one bad field rejects the whole configuration, so load then
 * returns plain defaults rather than a half-filled result.
 */
#include "startup/game_config.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/fs/resources.h"
#include "platform/json/json_limits.h"
#include "platform/log/log.h"

namespace keel {
namespace {

// Returns false in every case, so a reader can store the reason and report failure in one
// statement; a null error just drops the text.
bool fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

bool readText(const platform::Json& doc, const char* key, std::string& out, std::string* error) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;  // absent: keep the default
    if (!it->is_string())
        return fail(error, std::string("\"") + key + "\" has the wrong type");
    out = it->get<std::string>();
    return true;
}

// A whole number within [min, max]. Converting a JSON number that does not fit
// straight to int would be undefined, so every number is checked first.
bool readWholeNumber(const platform::Json& doc, const char* key, std::int64_t min, std::int64_t max,
                     int& out, std::string* error) {
    auto it = doc.find(key);
    if (it == doc.end())
        return true;
    if (!it->is_number())
        return fail(error, std::string("\"") + key + "\" has the wrong type");
    std::optional<std::int64_t> value;
    // Unsigned values are compared with max before the cast, since one above the int64 range would
    // not survive it. For port, 70000 exceeds 65535, so value stays empty and the check below
    // rejects it. The comparison relies on max not being negative.
    if (it->is_number_unsigned()) {
        const std::uint64_t number = it->get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(max))
            value = static_cast<std::int64_t>(number);
    } else if (it->is_number_integer()) {
        value = it->get<std::int64_t>();
    } else {
        const double number = it->get<double>();
        // The range test comes before the cast, which would be undefined for a double too large
        // for int64. So 8080.0 is accepted as 8080, while 80.5 fails the trunc comparison.
        if (number >= static_cast<double>(min) && number <= static_cast<double>(max) &&
            number == std::trunc(number)) {
            value = static_cast<std::int64_t>(number);
        }
    }
    // Catches what the branches let through: a port of -1 arrives here as a signed value below
    // min.
    if (!value || *value < min || *value > max) {
        return fail(error, std::string("\"") + key + "\" is " + it->dump() +
                               ", not a whole number in " + std::to_string(min) + ".." +
                               std::to_string(max));
    }
    // Cannot lose digits, because both callers pass limits that fit a 32-bit int.
    out = static_cast<int>(*value);
    return true;
}

}  // namespace

std::optional<GameConfig> GameConfig::parse(std::string_view text, std::string* error) {
    std::optional<platform::Json> doc = platform::parseJsonBounded(text, error);
    if (!doc)
        return std::nullopt;
    if (!doc->is_object()) {
        fail(error, "not a JSON object");
        return std::nullopt;
    }
    GameConfig config;
    // The chain stops at the first failing field, so error keeps that field's reason.
    if (!readText(*doc, "ver", config.ver, error) || !readText(*doc, "ip", config.ip, error) ||
        !readWholeNumber(*doc, "port", 0, 65535, config.port, error) ||
        !readWholeNumber(*doc, "build", std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), config.build, error)) {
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
