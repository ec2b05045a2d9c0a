/*
 * Keeps integer preferences in memory and moves them to and from one JSON object file. open sets
 * the path and replaces the values, lookups and setInt work on the map alone, and save writes the
 * whole map. Before open is called the path is empty and save returns false.
 */
#include "platform/prefs/preferences.h"

#include <stdexcept>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/json/utf8.h"
#include "platform/log/log.h"

namespace keel::platform {

Preferences& Preferences::shared() {
    static Preferences prefs;
    return prefs;
}

void Preferences::open(const std::string& folder) {
    file_ = folder + "/prefs.json";
    // Cleared before the read, so the early returns below leave no values from a folder opened
    // earlier.
    values_.clear();
    auto bytes = readWholeFile(file_);
    if (!bytes)
        return;
    const auto doc = parseJsonBounded(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!doc || !doc->is_object()) {
        logError("player preferences unreadable, starting empty: " + file_);
        return;
    }
    for (const auto& [key, value] : doc->items()) {
        // Other kinds are skipped: from {"a": 3, "b": 1.5} only a is kept, and the next successful
        // save drops b from the file.
        if (value.is_number_integer())
            values_[key] = value.get<int>();
    }
}

int Preferences::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::setInt(const std::string& key, int value) {
    if (!isUtf8(key))
        throw std::invalid_argument("preference key is not UTF-8 text");
    values_[key] = value;
}

bool Preferences::save() const {
    if (file_.empty())
        return false;
    Json doc = Json::object();
    for (const auto& [key, value] : values_)
        doc[key] = value;
    std::string error;
    if (!replaceFileAtomically(file_, doc.dump(), &error)) {
        logError("player preferences not saved: " + error);
        return false;
    }
    return true;
}

}  // namespace keel::platform
