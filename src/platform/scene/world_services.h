#pragma once

#include <concepts>
#include <memory>
#include <utility>
#include <vector>

namespace keel::platform {

class World;

// A type a World keeps one of: made from the World on first use, either
// through a static `makeService(World&)` returning std::shared_ptr<T> (for
// services that hand out weak references to themselves) or through a
// constructor taking the World.
template <class T>
concept WorldService = requires(World& world) {
    { T::makeService(world) } -> std::same_as<std::shared_ptr<T>>;
}
|| std::constructible_from<T, World&>;

// The services of one World, one object per type, kept in the order they were
// made. clear() destroys them newest first, so a service may use the ones
// made before it until its own end. Main thread only.
class WorldServices {
public:
    WorldServices() = default;
    ~WorldServices() { clear(); }
    WorldServices(const WorldServices&) = delete;
    WorldServices& operator=(const WorldServices&) = delete;

    template <class T>
    T* find() const {
        for (const Entry& entry : entries_)
            if (entry.key == &kKey<T>)
                return static_cast<T*>(entry.object.get());
        return nullptr;
    }

    template <WorldService T>
    T& get(World& world) {
        if (T* found = find<T>())
            return *found;
        std::shared_ptr<T> made = make<T>(world);
        // Making it may have made others (its own dependencies) first: they
        // go before it, and are destroyed after it.
        T& ref = *made;
        entries_.push_back({&kKey<T>, std::move(made)});
        return ref;
    }

    // Destroys every service, newest first. A service made while this runs
    // (a destructor asking for one) is destroyed in turn.
    void clear() {
        while (!entries_.empty()) {
            std::shared_ptr<void> last = std::move(entries_.back().object);
            entries_.pop_back();
            last.reset();
        }
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        const void* key;
        std::shared_ptr<void> object;
    };

    // One address per type: the key of its entry.
    template <class T>
    static constexpr char kKey = 0;

    template <class T>
    static std::shared_ptr<T> make(World& world) {
        if constexpr (requires { T::makeService(world); })
            return T::makeService(world);
        else
            return std::make_shared<T>(world);
    }

    std::vector<Entry> entries_;
};

}  // namespace keel::platform
