/*
 * Keeps the tree of named nodes that a World owns, together with the component searches that run
 * over it. Parent and child links are plain pointers that setParent changes on both sides, while
 * each object owns its components. Changes of activity or parent go through refreshActivation,
 * which has the World wake or disable components, and new components go through attach, which
 * registers them with the World.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"

namespace keel::platform {

class World;

struct Transform {
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
};

// A named node of the scene: active flag, parent and children, a transform
// and components. Owned by its World; reached through Handle<SceneObject>.
class SceneObject : public Object {
public:
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    // Under an inactive parent the flag is only stored, and components hear of it once that parent
    // is activated, unless an activation walk is running in the World.
    void setActive(bool active);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Does nothing if parent is the current one, this object or one of its descendants. The local
    // transform stays as it is, so the world position may change.
    void setParent(SceneObject* parent);
    // Takes the first child of each name and never goes back: if two children are called "a" and
    // only the second has a "b", "a/b" finds nothing.
    SceneObject* findChild(std::string_view path) const;  // "a/b/c" below this object

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // World position, rotation and scale included (see world_pose.h).
    Vec3 position() const;
    void setPosition(const Vec3& world);

    World& world() const { return world_; }
    int scene() const { return scene_; }
    bool keepAcrossSceneLoads() const { return keep_; }
    bool isDestroying() const { return destroying_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T& ref = *component;
        // On an active object this calls Awake and OnEnable before it returns, so both have run by
        // the time the caller gets the reference.
        attach(std::move(component));
        return ref;
    }
    Component& addComponent(std::unique_ptr<Component> component) {
        Component& ref = *component;
        attach(std::move(component));
        return ref;
    }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            // destroyed_ is set just before OnDestroy is called, so a component that is only
            // waiting for the destroy pass is still found.
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                return t;
        }
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class SceneBuilder;

    void attach(std::unique_ptr<Component> component);
    void refreshActivation();
    // Calls OnEnable or OnDisable where a component's state differs from
    // whether it is active and enabled now.
    void notifyComponents();
    // Calls visit on this object and its descendants, parents before children,
    // in child order, leaving out inactive ones unless asked; stops once visit
    // returns false.
    void visitSubtree(bool includeInactive,
                      const std::function<bool(const SceneObject&)>& visit) const;

    World& world_;
    std::string name_;
    bool activeSelf_ = true;
    bool keep_ = false;
    // Set over a whole subtree when the World dooms it; the memory stays until the World's sweep,
    // so pointers to it hold until then.
    bool destroying_ = false;
    // Starts as the World's active scene and follows the parent in setParent; -1 marks a root kept
    // across scene loads.
    int scene_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Transform transform_;
    // Callbacks may add components, so a loop that calls them must go by index.
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    T* found = nullptr;
    visitSubtree(includeInactive, [&found](const SceneObject& node) {
        found = node.getComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    // Begins with this object itself and ignores activity, unlike the searches downwards.
    for (const SceneObject* node = this; node; node = node->parent_) {
        if (T* found = node->getComponent<T>())
            return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    visitSubtree(includeInactive, [&out](const SceneObject& node) {
        for (const auto& c : node.components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_)
                out.push_back(t);
        }
        return true;
    });
    return out;
}

}  // namespace keel::platform
