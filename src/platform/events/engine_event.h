#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace keel::platform {

// An engine event with listeners that take A... (none, a text, a number, a
// flag). Listeners run in the order they were added; one added while the
// event runs is called from the next invoke on, one removed is not called
// again. A listener may carry a key (a script function's identity) by which
// it is removed again. Invoking allocates nothing.
template <class... A>
class EngineEvent {
public:
    using Listener = std::function<void(A...)>;
    using ListenerId = std::uint64_t;

    ListenerId addListener(Listener listener, const void* key = nullptr) {
        const ListenerId id = nextId_++;
        listeners_.push_back(Entry{id, key, std::make_shared<Listener>(std::move(listener))});
        return id;
    }
    void removeListener(ListenerId id) {
        for (Entry& entry : listeners_) {
            if (entry.id == id)
                drop(entry);
        }
        compact();
    }
    // Removes the most recently added listener with this key, as the engine's
    // events remove one registration per call.
    bool removeListenerByKey(const void* key) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if (it->fn && it->key == key) {
                drop(*it);
                compact();
                return true;
            }
        }
        return false;
    }
    void removeAllListeners() {
        for (Entry& entry : listeners_)
            drop(entry);
        compact();
    }
    std::size_t listenerCount() const {
        std::size_t count = 0;
        for (const Entry& entry : listeners_)
            count += entry.fn ? 1 : 0;
        return count;
    }

    void invoke(const A&... args) {
        struct Depth {
            EngineEvent& event;
            explicit Depth(EngineEvent& e) : event(e) { ++event.invoking_; }
            ~Depth() {
                --event.invoking_;
                event.compact();
            }
        } depth(*this);
        // Listeners added meanwhile wait for the next invoke.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count && i < listeners_.size(); ++i) {
            // A copy: the listener may remove itself while it runs.
            std::shared_ptr<Listener> fn = listeners_[i].fn;
            if (fn)
                (*fn)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        const void* key;
        std::shared_ptr<Listener> fn;  // none once removed
    };

    void drop(Entry& entry) {
        entry.fn.reset();
        dropped_ = true;
    }
    // Removed entries go once no invoke runs over the list.
    void compact() {
        if (invoking_ > 0 || !dropped_)
            return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
        dropped_ = false;
    }

    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
    int invoking_ = 0;
    bool dropped_ = false;
};

}  // namespace keel::platform
