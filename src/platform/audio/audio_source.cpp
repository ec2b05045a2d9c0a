/*
 * Keeps the settings and playhead of a sound source and reports its starts and stops. Scene fields
 * go through the public setters, which bound the numbers. Play() starts the playhead and Update()
 * moves it through advance(). Every stop goes through stopPlaying(), whose callers check playing_
 * first, so a source that is not playing reports no stop.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_events.h"
#include "platform/audio/audio_scene_fields.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// NaN compares false with both bounds, so std::clamp would not bound it; it is caught first.
float clampOrZero(float value, float low, float high) {
    return std::isnan(value) ? 0.0f : std::clamp(value, low, high);
}

}  // namespace

std::map<std::string, ComponentRegistry::FieldSetter> AudioSource::sceneFields() {
    using R = ComponentRegistry;
    return {
        {"clip", R::fieldInContext<AudioSource>([](AudioSource& source, const Json& value,
                                                   const BuildContext& context) {
             // Null clears the clip silently, while a name not found is logged by clipInBundle and
             // then clears it too. Neither leaves a name behind, so a later Play() logs nothing
             // more.
             source.setClip(
                 value.is_null()
                     ? nullptr
                     : clipInBundle(context, textField(value), "AudioSource.clip").get());
         })},
        {"volume", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setVolume(floatInRange(value, {}, OutOfRange::Clamp));
         })},
        {"pitch", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setPitch(floatInRange(value, {}, OutOfRange::Clamp));
         })},
        {"loop", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setLoop(boolField(value));
         })},
        {"priority", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setPriority(intInRange(value, {}, OutOfRange::Clamp));
         })},
        {"playOnAwake", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setPlayOnAwake(boolField(value));
         })},
        {"channel", R::field<AudioSource>([](AudioSource& source, const Json& value) {
             source.setChannel(textField(value));
         })},
    };
}

void AudioSource::setClip(AudioClip* clip) {
    setClip(Handle<AudioClip>(clip), clip ? clip->name() : std::string());
}

void AudioSource::setClip(const Handle<AudioClip>& clip, std::string name) {
    givenClip_ = std::move(name);
    // Setting the same clip again does not interrupt it; only the name above is renewed.
    if (clip_ == clip)
        return;
    if (playing_)
        stopPlaying(false);
    clip_ = clip;
}

void AudioSource::setVolume(float volume) {
    volume_ = clampOrZero(volume, 0.0f, 1.0f);
}

void AudioSource::setPitch(float pitch) {
    pitch_ = clampOrZero(pitch, -kMaxPitch, kMaxPitch);
}

void AudioSource::setPriority(int priority) {
    priority_ = std::clamp(priority, 0, kMaxPriority);
}

const std::string& AudioSource::channel() const {
    return channel_.empty() ? sceneObject().name() : channel_;
}

void AudioSource::Play() {
    AudioClip* clip = clip_.get();
    if (!isActiveAndEnabled())
        return;
    if (!clip) {
        // A kept name tells a clip that is gone, which is an error, from a source that was given
        // none.
        if (!givenClip_.empty())
            logError("audio: clip " + logValue(givenClip_) + " is gone; " + logValue(channel()) +
                     " plays nothing");
        return;
    }
    // A restart reports the stop of the old run before the new start.
    if (playing_)
        stopPlaying(false);
    clipName_ = clip->name();
    // Played backwards, a clip starts at its end.
    time_ = pitch_ < 0 ? clip->length() : 0.0;
    // Set before the report, so that an observer asking isPlaying() gets true.
    playing_ = true;
    report(true, false);
}

void AudioSource::Stop() {
    if (playing_)
        stopPlaying(false);
}

void AudioSource::advance(double seconds) {
    if (!playing_)
        return;
    AudioClip* clip = clip_.get();
    if (!clip) {
        stopPlaying(false);
        return;
    }
    const double length = clip->length();
    time_ += seconds * static_cast<double>(pitch_);
    // Pitch 0 counts as forwards: the playhead stays put, and only a clip it has already reached
    // the end of, such as one of length 0, ends here.
    const bool pastTheEnd = pitch_ >= 0.0f ? time_ >= length : time_ <= 0.0;
    if (!pastTheEnd)
        return;
    // A clip of length 0 stops even with loop set, since fmod by 0 gives NaN.
    if (!loop_ || length <= 0.0) {
        time_ = std::clamp(time_, 0.0, length);
        stopPlaying(true);
        return;
    }
    // fmod drops whole rounds but keeps the sign. With length 2, a time of 4.5 becomes 0.5;
    // backwards, -0.5 stays -0.5 and adding the length makes it 1.5.
    time_ = std::fmod(time_, length);
    if (time_ < 0.0)
        time_ += length;
}

void AudioSource::OnEnable() {
    if (playOnAwake_ && clip_)
        Play();
}

void AudioSource::Update() {
    advance(world().clock().unscaledDeltaTime);
}

// Clears playing_ before reporting, so an observer that calls Stop() from the report causes no
// second one. The playhead stays where it stopped.
void AudioSource::stopPlaying(bool ended) {
    playing_ = false;
    report(false, ended);
}

void AudioSource::report(bool start, bool ended) const {
    AudioEvent event;
    event.kind = start ? AudioEvent::Kind::Start : AudioEvent::Kind::Stop;
    event.clip = clipName_;
    event.channel = channel();
    event.volume = volume_;
    event.pitch = pitch_;
    event.loop = loop_;
    event.ended = ended;
    AudioEvents::report(event);
}

}  // namespace keel::platform
