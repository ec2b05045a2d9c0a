#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace keel::platform {

class ClassRegistry;

// A map from text to signed 16-bit integer, in ordinal key order. The scripts
// build bundle life tables with it.
class PreloadDic {
public:
    using Map = std::map<std::string, std::int16_t, std::less<>>;

    // Throws std::out_of_range when the key is missing.
    std::int16_t get(std::string_view key) const;
    void set(std::string_view key, std::int16_t value);
    // Throws std::invalid_argument when the key is present.
    void add(std::string_view key, std::int16_t value);
    bool remove(std::string_view key);
    void clear() { entries_.clear(); }

    std::optional<std::int16_t> find(std::string_view key) const;
    bool containsKey(std::string_view key) const { return entries_.contains(key); }
    bool containsValue(std::int16_t value) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    const Map& entries() const { return entries_; }
    Map::const_iterator begin() const { return entries_.begin(); }
    Map::const_iterator end() const { return entries_.end(); }

private:
    Map entries_;
};

// Registers PreloadDic for scripts:
//   PreloadDic.New(), New(capacity), New(capacity, comparer), New(comparer),
//     New(map, comparer), New(map); a comparer is nil or the text "ordinal"
//   get_Item(key), set_Item(key, value), Add(key, value), Clear(),
//   ContainsKey(key), ContainsValue(value), Remove(key),
//   TryGetValue(key, placeholder) -> found, value (0 when not found),
//   GetEnumerator(): for key, value in dic:GetEnumerator() do ... end
//     (over the entries as they were when it was made, in key order)
//   read-only Count, Keys and Values (Lua arrays), Comparer ("ordinal"), and
//   this (the map itself), and dic[key] / dic[key] = value for keys that are
//   no member name.
// Values are truncated to 16 bits (their low 16 bits).
void registerPreloadDic(ClassRegistry& registry);

}  // namespace keel::platform
