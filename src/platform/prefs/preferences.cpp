#include "platform/prefs/preferences.h"

#include "platform/fs/files.h"
#include "platform/json/json.h"
#include "platform/log/log.h"

namespace keel::platform {

Preferences& Preferences::shared() {
    static Preferences prefs;
    return prefs;
}

void Preferences::open(const std::string& folder) {
    file_ = folder + "/prefs.json";
    values_.clear();
    auto bytes = readWholeFile(file_);
    if (!bytes)
        return;
    Json doc = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!doc.is_object()) {
        logError("player preferences unreadable, starting empty: " + file_);
        return;
    }
    for (auto& [key, value] : doc.items()) {
        if (value.is_number_integer())
            values_[key] = value.get<int>();
    }
}

int Preferences::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void Preferences::setInt(const std::string& key, int value) {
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
