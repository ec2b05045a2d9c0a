/*
 * Makes the audio source usable from Lua as Engine.AudioSource. Each entry forwards to the C++
 * accessor or method of the same purpose, so scripts get the same bounds, reports and error lines
 * as engine code. The play state and the playhead can be read but not assigned; scripts change
 * them through Play, Stop and the settings.
 */
#include "platform/audio/lua/audio_lua.h"

#include "platform/audio/audio_source.h"
#include "platform/lua/lua_class.h"

namespace keel::platform {

// A script reads back the value kept, not the one it wrote: after setting volume to 2 it reads 1,
// and after setting pitch to -5 it reads -3.
void registerAudioSource(ClassRegistry& registry) {
    ClassBinder<AudioSource>(registry, "Engine.AudioSource")
        .base<Component>()
        .variable(
            "clip", [](AudioSource& a) { return a.clip(); },
            [](AudioSource& a, AudioClip* clip) { a.setClip(clip); })
        .variable(
            "volume", [](AudioSource& a) { return a.volume(); },
            [](AudioSource& a, float v) { a.setVolume(v); })
        .variable(
            "pitch", [](AudioSource& a) { return a.pitch(); },
            [](AudioSource& a, float p) { a.setPitch(p); })
        .variable(
            "loop", [](AudioSource& a) { return a.loop(); },
            [](AudioSource& a, bool loop) { a.setLoop(loop); })
        .variable(
            "priority", [](AudioSource& a) { return a.priority(); },
            [](AudioSource& a, int p) { a.setPriority(p); })
        .variable(
            "playOnAwake", [](AudioSource& a) { return a.playOnAwake(); },
            [](AudioSource& a, bool play) { a.setPlayOnAwake(play); })
        .readOnly("isPlaying", [](AudioSource& a) { return a.isPlaying(); })
        .readOnly("time", [](AudioSource& a) { return a.time(); })
        .method("Play", [](AudioSource& a) { a.Play(); })
        .method("Stop", [](AudioSource& a) { a.Stop(); });
}

}  // namespace keel::platform
