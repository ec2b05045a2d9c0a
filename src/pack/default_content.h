#pragma once

#include <string_view>

namespace keel::pack {

// What a packaged folder holds when its source defines no scenes of its own.
// The boot component loads the start scene by kStartSceneName out of the
// resident bundle kStartSceneBundle.

// The first build scene (index 0): the boot component alone.
inline constexpr std::string_view kDefaultFirstScene =
    R"({"name":"first","objects":[{"name":"Launch","components":[{"type":"Launch"}]}]})";

// The bundle that holds the start scene.
inline constexpr std::string_view kStartSceneBundle = "scenes/start";

// The start scene's full asset name inside kStartSceneBundle.
inline constexpr std::string_view kStartSceneName = "assets/scenes/start.scene";

// The default start scene: the UI event system and the game manager. The event
// system comes first so that it is current when the game manager wakes and sets
// its drag threshold.
inline constexpr std::string_view kDefaultStartScene =
    R"({"name":"start","objects":[{"name":"EventSystem","components":[{"type":"EventSystem"}]},)"
    R"({"name":"GameMgr","components":[{"type":"GameMgr"}]}]})";

}  // namespace keel::pack
