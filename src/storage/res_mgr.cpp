#include "storage/res_mgr.h"

#include <cstdio>

#include "platform/bundle/asset_names.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel {
namespace {}  // namespace

std::string ResMgr::PathToUrl(std::string_view path) {
    if (path.find("://") != std::string_view::npos)
        return std::string(path);
    return "file://" + std::string(path);
}

void ResMgr::SetRoots(const platform::AppFolders& folders) {
    StreamingPath = folders.packaged + "/";
    DownloadPath = folders.persistent + "/" + std::string(abDir) + "/";
    StreamingURL = PathToUrl(StreamingPath);
    DownloadURL = PathToUrl(DownloadPath);
}

void ResMgr::Reset() {
    init = false;
    s_streamingVer.clear();
    s_downloadVer.clear();
    s_abv = ABVersion{};
    StreamingPath.clear();
    StreamingURL.clear();
    DownloadPath.clear();
    DownloadURL.clear();
    findex_dic.reset();
    df.reset();
    Bytes().swap(fdata);
    bspecial = false;
    magic = defaultEnvelopeKey;
    res_code = defaultScriptKey;
}

bool ResMgr::IsSafeBundlePath(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    // Splitting at every "/" finds the leading, trailing and doubled ones as
    // empty segments.
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash - start);
        if (segment.empty() || segment == ".")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

bool ResMgr::IsReservedBundleName(std::string_view name) {
    using platform::lowerAscii;
    const std::string folded = lowerAscii(name);
    const std::string builtin(builtinFolder);
    return folded == savedManifestFile || folded == lowerAscii(verFile) ||
           folded == lowerAscii(packagedManifestFile) || folded == builtin ||
           folded.starts_with(builtin + "/");
}

bool ResMgr::IsSafeBundleName(std::string_view name) {
    return IsSafeBundlePath(name) && !IsReservedBundleName(name);
}

bool ResMgr::RefuseUnsafe(const std::string& name) {
    if (IsSafeBundleName(name))
        return false;
    platform::logError("refused unsafe bundle name: " + platform::logValue(name));
    return true;
}

bool ResMgr::RefuseUnsafe(const platform::BundleManifest& manifest) {
    for (const std::string& name : manifest.bundleNames()) {
        if (RefuseUnsafe(name))
            return true;
        for (const std::string& dependency : manifest.allDependencies(name)) {
            if (RefuseUnsafe(dependency))
                return true;
        }
    }
    return false;
}

void ResMgr::CheckSpecial() {
    bspecial = false;
}

}  // namespace keel
