/*
 * Keeps entries in a vector of slots in insertion order, with a hash index from each key to its
 * slot number. Erasing only marks a slot dead, so iterators step over gaps, and compact() later
 * closes them and renumbers the index. The index holds live keys only, which is why size and
 * look-up rely on it and not on the vector.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace keel::platform {

// A hash map that enumerates its entries in insertion order, from contiguous
// storage so that a walk over thousands of entries stays cache-friendly.
// Look-up, insert and erase are O(1) amortised; an erased entry leaves a gap
// that later erases compact away. Erase invalidates iterators.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<std::string, V>;

    template <class SlotIt, class E>
    class Iterator {
    public:
        // Skipping at once makes begin() land on the first live entry even when the first slots
        // are gaps; on an empty map it equals end().
        Iterator(SlotIt it, SlotIt end) : it_(it), end_(end) { skipGaps(); }
        E& operator*() const { return it_->entry; }
        E* operator->() const { return &it_->entry; }
        Iterator& operator++() {
            ++it_;
            skipGaps();
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.it_ == b.it_; }

    private:
        void skipGaps() {
            while (it_ != end_ && !it_->live)
                ++it_;
        }
        SlotIt it_, end_;
    };

private:
    struct Slot {
        Entry entry;
        bool live = true;
    };

public:
    using iterator = Iterator<typename std::vector<Slot>::iterator, Entry>;
    using const_iterator = Iterator<typename std::vector<Slot>::const_iterator, const Entry>;

    iterator begin() { return {slots_.begin(), slots_.end()}; }
    iterator end() { return {slots_.end(), slots_.end()}; }
    const_iterator begin() const { return {slots_.begin(), slots_.end()}; }
    const_iterator end() const { return {slots_.end(), slots_.end()}; }

    bool empty() const { return index_.empty(); }
    std::size_t size() const { return index_.size(); }
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    // The pointer stays good only until an insert makes the vector grow, an erase or a clear.
    V* find(std::string_view key) {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second].entry.second;
    }
    const V* find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &slots_[it->second].entry.second;
    }

    // Inserts at the end, or replaces the value in place (keeping its position).
    V& set(const std::string& key, V value) {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        // The size before push_back is the number the new slot will get, so this order matters.
        index_.emplace(key, slots_.size());
        slots_.push_back(Slot{Entry(key, std::move(value)), true});
        return slots_.back().entry.second;
    }

    bool erase(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end())
            return false;
        Slot& slot = slots_[it->second];
        slot.live = false;
        // Frees what the value held now; the slot and its key stay until compaction.
        slot.entry.second = V{};
        index_.erase(it);
        // Compacts once gaps pass 16 and outnumber live entries. From 40 entries, the 20th erase
        // leaves 20 of each and does nothing; the 21st leaves 21 gaps to 19 live and compacts.
        if (++gaps_ > 16 && gaps_ > index_.size())
            compact();
        return true;
    }

    void clear() {
        index_.clear();
        slots_.clear();
        gaps_ = 0;
    }

private:
    void compact() {
        std::size_t out = 0;
        for (std::size_t in = 0; in < slots_.size(); ++in) {
            if (!slots_[in].live)
                continue;
            // Avoids moving a slot onto itself, which could lose its contents.
            if (out != in)
                slots_[out] = std::move(slots_[in]);
            index_[slots_[out].entry.first] = out;
            ++out;
        }
        // Slots past out are dead or moved from. With A, gap, C, the entry C moves to slot 1 and
        // two slots remain.
        slots_.resize(out);
        gaps_ = 0;
    }

    // With is_transparent and equal_to<>, look-ups by string_view build no temporary string.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
    std::size_t gaps_ = 0;
};

}  // namespace keel::platform
