/*
 * Runs an update in two cooperating halves: the StartDowload coroutine fetches the manifest, lists
 * the changed bundles and waits, while per-frame calls of Update carry those bundles through
 * request, hash check, flush, placement and record. A bundle has one holder at a time, moving from
 * a slot in m_webReq to m_flushing and then m_placed, or back to a slot, if need be through
 * m_requeued. The halves meet in m_finishCount, which Record raises and the coroutine waits for,
 * and in m_runError, which stops both. The new manifest is saved only after the listed bundles are
 * recorded.
 */
#include "storage/update_dowload.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/background_hasher.h"
#include "platform/bundle/hash128.h"
#include "platform/fs/files.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/world.h"
#include "script_host/files/lua_utils.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

// The frame clock's unscaled time, or a monotonic clock outside a world.
double unscaledNow() {
    // Used only to compare with m_resendAt, which starts at 0, so a new bundle is sent at once.
    if (const platform::World* world = platform::World::current())
        return world->clock().unscaledTime;
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The manifest of a manifest bundle in memory; the bundle is unloaded at once
// without its objects, so the manifest stays. None when the body is no bundle
// or holds no manifest.
platform::Handle<platform::BundleManifest> manifestOf(const platform::Bytes& body) {
    platform::BundleLoadResult loaded = platform::AssetBundle::loadFromMemory(body);
    if (!loaded)
        return {};
    platform::Handle<platform::BundleManifest> manifest = loaded.bundle->loadManifest();
    loaded.bundle->unload(false);
    return manifest;
}

// A path with every byte but the unreserved ones and "/" written as %XX, so
// that a bundle name reaches the server as the file name it is.
std::string percentEncodedPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        // char may be signed, and a negative value would index kHex out of range. A space (0x20)
        // becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                           c == '~' || c == '/';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return out;
}

// "<name> : <reason>" for the player's report, each part fit for a log line.
std::string failureText(std::string_view name, std::string_view reason) {
    return platform::logValue(name) + " : " + platform::logValue(reason);
}

// An unreadable file and one that does not decode both give none, which compares unequal to the
// fetched body and so makes SettleSavedManifest write the manifest anew.
std::optional<platform::Bytes> savedManifestBody(const std::string& path) {
    const std::optional<platform::Bytes> file = platform::readWholeFile(path);
    if (!file)
        return std::nullopt;
    return ResMgr::decodeByte(*file);
}

}  // namespace

// One bundle's body as it arrives: written to a temp file of the download
// root and hashed on the way, on the hashing thread.
class UpdateBody final : public platform::WebBodySink {
public:
    static std::shared_ptr<UpdateBody> create(const std::string& folder, std::string& error) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::optional<platform::IncomingFile> file = platform::IncomingFile::create(folder, &error);
        if (!file)
            return nullptr;
        return std::make_shared<UpdateBody>(std::move(*file));
    }

    explicit UpdateBody(platform::IncomingFile file) : file_(std::move(file)) {}

    bool append(std::span<const std::uint8_t> bytes, std::string& error) override {
        hasher_.update(bytes);
        if (file_.append(bytes, &error))
            return true;
        // StepSlot sees a failed write and a failed connection alike as a network error; this flag
        // tells them apart.
        writeFailed_ = true;
        return false;
    }

    // Received calls this once, when the request is done and no more bytes will be appended.
    std::string hash() { return hasher_.finish().toString(); }
    bool writeFailed() const { return writeFailed_; }
    std::uint64_t size() const { return file_.size(); }
    platform::IncomingFile& file() { return file_; }

private:
    platform::IncomingFile file_;
    platform::BackgroundHasher hasher_;
    bool writeFailed_ = false;
};

UpdateDowload::~UpdateDowload() = default;

// With m_ver 12, the name "ui/a b" gives m_url followed by ui/a%20b?v=12.
std::string UpdateDowload::geturl(const std::string& abname) const {
    std::string url = m_url + percentEncodedPath(abname);
    if (m_ver > 0)
        url += "?v=" + std::to_string(m_ver);
    return url;
}

int UpdateDowload::GetEmptyWWW() const {
    for (int i = 0; i < maxWWWCount; ++i) {
        if (!m_webReq[static_cast<std::size_t>(i)])
            return i;
    }
    return -1;
}

