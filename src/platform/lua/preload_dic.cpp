/*
 * Implements a map from strings to 16-bit integers that remembers insertion order, and binds it to
 * Lua. The pairs sit in entries_ in order, while index_ gives each key's position there, so
 * adding, removing and clearing must change both together. Key lookups go through find, and
 * insertions through append once the key is known to be absent. The Lua members forward to these
 * methods, and enumeration, Keys and Values work on copies rather than on the live map.
 */
#include "platform/lua/preload_dic.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/lua/lua_class.h"

namespace keel::platform {

// A missing key is an error here; callers that expect absence use find instead.
std::int16_t PreloadDic::get(std::string_view key) const {
    if (std::optional<std::int16_t> value = find(key))
        return *value;
    throw std::out_of_range("the key '" + std::string(key) + "' is not in the PreloadDic");
}

// Overwriting a present key changes its value in place, so it keeps its position in the order; a
// new key goes to the end.
void PreloadDic::set(std::string_view key, std::int16_t value) {
    auto found = index_.find(key);
    if (found != index_.end())
        entries_[found->second].second = value;
    else
        append(key, value);
}

// Unlike set, this refuses a present key, and it checks before touching anything, so a refused
// call leaves the map as it was.
void PreloadDic::add(std::string_view key, std::int16_t value) {
    if (containsKey(key))
        throw std::invalid_argument("the key '" + std::string(key) +
                                    "' is already in the PreloadDic");
    append(key, value);
}

// The key must be absent: emplace would keep the old index entry for a duplicate, leaving the new
// pair in entries_ where no lookup finds it.
void PreloadDic::append(std::string_view key, std::int16_t value) {
    entries_.emplace_back(std::string(key), value);
    index_.emplace(std::string(key), entries_.size() - 1);
}

bool PreloadDic::remove(std::string_view key) {
    auto found = index_.find(key);
    if (found == index_.end())
        return false;
    // Copied out first, because erasing the index entry invalidates found.
    const std::size_t position = found->second;
    index_.erase(found);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    // Everything behind the gap moved down by one, so its stored positions must follow. Removing a
    // from a, b, c gives position 0, and the loop then sets b to 0 and c to 1. The cost therefore
    // grows with the number of entries after the removed one.
    for (std::size_t i = position; i < entries_.size(); ++i)
        index_.find(entries_[i].first)->second = i;
    return true;
}

void PreloadDic::clear() {
    entries_.clear();
    index_.clear();
}

std::optional<std::int16_t> PreloadDic::find(std::string_view key) const {
    auto found = index_.find(key);
    if (found == index_.end())
        return std::nullopt;
    return entries_[found->second].second;
}

// The index covers keys only, so this scans the entries until one matches.
bool PreloadDic::containsValue(std::int16_t value) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [value](const auto& entry) { return entry.second == value; });
}

namespace {

// The only key comparison PreloadDic knows: ordinal (byte-wise).
struct Comparer {};

// Walks a copy of the entries; called by Lua's generic for.
struct Enumerator {
    std::vector<std::pair<std::string, std::int16_t>> entries;
    std::size_t next = 0;

    // Returns the next pair as a copy, or no value once the entries run out, and repeated calls
    // after that give no value again. With two entries, next goes 0, 1, 2 and the third call ends
    // the walk.
    std::optional<std::pair<std::string, std::int16_t>> advance() {
        if (next >= entries.size())
            return std::nullopt;
        return entries[next++];
    }
};

using DicPtr = std::shared_ptr<PreloadDic>;

DicPtr withCapacity(std::int32_t capacity) {
    // The capacity is only checked for its sign; nothing is reserved, so 0 and 1000 both give the
    // same empty map.
    if (capacity < 0)
        throw std::invalid_argument("capacity must not be negative");
    return std::make_shared<PreloadDic>();
}

}  // namespace

template <>
struct LuaValue<Comparer> {
    using Stored = Comparer;
    // Accepts any string, not just the known name; an unknown one is rejected in get with an error
    // that quotes it. Numbers are refused, since the type itself is tested rather than
    // convertibility to a string.
    static bool is(lua_State* L, int i) {
        return lua_isnoneornil(L, i) || lua_type(L, i) == LUA_TSTRING;
    }
    static Comparer get(lua_State* L, int i, const CallSite& site) {
        if (lua_isnoneornil(L, i))
            return {};
        if (lua_type(L, i) != LUA_TSTRING)
            site.badArgument(L, i, "comparer");
        if (detail::stringAt(L, i) != "ordinal")
            throw LuaError("unknown comparer '" + std::string(detail::stringAt(L, i)) +
                           "' (PreloadDic compares \"ordinal\")");
        return {};
    }
    static Comparer pass(Comparer value) { return value; }
};

