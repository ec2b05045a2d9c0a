#include "platform/scene/world.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <utility>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/task/async_pump.h"

namespace keel::platform {
namespace {

// The live worlds, newest last; the newest is current.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
constexpr int kMaxFixedStepsPerFrame = 8;
// OnDestroy may destroy more, round after round; what is still asked for after
// this many rounds waits for the next frame's pass.
constexpr int kMaxDestroyRounds = 16;
// The world's own teardown: passes over whatever its callbacks go on making.
constexpr int kMaxTeardownPasses = 4;

}  // namespace

World::World() {
    liveWorlds().push_back(this);
}

World::~World() {
    tasks_.stopAll();
    // Every root goes through the destroy pass, children with their parents;
    // objects that its callbacks make go in the next pass.
    for (int pass = 0; pass < kMaxTeardownPasses && !objects_.empty(); ++pass) {
        std::vector<SceneObject*> roots;
        for (const auto& object : objects_) {
            if (!object->parent_)
                roots.push_back(object.get());
        }
        for (SceneObject* root : roots)
            doom(*root);
        destroyPass();
    }
    tasks_.stopAll();
    // What callbacks still made after that goes without callbacks.
    std::vector<std::unique_ptr<SceneObject>> rest = std::exchange(objects_, {});
    rest.clear();
    services_.clear();
    std::erase(liveWorlds(), this);
}

World* World::current() {
    return liveWorlds().empty() ? nullptr : liveWorlds().back();
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *object;
    objects_.push_back(std::move(object));
    if (parent)
        ref.setParent(parent);
    return ref;
}

void World::destroy(SceneObject& object, double delaySeconds) {
    if (object.destroying_)
        return;
    if (delaySeconds > 0.0) {
        delayed_.push_back({Handle<SceneObject>(&object), clock_.time + delaySeconds});
        return;
    }
    doom(object);
}

void World::destroy(Component& component) {
    if (component.isDestroying())
        return;
    component.destroying_ = true;
    tasks_.stopAllOwnedBy(&component);
    pendingComponents_.push_back(Handle<Component>(&component));
}

void World::keepAcrossSceneLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    root->keep_ = true;
    root->scene_ = -1;
}

// Marks the object and its subtree destroying and queues the object for the
// destroy pass. An object already destroying is queued again: it has moved or
// has a new component, and the pass must reach it where it is now.
void World::doom(SceneObject& object) {
    markDestroying(object);
    pendingObjects_.push_back(&object);
}

// Walks the subtree with a stack of its own: hierarchies built by scripts have
// no depth bound.
void World::markDestroying(SceneObject& object) {
    if (object.destroying_)
        return;
    std::vector<SceneObject*> pending{&object};
    while (!pending.empty()) {
        SceneObject& node = *pending.back();
        pending.pop_back();
        node.destroying_ = true;
        for (auto& c : node.components_)
            tasks_.stopAllOwnedBy(c.get());
        // Reversed, so that children are taken in order.
        for (auto child = node.children_.rbegin(); child != node.children_.rend(); ++child) {
            if (!(*child)->destroying_)
                pending.push_back(*child);
        }
    }
}

template <class Fn>
void World::guarded(Component& component, const char* callback, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        // A message from the Java side names its own callback.
        logError(component.typeName() + "." + logValue(callback) + " failed: " + e.what());
    } catch (...) {
        logError(component.typeName() + "." + logValue(callback) + " failed: unknown exception");
    }
}

void World::registerComponent(Component& component) {
    components_.push_back(&component);
    if (component.owner_->destroying_) {
        doom(*component.owner_);  // for its OnDestroy
    } else if (component.owner_->activeInHierarchy() && !component.isDestroying()) {
        componentActivated(component);
    }
}

void World::componentActivated(Component& c) {
    if (c.isDestroying())
        return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(c, "Awake", [&] { c.Awake(); });
    }
    if (c.enabled_ && !c.enableCalled_ && !c.isDestroying() && c.owner_->activeInHierarchy()) {
        c.enableCalled_ = true;
        guarded(c, "OnEnable", [&] { c.OnEnable(); });
    }
}

void World::componentDeactivated(Component& c) {
    tasks_.stopAllOwnedBy(&c);
    componentDisabled(c);
}

void World::componentDisabled(Component& c) {
    if (!c.enableCalled_)
        return;
    c.enableCalled_ = false;
    guarded(c, "OnDisable", [&] { c.OnDisable(); });
}

// Runs one phase of the frame; whatever escapes it is an error line and the
// frame goes on with the next phase.
template <class Fn>
void World::phase(const char* name, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        logError(std::string("frame phase ") + name + " failed: " + e.what());
    } catch (...) {
        logError(std::string("frame phase ") + name + " failed: unknown exception");
    }
}

