/*
 * Turns a pending bundle load into an asset, scene or preload operation that can be polled. The
 * manager calls Update each frame; while the bundle is not finished it returns true, then it
 * either starts the platform request or ends the operation, and returns false. From then on IsDone
 * and Progress read the request, unless m_ForceDone has ended the operation without one.
 */
#include "bundles/ab_load_operation.h"

#include "bundles/ab_manager.h"
#include "platform/scene/world.h"

namespace keel {
namespace {

// Null means no active manager or a bundle not finished yet; callers treat both as a reason to
// step again. A hit counts as a use of the bundle in GetFinishedAB.
std::shared_ptr<LoadedAB> finishedRecord(const std::string& bundle) {
    ABManager* manager = ABManager::Active.get();
    return manager ? manager->GetFinishedAB(bundle) : nullptr;
}

}  // namespace

ABLoadAssetOperation::ABLoadAssetOperation(std::string bundle, std::string asset,
                                           platform::AssetType type)
    : m_AssetBundleName(std::move(bundle)), m_AssetName(std::move(asset)), m_Type(type) {}

bool ABLoadAssetOperation::Update() {
    if (m_Request || m_ForceDone)
        return false;
    std::shared_ptr<LoadedAB> record = finishedRecord(m_AssetBundleName);
    if (!record)
        return true;
    // A failed load still leaves a record, only without content. Ending here keeps pollers from
    // waiting for a request that will never start.
    if (!record->hasContent()) {
        m_ForceDone = true;
    } else {
        m_Request = record->bundle()->loadAssetAsync(m_AssetName, m_Type);
    }
    return false;
}

bool ABLoadAssetOperation::IsDone() const {
    if (m_ForceDone)
        return true;
    return m_Request && m_Request->isDone();
}

float ABLoadAssetOperation::Progress() const {
    if (m_ForceDone)
        return 1.0f;
    return m_Request ? m_Request->progress() : 0.0f;
}

platform::Handle<platform::Asset> ABLoadAssetOperation::GetAsset() const {
    if (m_Request && m_Request->isDone())
        return m_Request->asset();
    return {};
}

ABLoadSceneOperation::ABLoadSceneOperation(std::string bundle, std::string scene, bool additive)
    : m_AssetBundleName(std::move(bundle)), m_SceneName(std::move(scene)), m_IsAdditive(additive) {}

bool ABLoadSceneOperation::Update() {
    if (m_Request || m_ForceDone)
        return false;
    std::shared_ptr<LoadedAB> record = finishedRecord(m_AssetBundleName);
    if (!record)
        return true;
    platform::World* world = platform::World::current();
    if (!record->hasContent() || !world) {
        m_ForceDone = true;
    } else {
        m_Request = platform::SceneManager::shared().loadSceneAsync(
            *world, m_SceneName,
            m_IsAdditive ? platform::SceneLoadMode::Additive : platform::SceneLoadMode::Single);
    }
    return false;
}

bool ABLoadSceneOperation::IsDone() const {
    if (m_ForceDone)
        return true;
    return m_Request && m_Request->isDone();
}

float ABLoadSceneOperation::Progress() const {
    if (m_ForceDone)
        return 1.0f;
    return m_Request ? m_Request->progress() : 0.0f;
}

bool ABPreLoadAssetOperation::Update() {
    if (m_ForceDone)
        return false;
    if (!finishedRecord(m_AssetBundleName))
        return true;
    finish(true);
    return false;
}

void ABPreLoadAssetOperation::finish(bool found) {
    if (m_ForceDone)
        return;
    // Set before the callback runs, so a Dispose from inside it returns at once and onDone cannot
    // run twice.
    m_ForceDone = true;
    if (auto done = std::move(onDone_))
        done(found);
}

}  // namespace keel
