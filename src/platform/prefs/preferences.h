#pragma once

#include <map>
#include <string>

namespace keel::platform {

// Integer player preferences, persisted as a small JSON file ("prefs.json") in
// the persistent folder. Values set are visible at once and written by save().
class Preferences {
public:
    static Preferences& shared();

    // Reads the file in folder; a missing or broken file gives no values.
    void open(const std::string& folder);

    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteAll() { values_.clear(); }
    bool save() const;

private:
    std::string file_;
    std::map<std::string, int> values_;
};

}  // namespace keel::platform
