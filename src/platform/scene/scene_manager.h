#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/task/async_operation.h"
#include "platform/task/async_pump.h"

namespace keel::platform {

class World;

enum class SceneLoadMode { Single, Additive };

// An asynchronous scene load: progress reaches 0.9 while the scene is read,
// then the scene is built and the load is done (1) at a later frame. A scene
// that is missing, not JSON, nested too deep or no sound scene document is a
// failed load: an error line naming it, done, and nothing built or unloaded.
class SceneLoadRequest : public AsyncOperation, public Pollable {
public:
    SceneLoadRequest(World& world, std::string sceneName, std::optional<std::string> json,
                     SceneLoadMode mode, Handle<Object> bundle = {});
    bool isDone() const override { return done_; }
    float progress() const override { return progress_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }
    bool poll() override;
    // Ends the load without building anything (its world is going away).
    void abandon();

private:
    void build();
    void fail(const std::string& reason);

    World& world_;
    std::string name_;
    std::optional<std::string> json_;
    SceneLoadMode mode_;
    Handle<Object> bundle_;  // the bundle that holds the scene, for its fields
    int stage_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
    bool failed_ = false;
};

// The unfinished scene loads into one World (a service of it): they go on
// while nobody holds them, and are abandoned when the World goes.
class SceneLoads {
public:
    explicit SceneLoads(World&) {}
    ~SceneLoads();
    SceneLoads(const SceneLoads&) = delete;
    SceneLoads& operator=(const SceneLoads&) = delete;

    void track(std::shared_ptr<SceneLoadRequest> request);
    std::size_t unfinished() const;

private:
    std::vector<std::shared_ptr<SceneLoadRequest>> inFlight_;
};

// Loads scenes by name from the registered sources (bundles register one for
// the scenes of loaded bundles) or by build index from the content folder's
// build scenes.
class SceneManager {
public:
    // Answers a scene's JSON text by name, or nothing.
    using Source = std::function<std::optional<std::string>(const std::string& name)>;
    // A scene's JSON text and the bundle that holds it.
    struct Document {
        std::string json;
        Handle<Object> bundle;
    };
    using DocumentSource = std::function<std::optional<Document>(const std::string& name)>;

    static SceneManager& shared();

    int addSource(Source source);
    int addDocumentSource(DocumentSource source);
    void removeSource(int id);

    // Build scenes: index -> JSON text of the scene document.
    void setBuildScenes(std::vector<std::string> scenes) { buildScenes_ = std::move(scenes); }
    std::size_t buildSceneCount() const { return buildScenes_.size(); }

    std::shared_ptr<SceneLoadRequest> loadSceneAsync(World& world, const std::string& name,
                                                     SceneLoadMode mode);
    std::shared_ptr<SceneLoadRequest> loadSceneAsync(World& world, int buildIndex,
                                                     SceneLoadMode mode);
    // Synchronous form: the scene is built before the call returns.
    bool loadScene(World& world, int buildIndex, SceneLoadMode mode);

    std::optional<std::string> findScene(const std::string& name) const;
    std::optional<Document> findSceneDocument(const std::string& name) const;
    // How many loads have been started (for diagnostics and tests).
    std::uint64_t loadsStarted() const { return loadsStarted_; }
    int nextSceneId() { return ++lastSceneId_; }

private:
    std::shared_ptr<SceneLoadRequest> track(World& world,
                                            std::shared_ptr<SceneLoadRequest> request);

    std::vector<std::pair<int, DocumentSource>> sources_;
    std::vector<std::string> buildScenes_;
    int nextSource_ = 1;
    std::uint64_t loadsStarted_ = 0;
    int lastSceneId_ = 0;
};

}  // namespace keel::platform
