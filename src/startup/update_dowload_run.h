#pragma once

#include "bundles/ab_manager.h"
#include "startup/update_run_source.h"
#include "storage/update_dowload.h"

namespace keel {

// The downloader saves the manifest where the bundle manager looks for it.
static_assert(UpdateDowload::savedManifestName == ABManager::manifest);

// The game's downloader behind the game manager's update run.
class UpdateDowloadRun : public UpdateRunSource {
public:
    platform::Task StartDowload(std::string url, int ver) override {
        return m_dowload.StartDowload(std::move(url), ver);
    }
    bool Update() override { return m_dowload.Update(); }
    float progress() const override { return m_dowload.m_curProgress; }
    int bundlesToFetch() const override { return m_dowload.m_UpdateCount; }
    int bundlesFetched() const override { return m_dowload.m_finishCount; }
    const std::vector<StoredBundle>& stored() const override { return m_dowload.m_stored; }
    std::uint64_t bytesStored() const override { return m_dowload.m_storedBytes; }
    const std::string& lastFailure() const override { return m_dowload.m_lastFailure; }
    const std::string& runError() const override { return m_dowload.runError(); }

private:
    UpdateDowload m_dowload{&ABManager::UpdateManifest};
};

}  // namespace keel
