/*
 * Builds the scene content of a pack: one JSON document holding the scenes of a folder, and a
 * bundle with the built-in start scene. Each scene file is checked by readSceneFile as it is
 * added, so one bad file stops the whole document.
 */
#include "pack/build_scenes.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "pack/default_content.h"
#include "pack/pack_result.h"
#include "pack/scene_check.h"
#include "pack/source_files.h"
#include "platform/json/json.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;
using platform::OrderedJson;

std::vector<fs::path> sceneFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder counts as an empty one, which leads buildScenesDocument to its default
    // scene.
    if (!fs::is_directory(folder, ec))
        return files;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        // The extension must be lower case, and subfolders are not searched.
        if (!isHiddenName(path) && path.extension() == ".json" && it->is_regular_file(ec))
            files.push_back(path);
    }
    if (ec)
        throw PackFailure("cannot read folder " + folder.string() + ": " + ec.message());
    // Directory order is unspecified, so sorting keeps the document the same between runs. Names
    // compare character by character: "scene10.json" comes before "scene2.json".
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

}  // namespace

std::string buildScenesDocument(const fs::path& scenesFolder, const ComponentCatalog* components) {
    OrderedJson scenes = OrderedJson::array();
    for (const fs::path& file : sceneFiles(scenesFolder)) {
        const Bytes bytes = readSourceFile(file);
        scenes.push_back(readSceneFile(AssetType::Scene, bytes,
                                       "scenes/" + file.filename().string(), components));
    }
    // Keeps the "scenes" array from ever being empty.
    if (scenes.empty())
        scenes.push_back(OrderedJson::parse(kDefaultFirstScene));
    OrderedJson doc = OrderedJson::object();
    doc["scenes"] = std::move(scenes);
    return doc.dump();
}

BundleSpec defaultStartSceneBundle() {
    AssetSpec scene{std::string(kStartSceneName), AssetType::Scene,
                    Bytes(kDefaultStartScene.begin(), kDefaultStartScene.end())};
    return {std::string(kStartSceneBundle), {}, {std::move(scene)}};
}

}  // namespace keel::pack
