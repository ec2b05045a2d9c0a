#pragma once

#include <cstdint>
#include <vector>

namespace keel::platform {

// Identity of an engine object: a slot in the object table and the slot's
// generation when the object took it. A slot's generation moves on when its
// object goes, so an old id never finds a later object.
struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0: no object
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Object;

// Table of the live engine objects. Main thread only.
class ObjectTable {
public:
    static ObjectTable& shared();

    ObjectId add(Object* object);
    void remove(ObjectId id);
    Object* find(ObjectId id) const;
    std::size_t liveCount() const { return live_; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

// Base of every engine object (scene objects, components, assets, bundles).
// An object is registered while it lives; handles to it read as none after it
// has been destroyed.
class Object {
public:
    Object() : id_(ObjectTable::shared().add(this)) {}
    virtual ~Object() { ObjectTable::shared().remove(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId objectId() const { return id_; }

protected:
    // Called by the destroy pass so that handles read as none before the
    // object's memory goes (OnDestroy of other objects may still look at it).
    void unregister() {
        ObjectTable::shared().remove(id_);
        id_ = {};
    }

private:
    ObjectId id_;
};

// A weak, generation-checked reference to an engine object.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(T* object)
        : id_(object ? object->objectId() : ObjectId{}) {}  // NOLINT: implicit by design

    T* get() const { return static_cast<T*>(ObjectTable::shared().find(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    template <class U>
    Handle<U> as() const {
        return Handle<U>(dynamic_cast<U*>(static_cast<Object*>(get())));
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

}  // namespace keel::platform
