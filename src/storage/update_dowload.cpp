#include "storage/update_dowload.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/bundle/asset_bundle.h"
#include "platform/log/log.h"
#include "platform/scene/world.h"
#include "script_host/files/lua_utils.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

// The frame clock's unscaled time, or a monotonic clock outside a world.
double unscaledNow() {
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

}  // namespace

std::string UpdateDowload::geturl(const std::string& abname) const {
    std::string url = m_url + abname;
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
    m_url = url + "/";
    m_ver = ver;
    platform::Bytes body;
    platform::Handle<platform::BundleManifest> manifest;
    for (;;) {
        std::unique_ptr<platform::WebRequest> request = platform::WebRequest::get(geturl("ab"));
        co_await *request;
        if (request->isNetworkError()) {
            m_lastFailure = "ab : " + request->error();
            platform::logError("download manifest error : " + request->error());
        } else if (request->statusCode() >= 400) {
            m_lastFailure = "ab : " + std::to_string(request->statusCode());
            platform::logError("download manifest error : " +
                               std::to_string(request->statusCode()));
        } else {
            body = request->takeBody();
            manifest = manifestOf(body);
            if (manifest)
                break;
            m_lastFailure = "ab : no manifest bundle";
            platform::logError("download manifest, but load error.");
        }
        request.reset();
        co_await platform::RealSeconds{retryPause};
    }

    const bool usable = Decide(*manifest);
    m_UpdateCount = static_cast<int>(m_updateList.size());
    m_curindex = 0;
    m_finishCount = 0;
    if (!usable || m_UpdateCount == 0)
        co_return;

    for (std::optional<UpdateAB>& slot : m_webReq)
        slot.reset();
    m_curProgress = 0;
    while (m_finishCount < m_UpdateCount)
        co_await platform::NextFrame{};

    const std::string manifestPath = ResMgr::DownloadPath + std::string(savedManifestName);
    if (!LuaUtils::SaveFile(manifestPath, ResMgr::encodeByte(body, -1))) {
        m_lastFailure = "ab : cannot write " + manifestPath;
        platform::logError("download manifest, but save error; the current manifest stays.");
        co_return;
    }
    if (m_switchManifest)
        m_switchManifest(manifest);
}

bool UpdateDowload::Decide(const platform::BundleManifest& manifest) {
    m_updateList.clear();
    if (ResMgr::RefuseUnsafe(manifest))
        return false;
    for (const std::string& name : manifest.bundleNames()) {
        std::string hash = manifest.hash(name).toString();
        if (ResMgr::CheckUpdate(name, hash))
            m_updateList.emplace_back(name, std::move(hash));
    }
    return true;
}

bool UpdateDowload::Update() {
    if (m_UpdateCount == 0)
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
    StoreFlushed(now);
    const float p = (sum + static_cast<float>(m_finishCount)) / static_cast<float>(m_UpdateCount);
    if (p > m_curProgress)
        m_curProgress = p;
    return true;
}

void UpdateDowload::FillSlots() {
    for (int index = GetEmptyWWW(); index >= 0 && !m_requeued.empty(); index = GetEmptyWWW()) {
        m_webReq[static_cast<std::size_t>(index)].emplace(std::move(m_requeued.front()));
        m_requeued.erase(m_requeued.begin());
    }
    for (int index = GetEmptyWWW(); index >= 0 && m_curindex < m_UpdateCount;
         index = GetEmptyWWW()) {
        const UpdateAB& next = m_updateList[static_cast<std::size_t>(m_curindex++)];
        std::optional<UpdateAB>& slot = m_webReq[static_cast<std::size_t>(index)];
        slot.emplace(next.m_name, next.m_md5);
        slot->m_www = platform::WebRequest::get(geturl(slot->m_name));
    }
}

void UpdateDowload::StepSlot(std::optional<UpdateAB>& slot, double now, float& sum) {
    UpdateAB& bundle = *slot;
    if (!bundle.m_www) {
        if (now < bundle.m_resendAt)
            return;
        bundle.m_www = platform::WebRequest::get(geturl(bundle.m_name));
    }
    const platform::WebRequest& request = *bundle.m_www;
    if (!request.isDone()) {
        sum += request.downloadProgress();
    } else if (request.isNetworkError()) {
        Fail(slot, request.error(), now);
    } else if (request.statusCode() >= 400) {
        Fail(slot, std::to_string(request.statusCode()), now);
    } else {
        Stage(slot, now);
    }
}

void UpdateDowload::Stage(std::optional<UpdateAB>& slot, double now) {
    const std::string path = ResMgr::DownloadPath + slot->m_name;
    const platform::Bytes& body = slot->m_www->body();
    const LuaUtils::SaveBatch::Ticket ticket = m_saveBatch.Stage(path, body);
    if (ticket == 0) {
        Fail(slot, "cannot write " + path, now);
        return;
    }
    const std::size_t bytes = body.size();
    slot->m_www.reset();
    m_flushing.push_back({ticket, std::move(*slot), bytes});
    slot.reset();
}

void UpdateDowload::StoreFlushed(double now) {
    if (m_flushing.empty())
        return;
    for (const LuaUtils::SaveBatch::Saved& saved : m_saveBatch.PlaceFlushed()) {
        auto it = std::find_if(m_flushing.begin(), m_flushing.end(),
                               [&](const Flushing& f) { return f.ticket == saved.ticket; });
        if (it == m_flushing.end())
            continue;
        Flushing done = std::move(*it);
        m_flushing.erase(it);
        if (saved.ok) {
            Record(done.bundle, done.bytes);
        } else if (NoteFailure(done.bundle,
                               "cannot write " + ResMgr::DownloadPath + done.bundle.m_name, now)) {
            Requeue(std::move(done.bundle));
        }
    }
}

void UpdateDowload::Record(const UpdateAB& bundle, std::size_t bytes) {
    ResMgr::Save(bundle.m_name, bundle.m_md5);
    ++m_finishCount;
    m_storedBytes += bytes;
    platform::logInfo("stored bundle " + bundle.m_name + " (" + std::to_string(bytes) + " bytes)");
    if (onStored)
        onStored(bundle.m_name, bytes);
}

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
    slot->m_www.reset();
    if (!resend)
        slot.reset();
}

bool UpdateDowload::NoteFailure(UpdateAB& bundle, const std::string& text, double now) {
    m_lastFailure = bundle.m_name + " : " + text;
    if (bundle.m_retry == retryTimes) {
        platform::logError("download asset " + bundle.m_name + " failed : " + text);
        return false;
    }
    ++bundle.m_retry;
    bundle.m_resendAt = now + retryPause;
    return true;
}

}  // namespace keel
