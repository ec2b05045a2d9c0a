#pragma once

#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace keel {

// A hash map that enumerates its entries in insertion order. Look-up, insert
// and erase are O(1); enumeration is linear and allocation-free.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<const std::string, V>;
    using List = std::list<Entry>;
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    V* find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }
    const V* find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &it->second->second;
    }

    // Inserts at the end, or replaces the value in place (keeping its position).
    V& set(const std::string& key, V value) {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        entries_.emplace_back(key, std::move(value));
        auto last = std::prev(entries_.end());
        index_.emplace(std::string_view(last->first), last);
        return last->second;
    }

    bool erase(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return false;
        auto entry = it->second;
        index_.erase(it);
        entries_.erase(entry);
        return true;
    }

    void clear() {
        index_.clear();
        entries_.clear();
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    List entries_;
    // Keys view the strings stored in the list nodes, which never move.
    std::unordered_map<std::string_view, iterator, Hash, std::equal_to<>> index_;
};

}  // namespace keel
