#include "platform/scene/scene_object.h"

#include <algorithm>

#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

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
    if (!destroying_ && (parentActive || world_.activationWalks_ > 0))
        refreshActivation();
}

// Called on a subtree whose activity has just changed: each object's
// components, then its active children in order, depth first. Callbacks may
// change activity or the tree on the way, so each object is brought in line
// with what it is when the walk reaches it (its children as they are then).
// While a walk runs, an object it has not reached yet may be out of line with
// its flags, so every change of activity or parent then walks the changed
// subtree, whatever the flags say: all ends consistent. The walk keeps its
// own stack, since hierarchies built by scripts have no depth bound.
void SceneObject::refreshActivation() {
    struct Walking {
        int& walks;
        explicit Walking(int& count) : walks(++count) {}
        ~Walking() { --walks; }
        Walking(const Walking&) = delete;
        Walking& operator=(const Walking&) = delete;
    } walking(world_.activationWalks_);
    struct Visit {
        SceneObject* node;
        std::vector<SceneObject*> children;
        std::size_t next = 0;
    };
    std::vector<Visit> way;
    const auto enter = [&way](SceneObject& node) {
        node.notifyComponents();
        way.push_back({&node, node.children_});
    };
    enter(*this);
    while (!way.empty()) {
        Visit& visit = way.back();
        if (visit.next >= visit.children.size()) {
            way.pop_back();
            continue;
        }
        SceneObject* child = visit.children[visit.next++];
        if (child->activeSelf_)
            enter(*child);
    }
}

void SceneObject::notifyComponents() {
    // By index, and activity read for each: components may add components or
    // change activity while they are called.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (activeInHierarchy()) {
            world_.componentActivated(c);
        } else {
            world_.componentDeactivated(c);
        }
    }
}

void SceneObject::visitSubtree(bool includeInactive,
                               const std::function<bool(const SceneObject&)>& visit) const {
    if (!includeInactive && !activeInHierarchy())
        return;
    if (!visit(*this) || children_.empty())
        return;
    std::vector<std::pair<const SceneObject*, std::size_t>> way{{this, 0}};
    while (!way.empty()) {
        auto& [node, nextChild] = way.back();
        if (nextChild >= node->children_.size()) {
            way.pop_back();
            continue;
        }
        const SceneObject* child = node->children_[nextChild++];
        if (!includeInactive && !child->activeSelf_)
            continue;
        if (!visit(*child))
            return;
        way.push_back({child, 0});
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
    // Below a destroying parent it goes with it; destroying already, it stays
    // so where it moves, and the destroy pass must find it there.
    if (destroying_ || (parent_ && parent_->destroying_))
        world_.doom(*this);
    const bool isActive = activeInHierarchy();
    if (!destroying_ && (wasActive != isActive || world_.activationWalks_ > 0))
        refreshActivation();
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
    return worldPosition(*this);
}

void SceneObject::setPosition(const Vec3& world) {
    setWorldPosition(*this, world);
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    world_.registerComponent(c);
}

}  // namespace keel::platform
