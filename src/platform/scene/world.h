#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_object.h"
#include "platform/scene/world_services.h"
#include "platform/task/task_scheduler.h"
#include "platform/time/frame_clock.h"

namespace keel::platform {

// Where a frame hook runs within World::step.
enum class FramePhase { Messages, Tweens, CanvasRebuild };

// Owns the scene objects and drives frames. One World is current at a time
// (the last one made that still lives); engine-side code reaches it through
// World::current().
//
// Frame order of step(dt):
//   1 clock; polled platform work (web, loads)
//   2 messages queued from the Java side
//   fixed steps (0.02 s of scaled time each)
//   3 Start of components not yet started, then Update in creation order
//   4 stepped tasks
//   5 tweens
//   6 LateUpdate
//   7 canvas rebuild of dirty graphics
//   8 due delayed destroys, then the destroy pass
// An exception that escapes a phase is logged as an error line and the frame
// goes on with the next phase.
//
// Services: the engine-side state kept per World (its tweens, its UI, its
// scene loads) lives in typed services, one per type, made on first use by
// service<T>() and owned by the World. Teardown order: the scene objects go
// first (their OnDestroy may still reach every service), then the services,
// newest first, then the rest of the World.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current();

    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    // Deferred to the destroy pass (after delaySeconds of scaled time when > 0).
    // Takes the subtree, and whatever is made or moved below it before the
    // pass; from the call on the objects stay destroying wherever they move.
    // Any callback may ask for more destroys, of any object: the pass runs
    // every OnDestroy once, and frees an object only after every OnDestroy of
    // the pass has run and no object that stays reaches it.
    void destroy(SceneObject& object, double delaySeconds = 0.0);
    void destroy(Component& component);
    void keepAcrossSceneLoads(SceneObject& object);

    void step(double dt);

    FrameClock& clock() { return clock_; }
    const FrameClock& clock() const { return clock_; }
    TaskScheduler& tasks() { return tasks_; }

    // Starts a task owned by a component (dies with its scene object).
    TaskId startTask(Component& owner, Task task) { return tasks_.start(&owner, std::move(task)); }

    // An active scene object with this name (roots first), or none.
    SceneObject* find(std::string_view name) const;
    std::vector<SceneObject*> roots() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Thread-safe: queues a message for the named scene object, delivered in
    // the message phase of the next frame.
    void postMessage(std::string objectName, std::string method, std::string argument);

    using HookId = std::uint64_t;
    HookId addFrameHook(FramePhase phase, std::function<void()> hook);
    void removeFrameHook(HookId id);

    // Scene membership: objects made from now on belong to this scene.
    int activeScene() const { return activeScene_; }
    void setActiveScene(int scene) { activeScene_ = scene; }
    // Destroys (deferred) every root that is not kept across scene loads and
    // belongs to the given scene, or to any scene when scene < 0.
    void unloadSceneObjects(int scene = -1);

    void sendApplicationPause(bool paused);
    void sendApplicationQuit();

    // The World's service of type T, made on first use (see WorldService).
    template <WorldService T>
    T& service() {
        return services_.get<T>(*this);
    }
    // The World's service of type T, or none when it was never asked for.
    template <class T>
    T* findService() const {
        return services_.find<T>();
    }

    void requestQuit(int exitCode);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

private:
    friend class SceneObject;
    friend class Component;

    struct Message {
        std::string objectName;
        std::string method;
        std::string argument;
    };
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Handle<SceneObject> object;
        double dueTime;
    };

    void registerComponent(Component& component);
    void componentActivated(Component& component);
    void componentDeactivated(Component& component);
    void componentDisabled(Component& component);

    void runHooks(FramePhase phase);
    void deliverMessages();
    void runFixedSteps();
    void runStarts();
    void runStarted(const char* name, void (Component::*callback)());
    void runDueDestroys();
    void destroyPass();
    void doom(SceneObject& object);
    void markDestroying(SceneObject& object);
    void destroyPendingComponents();
    void releaseComponent(Component& component);
    void tearDown(SceneObject& root);
    void tearDownOne(SceneObject& object);
    void sweep();
    void compactComponents();

    template <class Fn>
    void guarded(Component& component, const char* callback, Fn&& fn);
    template <class Fn>
    void phase(const char* name, Fn&& fn);

    FrameClock clock_;
    TaskScheduler tasks_{clock_};
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;  // creation order; null once destroyed
    // Destroying objects the destroy pass has still to reach. Raw pointers:
    // objects torn down read as none already, and only sweep() frees objects,
    // taking them out of here as it does.
    std::vector<SceneObject*> pendingObjects_;
    std::vector<Handle<Component>> pendingComponents_;
    std::vector<DelayedDestroy> delayed_;
    std::vector<Hook> hooks_;
    HookId nextHook_ = 1;
    std::mutex messagesMutex_;
    std::vector<Message> messages_;
    std::vector<Message> deliveringMessages_;
    // Activation walks running (SceneObject::refreshActivation), nested ones included.
    int activationWalks_ = 0;
    double fixedAccumulator_ = 0.0;
    int activeScene_ = 0;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    // Last member: cleared by the destructor, after the scene objects, while
    // every other member still lives.
    WorldServices services_;
};

}  // namespace keel::platform
