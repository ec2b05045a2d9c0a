#include "content_folder.h"

#include <filesystem>
#include <system_error>

#include "framework_options.h"
#include "pack/pipeline.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::player {
namespace {

namespace fs = std::filesystem;

bool existsAt(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isContentSource(const fs::path& folder) {
    std::error_code ec;
    return fs::is_directory(folder / "lua", ec) ||
           fs::is_regular_file(folder / "GameConfig.json", ec);
}

}  // namespace

std::optional<std::string> packagedFolderFor(const std::string& content, const std::string& data) {
    const fs::path folder(content);
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || existsAt(folder / "builtin" / "scenes.json"))
        return content;
    const std::string shown = platform::logValue(content);
    if (!isContentSource(folder)) {
        platform::logError(shown +
                           " is neither a packaged folder (it has no builtin/scenes.json) nor a "
                           "content source (it has no lua/ folder and no GameConfig.json)");
        return std::nullopt;
    }
    const fs::path out = fs::path(data) / kSourceBuildFolder;
    fs::create_directories(data, ec);
    if (ec) {
        platform::logError("data folder cannot be made: " + platform::logValue(data) + ": " +
                           ec.message());
        return std::nullopt;
    }
    const pack::ContentOptions options = pack::frameworkContentOptions();
    const pack::PackResult built = pack::buildContent(content, out.string(), options);
    if (!built.ok()) {
        platform::logError("content source " + shown + " does not build: " + built.error());
        return std::nullopt;
    }
    platform::logInfo("built the content source " + shown + " into " +
                      platform::logValue(out.string()) + ": " + built.summary().line());
    return out.string();
}

}  // namespace keel::player
