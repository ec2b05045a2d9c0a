/*
 * Turns the source's videos folder into a list of checked clips. For each listed file the name is
 * worked out first, then claimed in a map of lower-cased names, and only then is the description
 * read, so a clashing name is reported without opening the second file. The first fault ends the
 * whole read with a PackFailure, so a caller gets a complete list or none.
 */
#include "pack/builtin_videos.h"

#include <map>
#include <string_view>

#include "pack/bundle_spec.h"
#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "platform/bundle/asset_names.h"
#include "platform/log/log_value.h"
#include "platform/video/video_description.h"

namespace keel::pack {
namespace {

constexpr std::string_view kVideosFolder = "videos";
constexpr std::string_view kDescriptionExtension = ".json";

std::string nameOf(const SourceFile& file) {
    if (!file.path.ends_with(kDescriptionExtension)) {
        throw PackFailure(platform::logValue(file.shown) + ": a video clip is described by a " +
                          std::string(kDescriptionExtension) + " file");
    }
    // Cutting ".json" from "cutscenes/end.json" gives "cutscenes/end". A file called just ".json"
    // leaves an empty name, which requireSafeName refuses.
    std::string name = file.path.substr(0, file.path.size() - kDescriptionExtension.size());
    requireSafeName(file.shown, "video name", name);
    return name;
}

platform::Bytes readDescription(const SourceFile& file) {
    // The listed size is tested before the read, so an oversized file is never loaded.
    if (file.size > platform::kMaxVideoDescriptionBytes) {
        throw PackFailure(platform::logValue(file.shown) +
                          ": a video clip description has at most " +
                          std::to_string(platform::kMaxVideoDescriptionBytes) + " bytes");
    }
    platform::Bytes bytes = readSourceFile(file);
    std::string why;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!platform::readVideoDescription(text, &why))
        throw PackFailure(platform::logValue(file.shown) +
                          ": not a video clip description: " + why);
    return bytes;
}

}  // namespace

std::string BuiltinVideo::packagedPath() const {
    return std::string(kBuiltinFolder) + "/" + name + std::string(platform::kVideoFileExtension);
}

std::vector<BuiltinVideo> readBuiltinVideos(const SourceTree& tree) {
    std::vector<BuiltinVideo> videos;
    std::map<std::string, std::string> shownByName;  // lower-cased name -> file
    for (const SourceFile& file : tree.listFiles(kVideosFolder)) {
        std::string name = nameOf(file);
        const auto [it, added] = shownByName.emplace(platform::lowerAscii(name), file.shown);
        // emplace leaves an existing entry alone, so it->second still names the earlier file:
        // "Intro.json" after "intro.json" fails and both are shown.
        if (!added) {
            throw PackFailure(platform::logValue(file.shown) + ": video name " + quotedName(name) +
                              " is taken by " + platform::logValue(it->second) +
                              " (names are compared ignoring case)");
        }
        videos.push_back({std::move(name), readDescription(file)});
    }
    return videos;
}

}  // namespace keel::pack
