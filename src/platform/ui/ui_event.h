#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"

namespace keel::platform {

// The event a UI control raises (a click, a changed value): a list of
// listeners called in the order they were added. Controls hold their event by
// shared pointer so that code can swap in another event object for a while
// (to set a value without calling the control's own listeners) and put the
// control's own back.
//
// A listener may carry a tag that says where it came from (a script function,
// say), so that it can be found again for removal. A listener that throws is
// logged as an error line and the others still run.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    ListenerId addListener(Listener fn, std::any tag = {}) {
        const ListenerId id = nextId_++;
        listeners_.push_back({id, std::move(fn), std::move(tag)});
        return id;
    }
    bool removeListener(ListenerId id) {
        return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) != 0;
    }
    // Removes every listener whose tag satisfies pred; returns how many.
    template <class Pred>
    std::size_t removeListenersIf(Pred pred) {
        return std::erase_if(listeners_, [&pred](const Entry& e) { return pred(e.tag); });
    }
    void removeAllListeners() { listeners_.clear(); }
    // Moves every listener, in order, to the end of other's list, where each
    // gets a new id; this event is left with none.
    void moveListenersTo(UIEvent& other) {
        std::vector<Entry> moved = std::move(listeners_);
        listeners_.clear();
        for (Entry& e : moved)
            other.addListener(std::move(e.fn), std::move(e.tag));
    }
    std::size_t listenerCount() const { return listeners_.size(); }

    // Calls every listener present when the call begins; listeners added or
    // removed meanwhile take effect from the next call.
    void invoke(Args... args) {
        const std::vector<Entry> snapshot = listeners_;
        for (const Entry& e : snapshot) {
            try {
                e.fn(args...);
            } catch (const std::exception& error) {
                logError(std::string("UI event listener failed: ") + error.what());
            } catch (...) {
                logError("UI event listener failed: unknown exception");
            }
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        std::any tag;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

// The events of the controls, each a type of its own.
struct ButtonClickedEvent : UIEvent<> {};
struct ToggleEvent : UIEvent<bool> {};
struct SliderEvent : UIEvent<float> {};
struct InputFieldChangeEvent : UIEvent<std::string> {};
struct InputFieldSubmitEvent : UIEvent<std::string> {};

// The event slot of a control: always holds an event object.
template <class E>
class EventSlot {
public:
    E& operator*() const { return *event_; }
    E* operator->() const { return event_.get(); }
    const std::shared_ptr<E>& shared() const { return event_; }
    // Puts another event object in place; none puts a fresh empty one.
    void replace(std::shared_ptr<E> event) {
        event_ = event ? std::move(event) : std::make_shared<E>();
    }

private:
    std::shared_ptr<E> event_ = std::make_shared<E>();
};

}  // namespace keel::platform
