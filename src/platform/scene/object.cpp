/*
 * Hands out ids for live objects from a vector of slots and finds the objects again by id. add
 * fills a freed slot before it grows the vector, and remove moves the slot's generation on so that
 * earlier ids stop matching.
 */
#include "platform/scene/object.h"

namespace keel::platform {

ObjectTable& ObjectTable::shared() {
    static ObjectTable table;
    return table;
}

ObjectId ObjectTable::add(Object* object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    ++live_;
    return {index, slots_[index].generation};
}

void ObjectTable::remove(ObjectId id) {
    if (id.generation == 0 || id.index >= slots_.size())
        return;
    Slot& slot = slots_[id.index];
    if (slot.generation != id.generation || !slot.object)
        return;
    slot.object = nullptr;
    ++slot.generation;
    // Skips 0 on wraparound: it means no object, and find and remove turn it away.
    if (slot.generation == 0)
        slot.generation = 1;
    free_.push_back(id.index);
    --live_;
}

Object* ObjectTable::find(ObjectId id) const {
    if (id.generation == 0 || id.index >= slots_.size())
        return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

}  // namespace keel::platform
