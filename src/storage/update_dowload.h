#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/bundle/bundle_manifest.h"
#include "platform/task/task.h"
#include "platform/web/web_request.h"
#include "script_host/files/lua_utils.h"
#include "storage/res_mgr.h"
#include "storage/stored_bundle.h"

namespace keel {

class UpdateBody;

// One bundle that an update run downloads.
struct UpdateAB {
    UpdateAB(std::string name, std::string md5) : m_name(std::move(name)), m_md5(std::move(md5)) {}

    std::string m_name;  // as the remote manifest spells it
    std::string m_md5;   // the remote manifest's hash in text form
    int m_retry = 0;
    std::unique_ptr<platform::WebRequest> m_www;
    // The body as it arrives, in a temp file of the download root. Once it
    // has arrived whole with the manifest's hash it is kept until stored.
    std::shared_ptr<UpdateBody> m_body;
    bool m_bodyWhole = false;
    // While m_www is empty: the request is sent, or the kept body stored,
    // once the unscaled clock reaches this time.
    double m_resendAt = 0;
    // Failed stores so far; each doubles the pause before the next attempt.
    int m_storeFailures = 0;
    bool m_diskFullReported = false;
};

// Brings the download root up to date with an update server: fetches the
// server's manifest "ab", downloads every changed bundle with up to six
// requests at a time into the download root, records each in the downloaded
// version table, then saves the manifest and switches the bundle manager to
// it. The game manager makes one per update run, runs StartDowload as a
// stepped task and calls Update once per frame; the downloader must outlive
// the task.
//
// Bodies stream into temp files as they arrive (bounded by requestLimits)
// and are stored only when their MD5 is the manifest's hash. A failed request
// (network error, status 400 or more, a wrong hash) is sent again after
// retryPause seconds of unscaled time. A failed store keeps a body that
// arrived whole and tries the store again after a pause that doubles from
// retryPause up to storePauseLimit; the scripts' disk-full function hears of
// it once per bundle. A failed store records nothing. Bodies are hashed on
// the hashing thread as they arrive, and flushed on worker threads: those
// stored in one step share one flush, and the bundles put in place are
// recorded together, with one write of the version table, in the step that
// places them or, in a loop of steps faster than tableWriteInterval, a
// little later.
//
// A run ends in one of two ways. It completes: every listed bundle is stored
// and recorded, the manifest is saved and the bundle manager switched (when
// nothing had to be downloaded, the saved manifest is only brought in line:
// written when it is not the server's, removed when the server serves the
// packaged content). Or it fails, with an error line and runError() saying
// why, switching nothing: the remote manifest is refused, the version table or
// the manifest cannot be written.
class UpdateDowload {
public:
    static constexpr int maxWWWCount = 6;
    static constexpr int retryTimes = 2147483647;
    static constexpr double retryPause = 1.0;
    static constexpr double storePauseLimit = 60.0;
    // Flushes of stored bodies that may run at once. The bodies stored in one
    // step share a flush; those stored while both run wait and share the next.
    static constexpr int flushesAtOnce = 2;

    // Hands the new manifest to the bundle manager at the end of a run; the
    // start-up layer, which sits above the store and the manager, supplies it.
    using ManifestSwitch = std::function<void(platform::Handle<platform::BundleManifest>)>;
    // The file name of the saved manifest in the download root.
    static constexpr std::string_view savedManifestName = ResMgr::savedManifestFile;

    explicit UpdateDowload(ManifestSwitch switchManifest)
        : m_switchManifest(std::move(switchManifest)) {}
    UpdateDowload(const UpdateDowload&) = delete;
    UpdateDowload& operator=(const UpdateDowload&) = delete;
    ~UpdateDowload();

    // The download task: the manifest fetch (retried every second), the
    // decision per bundle, the wait for every bundle, the saved manifest and
    // the manager's switch.
    platform::Task StartDowload(std::string url, int ver);

    // One step of the downloads. False while nothing is to be downloaded (the
    // manifest is not read yet, nothing changed, or the run failed); true
    // otherwise.
    bool Update();

    // The first empty request slot, or -1 when all are busy.
    int GetEmptyWWW() const;
    // m_url + abname with each path segment percent-encoded, with "?v=" +
    // m_ver when m_ver is above 0.
    std::string geturl(const std::string& abname) const;