void World::step(double dt) {
    clock_.advance(dt);
    Log::engine().setFrame(clock_.frameCount);
    phase("async operations", [] { AsyncPump::shared().pump(); });
    phase("messages", [this] {
        deliverMessages();
        runHooks(FramePhase::Messages);
    });
    phase("fixed steps", [this] { runFixedSteps(); });
    phase("Start", [this] { runStarts(); });
    phase("Update", [this] { runStarted("Update", &Component::Update); });
    phase("tasks", [this] { tasks_.resumeAll(); });
    phase("tweens", [this] { runHooks(FramePhase::Tweens); });
    phase("LateUpdate", [this] { runStarted("LateUpdate", &Component::LateUpdate); });
    phase("canvas rebuild", [this] { runHooks(FramePhase::CanvasRebuild); });
    phase("destroys", [this] {
        runDueDestroys();
        destroyPass();
    });
}

void World::deliverMessages() {
    {
        std::lock_guard lock(messagesMutex_);
        deliveringMessages_.swap(messages_);
    }
    for (const Message& m : deliveringMessages_) {
        SceneObject* target = find(m.objectName);
        bool handled = false;
        if (target) {
            for (std::size_t i = 0; i < target->components_.size(); ++i) {
                Component& c = *target->components_[i];
                if (c.isDestroying())
                    continue;
                guarded(c, m.method.c_str(), [&] { handled |= c.OnMessage(m.method, m.argument); });
            }
        }
        if (!handled) {
            logError("message " + logValue(m.method) + " to '" + logValue(m.objectName) +
                     "' has no receiver");
        }
    }
    deliveringMessages_.clear();
}

void World::runHooks(FramePhase phase) {
    // Index loop: a hook may add hooks (they run from the next frame on).
    const std::size_t count = hooks_.size();
    for (std::size_t i = 0; i < count && i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn)
            continue;
        try {
            hooks_[i].fn();
        } catch (const std::exception& e) {
            logError(std::string("frame hook failed: ") + e.what());
        } catch (...) {
            logError("frame hook failed: unknown exception");
        }
    }
}

World::HookId World::addFrameHook(FramePhase phase, std::function<void()> hook) {
    HookId id = nextHook_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void World::removeFrameHook(HookId id) {
    for (auto& h : hooks_) {
        if (h.id == id)
            h.fn = nullptr;
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void World::runFixedSteps() {
    fixedAccumulator_ += clock_.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ + 1e-9 >= FrameClock::kFixedDeltaTime &&
           steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= FrameClock::kFixedDeltaTime;
        ++steps;
        runStarted("FixedUpdate", &Component::FixedUpdate);
    }
    if (steps == kMaxFixedStepsPerFrame)
        fixedAccumulator_ = 0.0;
}

// Calls one callback of every started, active and enabled component, in
// creation order; components made during the pass wait for the next one.
void World::runStarted(const char* name, void (Component::*callback)()) {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->isActiveAndEnabled() && !c->isDestroying()) {
            guarded(*c, name, [&] { (c->*callback)(); });
        }
    }
}

void World::runStarts() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && !c->started_ && c->isActiveAndEnabled() && !c->isDestroying()) {
            c->started_ = true;
            guarded(*c, "Start", [&] { c->Start(); });
        }
    }
}

void World::runDueDestroys() {
    if (delayed_.empty())
        return;
    for (auto& d : delayed_) {
        if (d.object && clock_.time >= d.dueTime) {
            destroy(*d.object);
            d.object.reset();
        }
    }
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return !d.object; });
}

void World::destroyPass() {
    if (pendingObjects_.empty() && pendingComponents_.empty())
        return;
    // Each round takes what the callbacks of the round before asked for.
    for (int round = 0;
         round < kMaxDestroyRounds && (!pendingObjects_.empty() || !pendingComponents_.empty());
         ++round) {
        destroyPendingComponents();
        for (SceneObject* object : std::exchange(pendingObjects_, {}))
            tearDown(*object);
    }
    sweep();
    compactComponents();
}

void World::destroyPendingComponents() {
    for (const Handle<Component>& handle : std::exchange(pendingComponents_, {})) {
        Component* c = handle.get();
        if (!c || c->destroyed_)
            continue;
        componentDisabled(*c);
        c->destroyed_ = true;
        guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
        releaseComponent(*c);
    }
}

