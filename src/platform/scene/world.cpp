#include "platform/scene/world.h"

#include <algorithm>
#include <exception>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_manager.h"
#include "platform/task/async_pump.h"

namespace keel::platform {
namespace {

// The live worlds, newest last; the newest is current.
std::vector<World*>& liveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

World::World() {
    liveWorlds().push_back(this);
}

World::~World() {
    SceneManager::shared().forgetWorld(*this);
    tasks_.stopAll();
    // Tear down roots first; children go with their parents.
    for (auto& object : objects_) {
        if (object && !object->parent_)
            markDestroying(*object);
    }
    for (auto& object : objects_) {
        if (object && !object->parent_)
            tearDown(*object);
    }
    objects_.clear();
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
    markDestroying(object);
    pendingObjects_.push_back(Handle<SceneObject>(&object));
}

void World::destroy(Component& component) {
    if (component.isDestroying())
        return;
    component.destroying_ = true;
    tasks_.stopAllOwnedBy(&component);
    pendingComponents_.push_back(Handle<Component>(&component));
}

void World::destroyImmediate(SceneObject& object) {
    markDestroying(object);
    tearDown(object);
    std::erase_if(objects_,
                  [](const auto& o) { return o && o->destroying_ && !o->objectId().generation; });
    compactComponents();
}

void World::keepAcrossSceneLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    root->keep_ = true;
    root->scene_ = -1;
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
    if (component.owner_->activeInHierarchy() && !component.isDestroying()) {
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
    // OnDestroy may destroy more; loop until nothing is pending.
    for (int round = 0; round < 16 && (!pendingObjects_.empty() || !pendingComponents_.empty());
         ++round) {
        auto components = std::move(pendingComponents_);
        pendingComponents_.clear();
        for (auto& h : components) {
            Component* c = h.get();
            if (!c || c->destroyed_)
                continue;
            componentDisabled(*c);
            c->destroyed_ = true;
            guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
            c->unregister();
            auto& list = c->owner_->components_;
            std::replace(components_.begin(), components_.end(), c,
                         static_cast<Component*>(nullptr));
            std::erase_if(list, [&](const auto& p) { return p.get() == c; });
        }
        auto objects = std::move(pendingObjects_);
        pendingObjects_.clear();
        for (auto& h : objects) {
            if (SceneObject* o = h.get())
                tearDown(*o);
        }
        std::erase_if(objects_, [](const auto& o) { return !o->objectId().generation; });
    }
    compactComponents();
}

// Calls OnDisable/OnDestroy for the subtree, children before their parent,
// detaches it and frees its components. The SceneObjects themselves are freed
// by the caller's erase of objects_ (their ids are already cleared so handles
// read none). The walk keeps its own stack, so any depth is safe.
void World::tearDown(SceneObject& object) {
    struct Visit {
        SceneObject* node;
        std::size_t nextChild;
    };
    std::vector<Visit> way{{&object, 0}};
    while (!way.empty()) {
        Visit& visit = way.back();
        // Children are read by index each time: a callback may add some.
        if (visit.nextChild < visit.node->children_.size()) {
            SceneObject* child = visit.node->children_[visit.nextChild++];
            way.push_back({child, 0});
            continue;
        }
        SceneObject& node = *visit.node;
        way.pop_back();
        tearDownOne(node);
    }
}

void World::tearDownOne(SceneObject& object) {
    for (auto& c : object.components_) {
        if (c->destroyed_)
            continue;
        componentDisabled(*c);
        c->destroyed_ = true;
        guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
    }
    for (auto& c : object.components_) {
        std::replace(components_.begin(), components_.end(), c.get(),
                     static_cast<Component*>(nullptr));
        c->unregister();
    }
    object.components_.clear();
    if (object.parent_ && !object.parent_->destroying_)
        std::erase(object.parent_->children_, &object);
    object.children_.clear();
    object.unregister();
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