platform::Task UpdateDowload::StartDowload(std::string url, int ver) {
    // The slash is added here, so url is expected without one at its end.
    m_url = url + "/";
    m_ver = ver;
    platform::Bytes body;
    platform::Handle<platform::BundleManifest> manifest;
    // Returns only once manifest is set, which is why it can be dereferenced below without a test.
    co_await FetchManifest(body, manifest);

    const bool usable = Decide(*manifest);
    // Until this is above 0, Update returns at once. Nothing suspends between here and the wait
    // loop, so the counters, slots and list are set up together before the next frame's step.
    m_UpdateCount = static_cast<int>(m_updateList.size());
    m_curindex = 0;
    m_finishCount = 0;
    if (!usable) {
        EndWith("the remote manifest names an unsafe bundle");
        co_return;
    }
    if (m_UpdateCount == 0) {
        SettleSavedManifest(body, manifest);
        co_return;
    }

    for (std::optional<UpdateAB>& slot : m_webReq)
        slot.reset();
    m_curProgress = 0;
    m_lastTableWrite = std::chrono::steady_clock::now();
    // Ends when Record has counted the last bundle or EndWith has set an error; only the first
    // case goes on to save the manifest.
    while (m_finishCount < m_UpdateCount && m_runError.empty())
        co_await platform::NextFrame{};
    if (m_runError.empty())
        SaveManifestAndSwitch(body, manifest);
}

platform::Task UpdateDowload::FetchManifest(platform::Bytes& body,
                                            platform::Handle<platform::BundleManifest>& manifest) {
    // The only way out is a body that yields a manifest. A network error, a status of 400 or more
    // and a body without a manifest each note the failure, pause and ask again, without a limit.
    // The two reference parameters live in StartDowload, which stays suspended meanwhile.
    for (;;) {
        std::unique_ptr<platform::WebRequest> request =
            platform::WebRequest::get(geturl(std::string(savedManifestName)), requestLimits);
        co_await *request;
        if (request->isNetworkError()) {
            m_lastFailure = failureText(savedManifestName, request->error());
            platform::logError("download manifest error : " + platform::logValue(request->error()));
        } else if (request->statusCode() >= 400) {
            m_lastFailure = "ab : " + std::to_string(request->statusCode());
            platform::logError("download manifest error : " +
                               std::to_string(request->statusCode()));
        } else {
            body = request->takeBody();
            manifest = manifestOf(body);
            if (manifest)
                co_return;
            m_lastFailure = "ab : no manifest bundle";
            platform::logError("download manifest, but load error.");
        }
        request.reset();
        co_await platform::RealSeconds{retryPause};
    }
}

bool UpdateDowload::Decide(const platform::BundleManifest& manifest) {
    m_updateList.clear();
    m_remoteNames.clear();
    // Judges the whole manifest before the loop, because CheckUpdate can already delete downloaded
    // copies and a refused manifest must not cause that.
    if (ResMgr::RefuseUnsafe(manifest))
        return false;
    m_servesPackaged = true;
    for (const std::string& name : manifest.bundleNames()) {
        std::string hash = manifest.hash(name).toString();
        m_remoteNames.insert(name);
        // One bundle that differs from its packaged hash turns this off for the rest of the loop.
        // A manifest without bundles leaves it true.
        m_servesPackaged = m_servesPackaged && ResMgr::IsPackagedCopy(name, hash);
        if (ResMgr::CheckUpdate(name, hash))
            m_updateList.emplace_back(name, std::move(hash));
    }
    return true;
}

// An empty update list has two causes that need different handling: the server's bundles match the
// packaged ones, or the downloaded ones are already current. The switch is called only when the
// manifest is saved anew.
void UpdateDowload::SettleSavedManifest(const platform::Bytes& body,
                                        platform::Handle<platform::BundleManifest> manifest) {
    const std::string path = ResMgr::DownloadPath + std::string(savedManifestName);
    if (m_servesPackaged) {
        // Back on the packaged content: a saved manifest would pair the
        // packaged bundles with another content's hashes and dependencies.
        if (LuaUtils::FileExists(path) && !LuaUtils::DeleteFile(path)) {
            platform::logError("cannot remove the saved manifest " + platform::logValue(path));
            EndWith("the saved manifest cannot be removed");
        }
        return;
    }
    // Every bundle is current, but the saved manifest may not be the
    // server's: its save failed in an earlier run.
    if (savedManifestBody(path) != body)
        SaveManifestAndSwitch(body, std::move(manifest));
}

