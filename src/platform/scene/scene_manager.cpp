/*
 * Finds scene documents by name or build index and loads them into a World through polled
 * requests. A load looks up the JSON at once, then makes a request that joins the shared AsyncPump
 * and the world's SceneLoads; a later poll parses, checks and builds. A scene that isn't found
 * still gives a request, which fails when polled. SceneLoads abandons its unfinished requests when
 * it is destroyed, so that they don't build afterwards.
 */
#include "platform/scene/scene_manager.h"

#include <algorithm>

#include "platform/json/json.h"
#include "platform/json/json_limits.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_document.h"
#include "platform/scene/world.h"

namespace keel::platform {

SceneLoadRequest::SceneLoadRequest(World& world, std::string sceneName,
                                   std::optional<std::string> json, SceneLoadMode mode,
                                   Handle<Object> bundle)
    : world_(world),
      name_(std::move(sceneName)),
      json_(std::move(json)),
      mode_(mode),
      bundle_(bundle) {
    AsyncPump::shared().add(this);
}

bool SceneLoadRequest::poll() {
    if (done_)
        return true;
    // The first poll only moves the stage and sets progress to 0.9; the second does the whole
    // build in one call.
    if (stage_ == 0) {
        stage_ = 1;
        progress_ = 0.9f;
        return false;
    }
    // An exception from build becomes a failed request that still ends as done with progress 1, so
    // being done doesn't mean the scene loaded.
    try {
        build();
    } catch (const std::exception& e) {
        fail(std::string("building it failed: ") + e.what());
    } catch (...) {
        fail("building it failed");
    }
    progress_ = 1.0f;
    done_ = true;
    return true;
}

// Ends an unfinished request as failed and takes it off the pump. With done_ set, a later poll
// returns before it reaches world_.
void SceneLoadRequest::abandon() {
    if (done_)
        return;
    done_ = true;
    failed_ = true;
    AsyncPump::shared().remove(this);
}

void SceneLoadRequest::fail(const std::string& reason) {
    logError("scene '" + logValue(name_) + "' couldn't be loaded: " + logValue(reason));
    failed_ = true;
}

// The document is read and checked whole before the scene it replaces is
// unloaded: a bad document leaves the world as it was.
void SceneLoadRequest::build() {
    if (!json_) {
        fail("it is not in a loaded bundle or the build");
        return;
    }
    std::string error;
    const std::optional<Json> doc = parseJsonBounded(*json_, &error);
    if (!doc) {
        fail("it is " + error);
        return;
    }
    if (auto fault = sceneDocumentFault(*doc)) {
        fail("it is not a scene document: " + *fault);
        return;
    }
    if (mode_ == SceneLoadMode::Single)
        world_.unloadSceneObjects();
    // The new id is active while the objects are built. After that Additive puts the previous id
    // back, while Single keeps the new one.
    const int previous = world_.activeScene();
    world_.setActiveScene(SceneManager::shared().nextSceneId());
    SceneBuilder(world_, BuildContext{bundle_}).buildScene(*doc);
    if (mode_ == SceneLoadMode::Additive)
        world_.setActiveScene(previous);
}

SceneLoads::~SceneLoads() {
    for (auto& request : inFlight_)
        request->abandon();
}

void SceneLoads::track(std::shared_ptr<SceneLoadRequest> request) {
    // Finished requests stay listed until the next call drops them, so unfinished has to test each
    // one instead of taking the size.
    std::erase_if(inFlight_, [](const auto& r) { return r->isDone(); });
    inFlight_.push_back(std::move(request));
}

std::size_t SceneLoads::unfinished() const {
    return static_cast<std::size_t>(std::count_if(inFlight_.begin(), inFlight_.end(),
                                                  [](const auto& r) { return !r->isDone(); }));
}

SceneManager& SceneManager::shared() {
    static SceneManager manager;
    return manager;
}

// Wraps a source of bare JSON as a document source with an empty bundle, so both kinds share one
// list, one run of ids and one lookup.
int SceneManager::addSource(Source source) {
    return addDocumentSource(
        [source = std::move(source)](const std::string& name) -> std::optional<Document> {
            if (auto json = source(name))
                return Document{std::move(*json), {}};
            return std::nullopt;
        });
}

int SceneManager::addDocumentSource(DocumentSource source) {
    int id = nextSource_++;
    sources_.emplace_back(id, std::move(source));
    return id;
}

void SceneManager::removeSource(int id) {
    std::erase_if(sources_, [id](const auto& s) { return s.first == id; });
}

std::optional<std::string> SceneManager::findScene(const std::string& name) const {
    if (auto document = findSceneDocument(name))
        return std::move(document->json);
    return std::nullopt;
}

std::optional<SceneManager::Document> SceneManager::findSceneDocument(
    const std::string& name) const {
    // Sources are asked in the order they were added and the first document wins, so an earlier
    // source hides a later one's scene of the same name.
    for (const auto& [id, source] : sources_) {
        if (auto document = source(name))
            return document;
    }
    return std::nullopt;
}

std::shared_ptr<SceneLoadRequest> SceneManager::loadSceneAsync(World& world,
                                                               const std::string& name,
                                                               SceneLoadMode mode) {
    std::optional<Document> document = findSceneDocument(name);
    if (!document)
        return track(world, std::make_shared<SceneLoadRequest>(world, name, std::nullopt, mode));
    return track(world, std::make_shared<SceneLoadRequest>(world, name, std::move(document->json),
                                                           mode, document->bundle));
}

std::shared_ptr<SceneLoadRequest> SceneManager::track(World& world,
                                                      std::shared_ptr<SceneLoadRequest> request) {
    ++loadsStarted_;
    world.service<SceneLoads>().track(request);
    return request;
}

std::shared_ptr<SceneLoadRequest> SceneManager::loadSceneAsync(World& world, int buildIndex,
                                                               SceneLoadMode mode) {
    std::optional<std::string> json;
    // An index out of range leaves json empty, so the request is still made and fails when polled.
    // In the log the scene goes by its index, such as "#3".
    if (buildIndex >= 0 && static_cast<std::size_t>(buildIndex) < buildScenes_.size()) {
        json = buildScenes_[static_cast<std::size_t>(buildIndex)];
    }
    return track(world, std::make_shared<SceneLoadRequest>(world, "#" + std::to_string(buildIndex),
                                                           json, mode));
}

bool SceneManager::loadScene(World& world, int buildIndex, SceneLoadMode mode) {
    auto request = loadSceneAsync(world, buildIndex, mode);
    // Drives the request here instead of waiting for the pump, so the load ends before this
    // returns. The pump was given the same request, but a poll after done_ doesn't build again.
    while (!request->isDone())
        request->poll();
    return !request->failed();
}

}  // namespace keel::platform
