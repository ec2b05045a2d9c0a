#pragma once

#include <map>
#include <string>

namespace keel::platform {

// Integer player preferences, persisted as a small JSON file ("prefs.json") in
// the persistent folder. Values set are visible at once and written by save().
// Keys are UTF-8 texts, stored as they are; any other key is refused when set,
// so that the file can always be written.
class Preferences {
public:
    static Preferences& shared();

    // Reads the file in folder; a missing or broken file gives no values.
    void open(const std::string& folder);

    int getInt(const std::string& key, int defaultValue = 0) const;
    // Throws std::invalid_argument, changing nothing, for a key that is not
    // UTF-8 text.
    void setInt(const std::string& key, int value);
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    void deleteAll() { values_.clear(); }
    bool save() const;

private:
    std::string file_;
    std::map<std::string, int> values_;
};

}  // namespace keel::platform