// Saving comes before the switch, so a failed save leaves the current manifest in use. The bundles
// are recorded by then, so a later run against the same manifest finds nothing to download and
// retries just this save through SettleSavedManifest.
void UpdateDowload::SaveManifestAndSwitch(const platform::Bytes& body,
                                          platform::Handle<platform::BundleManifest> manifest) {
    const std::string path = ResMgr::DownloadPath + std::string(savedManifestName);
    std::string error;
    if (!LuaUtils::SaveFile(path, ResMgr::encodeByte(body, -1), &error)) {
        m_lastFailure =
            failureText(savedManifestName, error.empty() ? "cannot write " + path : error);
        platform::logError("download manifest, but save error; the current manifest stays.");
        EndWith("the manifest cannot be saved");
        return;
    }
    if (m_switchManifest)
        m_switchManifest(std::move(manifest));
}

// The first reason is kept. The text must not be empty, since a non-empty m_runError is what stops
// Update and the wait loop.
void UpdateDowload::EndWith(std::string error) {
    if (m_runError.empty())
        m_runError = std::move(error);
}

bool UpdateDowload::Update() {
    if (m_UpdateCount == 0 || !m_runError.empty())
        return false;
    if (m_finishCount >= m_UpdateCount)
        return true;
    FillSlots();
    const double now = unscaledNow();
    float sum = 0;
    for (std::optional<UpdateAB>& slot : m_webReq) {
        if (slot)
            StepSlot(slot, now, sum);
    }
    // Runs after the slots have had their turn, so bodies staged in this step are in the batch
    // before its results are collected.
    StoreFlushed(now);
    // With 8 bundles, 3 of them recorded and two requests at 0.5 and 0.25, p is 3.75 / 8, about
    // 0.47. A bundle between its download and its record adds nothing, and a resent one starts
    // over, so p can fall; the comparison below keeps the shown progress from going back.
    const float p = (sum + static_cast<float>(m_finishCount)) / static_cast<float>(m_UpdateCount);
    if (p > m_curProgress)
        m_curProgress = p;
    return true;
}

void UpdateDowload::FillSlots() {
    // Bundles coming back from a failed flush get free slots before new ones from the list. The
    // first empty slot is looked up again after each fill.
    for (int index = GetEmptyWWW(); index >= 0 && !m_requeued.empty(); index = GetEmptyWWW()) {
        m_webReq[static_cast<std::size_t>(index)].emplace(std::move(m_requeued.front()));
        m_requeued.erase(m_requeued.begin());
    }
    for (int index = GetEmptyWWW(); index >= 0 && m_curindex < m_UpdateCount;
         index = GetEmptyWWW()) {
        // Built anew from name and hash, because UpdateAB holds a unique_ptr and cannot be copied.
        // m_curindex counts bundles handed out, not finished ones.
        const UpdateAB& next = m_updateList[static_cast<std::size_t>(m_curindex++)];
        m_webReq[static_cast<std::size_t>(index)].emplace(next.m_name, next.m_md5);
    }
}

// Without a request, the bundle waits for m_resendAt and then stores its kept body or sends; with
// one, the request's state decides. Store, Received and Fail may empty the slot, and bundle refers
// into it, so nothing here may use bundle after calling them.
void UpdateDowload::StepSlot(std::optional<UpdateAB>& slot, double now, float& sum) {
    UpdateAB& bundle = *slot;
    if (!bundle.m_www) {
        if (now < bundle.m_resendAt)
            return;
        if (bundle.m_bodyWhole) {
            Store(slot, now);
            return;
        }
        Send(slot, now);
        // Still empty when no temp file could be made; Send has then set the time of the next
        // attempt.
        if (!bundle.m_www)
            return;
    }
    const platform::WebRequest& request = *bundle.m_www;
    if (!request.isDone()) {
        sum += request.downloadProgress();
    } else if (request.isNetworkError() && bundle.m_body->writeFailed()) {
        // The disk, not the server, failed: what arrived is lost.
        NoteStoreFailure(bundle, request.error(), now);
        // Dropped only after the failure is noted, because the error text may belong to the
        // request. Both go, so the next attempt downloads the bundle again, while m_retry stays as
        // it was.
        bundle.m_www.reset();
        bundle.m_body.reset();
    } else if (request.isNetworkError()) {
        Fail(slot, request.error(), now);
    } else if (request.statusCode() >= 400) {
        Fail(slot, std::to_string(request.statusCode()), now);
    } else {
        Received(slot, now);
    }
}

