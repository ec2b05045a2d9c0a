#pragma once

#include <map>
#include <string>

#include "platform/bundle/asset.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"

namespace keel::platform {

// A clip is the audio clip asset of a bundle: a name and a length.
using AudioClip = AudioClipAsset;

// A source of sound on a scene object. Nothing is heard: the source keeps a
// playhead that advances every frame by the unscaled frame time times its
// pitch, and reports each start and stop (see AudioEvents).
//
// A source without loop stops by itself once the playhead reaches the clip's
// end (or, playing backwards, its start); a looping one wraps round. Setting
// another clip while playing stops the source, as does disabling or
// destroying it, or the destruction of its clip. Play-at-creation starts the
// source when it is enabled with a clip.
class AudioSource final : public Component {
public:
    static constexpr int kDefaultPriority = 128;
    static constexpr int kMaxPriority = 256;
    static constexpr float kMaxPitch = 3.0f;

    std::string typeName() const override { return "AudioSource"; }

    // Scene fields: "clip" (asset name in the scene's bundle, or null),
    // "volume", "pitch", "loop", "priority", "playOnAwake", "channel".
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

    AudioClip* clip() const { return clip_.get(); }
    void setClip(AudioClip* clip);
    // A clip that may be gone already (its bundle unloaded): its name stays,
    // so that playing it says which clip is missing.
    void setClip(const Handle<AudioClip>& clip, std::string name);

    float volume() const { return volume_; }
    // Kept within 0..1 (NaN: 0).
    void setVolume(float volume);
    float pitch() const { return pitch_; }
    // Kept within -3..3 (NaN: 0). At 0 the playhead stands still.
    void setPitch(float pitch);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    int priority() const { return priority_; }
    // Kept within 0..256; lower is more important.
    void setPriority(int priority);
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }

    // The name that start and stop reports give; default: the scene object's name.
    const std::string& channel() const;
    void setChannel(std::string channel) { channel_ = std::move(channel); }

    // Starts the clip from its beginning (stopping it first when it plays);
    // nothing without a clip or while the source is disabled. A clip that is
    // gone plays nothing and is one error line naming it.
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    double time() const { return time_; }

    // Moves the playhead by seconds times the pitch; what each frame does.
    void advance(double seconds);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    void report(bool start, bool ended) const;
    void stopPlaying(bool ended);

    Handle<AudioClip> clip_;
    std::string clipName_;   // of the clip playing, kept for its stop report
    std::string givenClip_;  // the name of the clip given, kept for when it is gone
    std::string channel_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    int priority_ = kDefaultPriority;
    bool playOnAwake_ = true;
    bool playing_ = false;
    double time_ = 0.0;
};

}  // namespace keel::platform