    // Why the run ended without completing; "" while it runs and when it
    // completed.
    const std::string& runError() const { return m_runError; }

    // Progress from 0 to 1; never decreases.
    float m_curProgress = 0;
    int m_UpdateCount = 0;
    int m_finishCount = 0;

    // For the player's progress lines: body bytes of the stored bundles, and
    // the latest failure as "<name> : <reason>" (the manifest is "ab"; "" until
    // one happens). Failures are retried; only the retry limit logs them.
    std::uint64_t m_storedBytes = 0;
    std::string m_lastFailure;
    // The bundles stored and recorded so far, in the order they were.
    std::vector<StoredBundle> m_stored;
    // Bounds of every request of the run.
    platform::WebRequestLimits requestLimits;
    // The version table is rewritten whole for each record, which costs the
    // step tenths of a millisecond once it holds hundreds of bundles; so the
    // bundles put in place are recorded together at most once per this many
    // seconds of real time (a 60 fps game records in every step that placed
    // some), and the run's last ones at once.
    double tableWriteInterval = 0.01;

private:
    // A stored body on its way to disk.
    struct Flushing {
        LuaUtils::SaveBatch::Ticket ticket;
        UpdateAB bundle;
        std::size_t bytes;
    };

    platform::Task FetchManifest(platform::Bytes& body,
                                 platform::Handle<platform::BundleManifest>& manifest);
    void FillSlots();
    // Advances the bundle in one slot; adds a running request's progress to sum.
    void StepSlot(std::optional<UpdateAB>& slot, double now, float& sum);
    void Send(std::optional<UpdateAB>& slot, double now);
    void Received(std::optional<UpdateAB>& slot, double now);
    // A whole body is put beside its place and flushed on a worker thread
    // while its slot moves on to the next bundle; once on disk it is put in
    // place and only then recorded, so a record never names a file that is
    // not fully on disk, and the frame never waits for the disk. The bodies
    // stored in one step go to disk with one flush (see flushesAtOnce).
    void Store(std::optional<UpdateAB>& slot, double now);
    // Puts every flushed body in place, then records the bundles placed and
    // not yet recorded together, with one write of the version table, when
    // that is due (see tableWriteInterval).
    void StoreFlushed(double now);
    void PlaceFlushed(double now);
    bool RecordDue() const;
    void Record();
    // Removes a stale file of the download root that stands where a folder of
    // name must go, unless the new manifest names it.
    void ClearWayTo(const std::string& name);
    // Puts a bundle to be sent again into a free slot, or queues it for one.
    void Requeue(UpdateAB bundle);
    // Notes a failed request and schedules the resend; false when the bundle
    // is given up (the retry limit is reached).
    bool NoteFailure(UpdateAB& bundle, const std::string& text, double now);
    void Fail(std::optional<UpdateAB>& slot, const std::string& text, double now);
    // Notes a failed store and schedules the next attempt after a growing pause.
    void NoteStoreFailure(UpdateAB& bundle, const std::string& text, double now);
    // Fills m_updateList; false, with nothing listed, when the manifest names
    // an unsafe bundle.
    bool Decide(const platform::BundleManifest& manifest);
    // With nothing to download: the saved manifest is the server's, or none
    // when the server serves the packaged content.
    void SettleSavedManifest(const platform::Bytes& body,
                             platform::Handle<platform::BundleManifest> manifest);
    void SaveManifestAndSwitch(const platform::Bytes& body,
                               platform::Handle<platform::BundleManifest> manifest);
    void EndWith(std::string error);

    std::vector<UpdateAB> m_updateList;
    std::unordered_set<std::string> m_remoteNames;
    bool m_servesPackaged = false;  // every remote bundle has its packaged hash
    int m_curindex = 0;
    std::array<std::optional<UpdateAB>, maxWWWCount> m_webReq;
    std::vector<Flushing> m_flushing;
    std::vector<Flushing> m_placed;  // in place, not recorded yet
    std::chrono::steady_clock::time_point m_lastTableWrite;
    std::vector<UpdateAB> m_requeued;  // wait for a free slot before m_updateList
    LuaUtils::SaveBatch m_saveBatch{flushesAtOnce};
    std::string m_url;
    int m_ver = 0;
    std::string m_runError;
    ManifestSwitch m_switchManifest;
};

}  // namespace keel