void UpdateDowload::Send(std::optional<UpdateAB>& slot, double now) {
    UpdateAB& bundle = *slot;
    std::string error;
    // A fresh body for each send, so a resend neither appends to the bytes of the earlier attempt
    // nor continues its hash.
    bundle.m_body = UpdateBody::create(ResMgr::DownloadPath, error);
    if (!bundle.m_body) {
        NoteStoreFailure(bundle, error, now);
        return;
    }
    bundle.m_www = platform::WebRequest::get(geturl(bundle.m_name), bundle.m_body, requestLimits);
}

void UpdateDowload::Received(std::optional<UpdateAB>& slot, double now) {
    UpdateAB& bundle = *slot;
    const std::string hash = bundle.m_body->hash();
    if (hash != bundle.m_md5) {
        Fail(slot, "content hash " + hash + " is not the manifest's " + bundle.m_md5, now);
        return;
    }
    // An empty m_www together with m_bodyWhole is the state in which StepSlot retries only the
    // store. Both are set before Store, which leaves the bundle in its slot when staging fails.
    bundle.m_www.reset();
    bundle.m_bodyWhole = true;
    Store(slot, now);
}

void UpdateDowload::Store(std::optional<UpdateAB>& slot, double now) {
    UpdateAB& bundle = *slot;
    ClearWayTo(bundle.m_name);
    const std::string path = ResMgr::DownloadPath + bundle.m_name;
    // Read now, because the body is released below and Record still needs the size.
    const std::size_t bytes = static_cast<std::size_t>(bundle.m_body->size());
    std::string error;
    const LuaUtils::SaveBatch::Ticket ticket =
        m_saveBatch.Stage(path, bundle.m_body->file(), &error);
    if (ticket == 0) {
        NoteStoreFailure(bundle, error.empty() ? "cannot write " + path : error, now);
        return;
    }
    // From here a failure means a new download: with m_bodyWhole false, a bundle that returns from
    // a failed flush is sent again instead of being stored without a body.
    bundle.m_body.reset();
    bundle.m_bodyWhole = false;
    m_flushing.push_back({ticket, std::move(bundle), bytes});
    slot.reset();
}

// Checks each parent folder from the top: for "ui/icons/a" first "ui", then "ui/icons", but not
// the full name.
void UpdateDowload::ClearWayTo(const std::string& name) {
    for (std::size_t slash = name.find('/'); slash != std::string::npos;
         slash = name.find('/', slash + 1)) {
        const std::string folder = name.substr(0, slash);
        const std::string path = ResMgr::DownloadPath + folder;
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(path, ec);
        // status follows links, so a link whose target is gone looks absent although it still
        // occupies the path; symlink_status catches that case.
        if (!std::filesystem::exists(status) &&
            !std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)))
            return;  // nothing below is in the way either
        if (std::filesystem::is_directory(status) || m_remoteNames.contains(folder))
            continue;
        // A recorded file goes through RemoveFromDownload, so that its record disappears with it.
        if (ResMgr::s_downloadVer.contains(folder))
            ResMgr::RemoveFromDownload(folder);
        else
            std::filesystem::remove(path, ec);
    }
}

// Two separate tests, because m_placed can still hold bundles from earlier steps when nothing is
// being flushed. Bundles placed in this step can be recorded in the same one.
void UpdateDowload::StoreFlushed(double now) {
    if (!m_flushing.empty())
        PlaceFlushed(now);
    if (!m_placed.empty() && RecordDue())
        Record();
}