void registerPreloadDic(ClassRegistry& registry) {
    // Being callable lets the enumerator itself serve as the iterator of a generic for. The two
    // arguments Lua passes, state and control value, are ignored because the position is kept in
    // the enumerator.
    ClassBinder<Enumerator>(registry, "PreloadDicEnumerator", Expose::Hidden)
        .method("__call", [](Enumerator& e, LuaAny, LuaAny) { return e.advance(); });

    // The overloads taking a PreloadDic build an independent copy of it, and a comparer argument
    // affects no result because there is only one comparison.
    ClassBinder<PreloadDic>(registry, "PreloadDic")
        .constructor(overloads(
            [] { return std::make_shared<PreloadDic>(); },
            [](std::int32_t capacity) { return withCapacity(capacity); },
            [](std::int32_t capacity, Comparer) { return withCapacity(capacity); },
            [](Comparer) { return std::make_shared<PreloadDic>(); },
            [](const PreloadDic& map, Comparer) { return std::make_shared<PreloadDic>(map); },
            [](const PreloadDic& map) { return std::make_shared<PreloadDic>(map); }))
        .method("get_Item", [](PreloadDic& d, std::string_view key) { return d.get(key); })
        .method("set_Item",
                [](PreloadDic& d, std::string_view key, std::int16_t value) { d.set(key, value); })
        .method("Add",
                [](PreloadDic& d, std::string_view key, std::int16_t value) { d.add(key, value); })
        .method<&PreloadDic::clear>("Clear")
        .method<&PreloadDic::containsKey>("ContainsKey")
        .method<&PreloadDic::containsValue>("ContainsValue")
        .method<&PreloadDic::remove>("Remove")
        .method("TryGetValue",
                [](PreloadDic& d, std::string_view key, LuaAny) {
                    // The script's third argument is ignored and the value comes back as a second
                    // result. A missing key gives false and 0, so only the flag tells it from a
                    // stored 0.
                    const std::optional<std::int16_t> value = d.find(key);
                    return std::make_tuple(value.has_value(), value.value_or(0));
                })
        // A live map has no serialised data waiting, so completing a
        // deserialisation has nothing to do.
        .method("OnDeserialization", [](PreloadDic&, LuaAny) {})
        // Scripts have no serialisation record to fill; doing nothing would
        // let a caller believe the map was saved.
        .method("GetObjectData",
                [](PreloadDic&, LuaAny, LuaAny) {
                    throw LuaError(
                        "PreloadDic.GetObjectData: a PreloadDic cannot be serialised "
                        "from scripts");
                })
        .method("GetEnumerator",
                [](PreloadDic& d) {
                    auto e = std::make_shared<Enumerator>();
                    // The copy lets a script add or remove keys inside the loop without disturbing
                    // the walk; it sees the entries as they were at this call.
                    e->entries = d.entries();
                    return e;
                })
        .readOnly("Count", [](PreloadDic& d) { return static_cast<std::int32_t>(d.size()); })
        .readOnly("Keys",
                  [](PreloadDic& d) {
                      // A fresh list on every read, so later changes to the map do not show in it.
                      std::vector<std::string> keys;
                      for (const auto& [key, value] : d)
                          keys.push_back(key);
                      return keys;
                  })
        .readOnly("Values",
                  [](PreloadDic& d) {
                      // Walks the map as Keys does, so with no change in between, the value at a
                      // position belongs to the key at the same position.
                      std::vector<std::int16_t> values;
                      for (const auto& [key, value] : d)
                          values.push_back(value);
                      return values;
                  })
        .readOnly("Comparer", [](PreloadDic&) { return std::string("ordinal"); })
        .readOnly("this", [](DicPtr d) { return d; })
        .indexer(
            [](PreloadDic& d, std::string_view key) { return d.get(key); },
            [](PreloadDic& d, std::string_view key, std::int16_t value) { d.set(key, value); });
}

}  // namespace keel::platform
