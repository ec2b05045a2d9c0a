#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/bundle/asset.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/scene/scene_manager.h"
#include "platform/task/async_operation.h"

namespace keel {

// A load that the bundle manager steps each frame until it has found its
// bundle finished, and that scripts and stepped tasks poll until done.
class ABLoadOperation : public platform::AsyncOperation {
public:
    ~ABLoadOperation() override = default;

    // One step by the manager: true = step again next frame, false = drop me.
    virtual bool Update() = 0;
    virtual bool IsDone() const = 0;
    // Forces the operation to end.
    virtual void Dispose() = 0;
    virtual float Progress() const { return 0.0f; }

    bool isDone() const override { return IsDone(); }
    float progress() const override { return Progress(); }
};

class ABLoadAssetOperation final : public ABLoadOperation {
public:
    ABLoadAssetOperation(std::string bundle, std::string asset, platform::AssetType type);

    bool Update() override;
    bool IsDone() const override;
    void Dispose() override { m_ForceDone = true; }
    float Progress() const override;

    // The loaded asset, or none (not done, missing, or the bundle failed).
    platform::Handle<platform::Asset> GetAsset() const;
    template <class T>
    platform::Handle<T> GetAsset() const {
        return GetAsset().template as<T>();
    }

    const std::string& bundleName() const { return m_AssetBundleName; }

private:
    std::string m_AssetBundleName;
    std::string m_AssetName;
    platform::AssetType m_Type;
    std::unique_ptr<platform::AssetLoadRequest> m_Request;
    bool m_ForceDone = false;
};

class ABLoadSceneOperation final : public ABLoadOperation {
public:
    ABLoadSceneOperation(std::string bundle, std::string scene, bool additive);

    bool Update() override;
    bool IsDone() const override;
    void Dispose() override { m_ForceDone = true; }
    float Progress() const override;

    const std::string& bundleName() const { return m_AssetBundleName; }

private:
    std::string m_AssetBundleName;
    std::string m_SceneName;
    bool m_IsAdditive;
    std::shared_ptr<platform::SceneLoadRequest> m_Request;
    bool m_ForceDone = false;
};

// Ends in the frame update that first finds its bundle finished, or when
// disposed; onDone is called once, right when it ends, with true when it found
// its bundle and false when it was disposed.
class ABPreLoadAssetOperation final : public ABLoadOperation {
public:
    explicit ABPreLoadAssetOperation(std::string bundle,
                                     std::function<void(bool found)> onDone = {})
        : m_AssetBundleName(std::move(bundle)), onDone_(std::move(onDone)) {}

    bool Update() override;
    bool IsDone() const override { return m_ForceDone; }
    void Dispose() override { finish(false); }

private:
    void finish(bool found);

    std::string m_AssetBundleName;
    bool m_ForceDone = false;
    std::function<void(bool found)> onDone_;
};

}  // namespace keel