void UpdateDowload::PlaceFlushed(double now) {
    for (const platform::FileBatch::Outcome& outcome : m_saveBatch.PlaceFlushed()) {
        // Matched by ticket, so the order of the outcomes need not be that of m_flushing.
        auto it = std::find_if(m_flushing.begin(), m_flushing.end(),
                               [&](const Flushing& f) { return f.ticket == outcome.ticket; });
        if (it == m_flushing.end())
            continue;
        Flushing done = std::move(*it);
        m_flushing.erase(it);
        if (outcome.ok) {
            m_placed.push_back(std::move(done));
        } else {
            // The flush or the rename failed: the body is gone with its temp file.
            NoteStoreFailure(done.bundle,
                             outcome.error.empty() ? "cannot write " + outcome.path : outcome.error,
                             now);
            // The bundle takes its failure count and the resend time just set with it, so the
            // pause holds wherever it waits.
            Requeue(std::move(done.bundle));
        }
    }
}

// With 10 bundles listed, 7 finished and 3 placed, the record is due at once, since no further
// bundle will join the batch. Otherwise it waits until tableWriteInterval has passed since the
// last write.
bool UpdateDowload::RecordDue() const {
    const auto waited = std::chrono::steady_clock::now() - m_lastTableWrite;
    return m_finishCount + static_cast<int>(m_placed.size()) >= m_UpdateCount ||
           waited >= std::chrono::duration<double>(tableWriteInterval);
}

void UpdateDowload::Record() {
    std::vector<ABVersionData> records;
    records.reserve(m_placed.size());
    for (const Flushing& done : m_placed)
        records.push_back({done.bundle.m_name, done.bundle.m_md5});
    const bool saved = ResMgr::Save(records);
    // Taken after the write, so the interval runs from its end and the time spent writing does not
    // count.
    m_lastTableWrite = std::chrono::steady_clock::now();
    if (!saved) {
        m_lastFailure = failureText(m_placed.front().bundle.m_name,
                                    "the downloaded version table cannot be written");
        EndWith("the downloaded version table cannot be written");
        m_placed.clear();
        return;
    }
    for (const Flushing& done : m_placed) {
        // Raised only once the table is written, because reaching m_UpdateCount lets StartDowload
        // go on and save the manifest.
        ++m_finishCount;
        m_storedBytes += done.bytes;
        m_stored.push_back({done.bundle.m_name, done.bytes});
    }
    m_placed.clear();
}

// Given a slot, the bundle occupies it through the rest of its pause, because StepSlot is what
// checks m_resendAt.
void UpdateDowload::Requeue(UpdateAB bundle) {
    const int index = GetEmptyWWW();
    if (index >= 0)
        m_webReq[static_cast<std::size_t>(index)].emplace(std::move(bundle));
    else
        m_requeued.push_back(std::move(bundle));
}

void UpdateDowload::Fail(std::optional<UpdateAB>& slot, const std::string& text, double now) {
    // text may belong to the request: note it before the request goes.
    const bool resend = NoteFailure(*slot, text, now);
    // Dropping both makes StepSlot send the bundle anew once the pause is over.
    slot->m_www.reset();
    slot->m_body.reset();
    if (!resend)
        slot.reset();
}

bool UpdateDowload::NoteFailure(UpdateAB& bundle, const std::string& text, double now) {
    m_lastFailure = failureText(bundle.m_name, text);
    // Tested before the increment: retryTimes is the largest int, so counting past it would
    // overflow.
    if (bundle.m_retry == retryTimes) {
        platform::logError("download asset " + platform::logValue(bundle.m_name) +
                           " failed : " + platform::logValue(text));
        return false;
    }
    ++bundle.m_retry;
    bundle.m_resendAt = now + retryPause;
    return true;
}

void UpdateDowload::NoteStoreFailure(UpdateAB& bundle, const std::string& text, double now) {
    m_lastFailure = failureText(bundle.m_name, text);
    if (!bundle.m_diskFullReported) {
        bundle.m_diskFullReported = true;
        LuaUtils::ReportDiskFull();
    }
    // m_storeFailures is read before it is raised, so the pauses run 1, 2, 4, 8, 16 and 32 seconds
    // and then stay at 60, as 64 is above the limit. Capping the exponent at 16 keeps the power
    // small however long the failures go on.
    const double pause = std::min(
        storePauseLimit, retryPause * std::ldexp(1.0, std::min(bundle.m_storeFailures, 16)));
    ++bundle.m_storeFailures;
    bundle.m_resendAt = now + pause;
}

}  // namespace keel
