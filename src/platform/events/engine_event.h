#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace keel::platform {

// An engine event with listeners that take A... (none, a text, a number, a
// flag). Listeners run in the order they were added; one added or removed
// while the event runs takes effect from the next invoke. A listener may carry
// a key (a script function's identity) by which it is removed again.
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
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    // Removes the most recently added listener with this key, as the engine's
    // events remove one registration per call.
    bool removeListenerByKey(const void* key) {
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) {
            if (it->key == key) {
                listeners_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    void removeAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void invoke(const A&... args) const {
        // A copy: listeners may add or remove listeners while they run.
        const std::vector<Entry> running = listeners_;
        for (const Entry& entry : running)
            (*entry.fn)(args...);
    }

private:
    struct Entry {
        ListenerId id;
        const void* key;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace keel::platform
