#include "platform/scene/scene_object.h"

#include <algorithm>

#include "platform/scene/world.h"

namespace keel::platform {

SceneObject::SceneObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), scene_(world.activeScene()) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* node = this; node; node = node->parent_) {
        if (!node->activeSelf_)
            return false;
    }
    return true;
}

void SceneObject::setActive(bool active) {
    if (active == activeSelf_)
        return;
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    if (parentActive && !destroying_)
        propagateActivation(active);
}

// Called on a subtree whose effective activity just changed to nowActive.
void SceneObject::propagateActivation(bool nowActive) {
    // Components may add components while they are called; iterate by index.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (nowActive) {
            world_.componentActivated(c);
        } else {
            world_.componentDeactivated(c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        SceneObject* child = children_[i];
        if (child->activeSelf_)
            child->propagateActivation(nowActive);
    }
}

void SceneObject::setParent(SceneObject* parent) {
    if (parent == parent_ || parent == this)
        return;
    for (SceneObject* p = parent; p; p = p->parent_) {
        if (p == this)
            return;  // would make a cycle
    }
    const bool wasActive = activeInHierarchy();
    if (parent_)
        std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        scene_ = parent_->scene_;
    }
    const bool isActive = activeInHierarchy();
    if (wasActive != isActive && !destroying_)
        propagateActivation(isActive);
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* child : node->children_) {
            if (child->name_ == part) {
                next = child;
                break;
            }
        }
        if (!next)
            return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

Vec3 SceneObject::position() const {
    Vec3 local = transform_.localPosition;
    if (!parent_)
        return local;
    const Vec3& s = parent_->transform_.localScale;
    return parent_->position() + Vec3{local.x * s.x, local.y * s.y, local.z * s.z};
}

void SceneObject::setPosition(const Vec3& world) {
    if (!parent_) {
        transform_.localPosition = world;
        return;
    }
    Vec3 offset = world - parent_->position();
    const Vec3& s = parent_->transform_.localScale;
    auto divide = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    transform_.localPosition = {divide(offset.x, s.x), divide(offset.y, s.y),
                                divide(offset.z, s.z)};
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    world_.registerComponent(c);
}

}  // namespace keel::platform