// Frees a component whose OnDestroy has run; its destructor runs once its
// object's list is whole again.
void World::releaseComponent(Component& component) {
    component.unregister();
    std::replace(components_.begin(), components_.end(), &component,
                 static_cast<Component*>(nullptr));
    auto& list = component.owner_->components_;
    const auto entry = std::find_if(list.begin(), list.end(),
                                    [&](const auto& c) { return c.get() == &component; });
    std::unique_ptr<Component> freed = std::move(*entry);
    list.erase(entry);
}

// Calls OnDisable/OnDestroy over the subtree, children before their parent.
// Each node's children are taken as they are when the walk reaches it:
// objects that callbacks make or move below it are queued for the next round
// (doom), so the walk ends however the callbacks change the tree. Nothing is
// freed here, so the walk's pointers stay good. The walk keeps its own stack,
// so any depth is safe.
void World::tearDown(SceneObject& root) {
    struct Visit {
        SceneObject* node;
        std::vector<SceneObject*> children;
        std::size_t next = 0;
    };
    std::vector<Visit> way;
    way.push_back({&root, root.children_});
    while (!way.empty()) {
        Visit& visit = way.back();
        if (visit.next < visit.children.size()) {
            SceneObject* child = visit.children[visit.next++];
            way.push_back({child, child->children_});
            continue;
        }
        SceneObject& node = *visit.node;
        way.pop_back();
        tearDownOne(node);
    }
}

// Runs OnDisable/OnDestroy of the components that have not had it, then makes
// the object and its components read as none. Its memory stays until sweep():
// OnDestroy of other objects may still look at it.
void World::tearDownOne(SceneObject& object) {
    // By index: OnDisable and OnDestroy may add components.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_)
            continue;
        componentDisabled(c);
        c.destroyed_ = true;
        guarded(c, "OnDestroy", [&] { c.OnDestroy(); });
    }
    for (auto& c : object.components_)
        c->unregister();
    object.unregister();
    // A parent that stays stops listing it at once.
    if (object.parent_ && !object.parent_->destroying_) {
        std::erase(object.parent_->children_, &object);
        object.parent_ = nullptr;
    }
}

// Frees every destroying object whose components have all had their
// OnDestroy. Links are cut first, so that no object that stays reaches a freed
// one; a child that is not freed yet becomes a root and waits in the queue.
// No callback runs here; destructors run last, on a whole world.
void World::sweep() {
    std::unordered_set<const SceneObject*> gone;
    for (const auto& object : objects_) {
        const auto& list = object->components_;
        if (object->destroying_ &&
            std::all_of(list.begin(), list.end(), [](const auto& c) { return c->destroyed_; }))
            gone.insert(object.get());
    }
    if (gone.empty())
        return;
    for (const auto& object : objects_) {
        if (!gone.contains(object.get()))
            continue;
        SceneObject& o = *object;
        if (o.parent_)
            std::erase(o.parent_->children_, &o);
        o.parent_ = nullptr;
        for (SceneObject* child : o.children_) {
            child->parent_ = nullptr;
            if (!gone.contains(child))
                pendingObjects_.push_back(child);
        }
        o.children_.clear();
        o.unregister();
    }
    std::erase_if(pendingObjects_, [&](const SceneObject* o) { return gone.contains(o); });
    std::replace_if(
        components_.begin(), components_.end(),
        [&](const Component* c) { return c && gone.contains(c->owner_); }, nullptr);
    std::vector<std::unique_ptr<SceneObject>> freed;
    for (auto& object : objects_) {
        if (gone.contains(object.get()))
            freed.push_back(std::move(object));
    }
    std::erase(objects_, nullptr);
}

void World::compactComponents() {
    std::erase(components_, nullptr);
}

SceneObject* World::find(std::string_view name) const {
    for (const auto& o : objects_) {
        if (o && !o->parent_ && o->name_ == name && o->activeInHierarchy() && !o->destroying_)
            return o.get();
    }
    for (const auto& o : objects_) {
        if (o && o->name_ == name && o->activeInHierarchy() && !o->destroying_)
            return o.get();
    }
    return nullptr;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_) {
        if (o && !o->parent_ && !o->destroying_)
            out.push_back(o.get());
    }
    return out;
}

void World::postMessage(std::string objectName, std::string method, std::string argument) {
    std::lock_guard lock(messagesMutex_);
    messages_.push_back({std::move(objectName), std::move(method), std::move(argument)});
}

void World::unloadSceneObjects(int scene) {
    for (SceneObject* root : roots()) {
        if (root->keep_)
            continue;
        if (scene >= 0 && root->scene_ != scene)
            continue;
        destroy(*root);
    }
}

void World::sendApplicationPause(bool paused) {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && c->isActiveAndEnabled())
            guarded(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

void World::sendApplicationQuit() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->destroyed_)
            guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    }
}

void World::requestQuit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

}  // namespace keel::platform
