#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/bundle_manifest.h"
#include "platform/task/task.h"
#include "platform/web/web_request.h"
#include "script_host/files/lua_utils.h"

namespace keel {

// One bundle that an update run downloads.
struct UpdateAB {
    UpdateAB(std::string name, std::string md5) : m_name(std::move(name)), m_md5(std::move(md5)) {}

    std::string m_name;  // as the remote manifest spells it
    std::string m_md5;   // the remote manifest's hash in text form
    int m_retry = 0;
    std::unique_ptr<platform::WebRequest> m_www;
    // After a failure the request is sent again once the unscaled clock
    // reaches this time; m_www is empty meanwhile.
    double m_resendAt = 0;
};

// Brings the download root up to date with an update server: fetches the
// server's manifest "ab", downloads every changed bundle with up to six
// requests at a time into the download root, records each in the downloaded
// version table, then saves the manifest and switches the bundle manager to
// it. The game manager makes one per update run, runs StartDowload as a
// stepped task and calls Update once per frame; the downloader must outlive
// the task.
//
// A failed bundle (network error, status 400 or more, or a write that failed)
// is sent again after retryPause seconds of unscaled time.
// A failed write records nothing. The manifest is saved and the bundle
// manager switched only once every listed bundle is stored; when the saved
// manifest cannot be written, the manager keeps its manifest.
class UpdateDowload {
public:
    static constexpr int maxWWWCount = 6;
    static constexpr int retryTimes = 2147483647;
    static constexpr double retryPause = 1.0;

    // Hands the new manifest to the bundle manager at the end of a run; the
    // start-up layer, which sits above the store and the manager, supplies it.
    using ManifestSwitch = std::function<void(platform::Handle<platform::BundleManifest>)>;
    // The file name of the saved manifest in the download root.
    static constexpr std::string_view savedManifestName = "ab";

    explicit UpdateDowload(ManifestSwitch switchManifest)
        : m_switchManifest(std::move(switchManifest)) {}
    UpdateDowload(const UpdateDowload&) = delete;
    UpdateDowload& operator=(const UpdateDowload&) = delete;

    // The download task: the manifest fetch (retried every second), the
    // decision per bundle, the wait for every bundle, the saved manifest and
    // the manager's switch.
    platform::Task StartDowload(std::string url, int ver);

    // One step of the downloads. False while nothing is to be downloaded (the
    // manifest is not read yet, or nothing changed); true otherwise.
    bool Update();

    // The first empty request slot, or -1 when all are busy.
    int GetEmptyWWW() const;
    // m_url + abname, with "?v=" + m_ver when m_ver is above 0.
    std::string geturl(const std::string& abname) const;

    // Progress from 0 to 1; never decreases.
    float m_curProgress = 0;
    int m_UpdateCount = 0;
    int m_finishCount = 0;

    // For the player's progress lines: body bytes of the stored bundles, and
    // the latest failure as "<name> : <reason>" (the manifest is "ab"; "" until
    // one happens). Failures are retried; only the retry limit logs them.
    std::uint64_t m_storedBytes = 0;
    std::string m_lastFailure;
    // Called after each bundle is stored and recorded, with its name and size.
    std::function<void(const std::string& name, std::size_t bytes)> onStored;

private:
    void FillSlots();
    // Advances the bundle in one slot; adds a running request's progress to sum.
    void StepSlot(std::optional<UpdateAB>& slot, double now, float& sum);
    // A finished bundle is written beside its place and flushed on a worker
    // thread while its slot moves on to the next bundle; once on disk it is put
    // in place and only then recorded, so a record never names a file that is
    // not fully on disk, and the frame never waits for the disk.
    void Stage(std::optional<UpdateAB>& slot, double now);
    void StoreFlushed(double now);
    void Record(const UpdateAB& bundle, std::size_t bytes);
    // Puts a bundle to be sent again into a free slot, or queues it for one.
    void Requeue(UpdateAB bundle);
    // Notes a failure and schedules the resend; false when the bundle is
    // given up (the retry limit is reached).
    bool NoteFailure(UpdateAB& bundle, const std::string& text, double now);
    void Fail(std::optional<UpdateAB>& slot, const std::string& text, double now);
    // Fills m_updateList; false, with nothing listed, when the manifest names
    // an unsafe bundle.
    bool Decide(const platform::BundleManifest& manifest);

    std::vector<UpdateAB> m_updateList;
    int m_curindex = 0;
    std::array<std::optional<UpdateAB>, maxWWWCount> m_webReq;
    struct Flushing {
        LuaUtils::SaveBatch::Ticket ticket;
        UpdateAB bundle;
        std::size_t bytes;
    };
    std::vector<Flushing> m_flushing;
    std::vector<UpdateAB> m_requeued;  // wait for a free slot before m_updateList
    LuaUtils::SaveBatch m_saveBatch{maxWWWCount};
    std::string m_url;
    int m_ver = 0;
    ManifestSwitch m_switchManifest;
};

}  // namespace keel
