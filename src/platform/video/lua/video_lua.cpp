/*
 * Binds the video player to Lua: scripts can write the two flags, read the playback state through
 * getters that run on each access, and call the three control methods.
 */
#include "platform/video/lua/video_lua.h"

#include <string>

#include "platform/lua/lua_class.h"
#include "platform/video/video_player.h"

namespace keel::platform {

void registerVideoPlayer(ClassRegistry& registry) {
    // A player without a clip gives an empty clipName, so the getter does not dereference an empty
    // optional.
    ClassBinder<VideoPlayer>(registry, "Engine.VideoPlayer")
        .base<Component>()
        .variable<&VideoPlayer::isLooping>("isLooping")
        .variable<&VideoPlayer::playOnAwake>("playOnAwake")
        .readOnly("clipName", [](VideoPlayer& v) { return v.clip ? v.clip->name : std::string(); })
        .readOnly("isPrepared", [](VideoPlayer& v) { return v.isPrepared(); })
        .readOnly("isPlaying", [](VideoPlayer& v) { return v.isPlaying(); })
        .readOnly("time", [](VideoPlayer& v) { return v.time(); })
        .method("Prepare", [](VideoPlayer& v) { v.prepare(); })
        .method("Play", [](VideoPlayer& v) { v.play(); })
        .method("Stop", [](VideoPlayer& v) { v.stop(); });
}

}  // namespace keel::platform
