#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keel::platform {

class ClassRegistry;

// A map from text to signed 16-bit integer that keeps its entries in the order
// they were added: enumeration, Keys and Values follow it, replacing a value
// keeps the entry's place, and a key removed and added again goes last. The
// scripts build bundle life tables with it, and the bundle manager preloads in
// that order.
class PreloadDic {
public:
    using Entry = std::pair<std::string, std::int16_t>;
    using Entries = std::vector<Entry>;

    // Throws std::out_of_range when the key is missing.
    std::int16_t get(std::string_view key) const;
    void set(std::string_view key, std::int16_t value);
    // Throws std::invalid_argument when the key is present.
    void add(std::string_view key, std::int16_t value);
    bool remove(std::string_view key);
    void clear();

    std::optional<std::int16_t> find(std::string_view key) const;
    bool containsKey(std::string_view key) const { return index_.contains(key); }
    bool containsValue(std::int16_t value) const;
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    const Entries& entries() const { return entries_; }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };

    void append(std::string_view key, std::int16_t value);

    Entries entries_;
    // Key -> position in entries_.
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// Registers PreloadDic for scripts:
//   PreloadDic.New(), New(capacity), New(capacity, comparer), New(comparer),
//     New(map, comparer), New(map); a comparer is nil or the text "ordinal"
//   get_Item(key), set_Item(key, value), Add(key, value), Clear(),
//   ContainsKey(key), ContainsValue(value), Remove(key),
//   TryGetValue(key, placeholder) -> found, value (0 when not found),
//   GetEnumerator(): for key, value in dic:GetEnumerator() do ... end
//     (over the entries as they were when it was made, in their order)
//   OnDeserialization(sender): nothing (a live map has no pending data)
//   GetObjectData(info, context): an error (no serialisation from scripts)
//   read-only Count, Keys and Values (Lua arrays), Comparer ("ordinal"), and
//   this (the map itself), and dic[key] / dic[key] = value for keys that are
//   no member name.
// Values are truncated to 16 bits (their low 16 bits).
void registerPreloadDic(ClassRegistry& registry);

}  // namespace keel::platform
