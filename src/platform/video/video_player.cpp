/*
 * Loads clip descriptions and simulates playback as a small state machine without decoding
 * anything. prepare() only raises a flag; the next Update() finishes the preparation, and later
 * updates move the playhead while playing. A play() made too early is remembered and takes effect
 * once preparation succeeds. Listeners run inside these steps and may call back into the player,
 * so the order of state changes around each fire() matters.
 */
#include "platform/video/video_player.h"

#include <cmath>

#include "platform/fs/files.h"
#include "platform/fs/resources.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/world.h"
#include "platform/video/video_description.h"

namespace keel::platform {
namespace {

// The name becomes part of a path below the resource folder: "intro" and "menu/intro" pass, while
// "../intro", "/intro" and an empty name do not.
bool isSafeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos && name.find('\\') == std::string::npos &&
           name.front() != '/';
}

}  // namespace

std::optional<VideoClip> VideoClip::loadBuiltIn(const std::string& name) {
    if (!isSafeName(name))
        return std::nullopt;
    const std::string path = Resources::folder() + "/" + name + std::string(kVideoFileExtension);
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::string why;
    const auto description = readVideoDescription(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why);
    if (!description) {
        logError("video clip " + logValue(path) + " is not a clip description: " + why);
        return std::nullopt;
    }
    return VideoClip{name, description->length, description->error};
}

std::map<std::string, ComponentRegistry::FieldSetter> VideoPlayer::sceneFields() {
    using Registry = ComponentRegistry;
    return {
        {"clip", Registry::field<VideoPlayer>([](VideoPlayer& player, const Json& value) {
             // A name that does not load leaves the player with no clip, replacing any it had.
             player.clip = VideoClip::loadBuiltIn(textField(value));
         })},
        {"isLooping", Registry::field<VideoPlayer>([](VideoPlayer& player, const Json& value) {
             player.isLooping = boolField(value);
         })},
        {"playOnAwake", Registry::field<VideoPlayer>([](VideoPlayer& player, const Json& value) {
             player.playOnAwake = boolField(value);
         })}};
}

template <class List, class... Args>
void VideoPlayer::fire(const List& listeners, const Args&... args) {
    // By index: a listener may add listeners.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // The copy keeps the function alive while it runs, since a listener that adds another may
        // make the vector reallocate. The size is read again on each pass, so the added listener
        // is called in this same event.
        auto fn = listeners[i];
        fn(args...);
    }
}

void VideoPlayer::prepare() {
    if (!clip) {
        fire(errorReceived_, std::string("no clip to prepare"));
        return;
    }
    prepared_ = false;
    preparing_ = true;
    time_ = 0.0;
}

void VideoPlayer::play() {
    if (prepared_) {
        playing_ = true;
        return;
    }
    playWhenPrepared_ = true;
    // A preparation already under way is left to finish rather than restarted.
    if (!preparing_)
        prepare();
}

void VideoPlayer::stop() {
    playing_ = false;
    playWhenPrepared_ = false;
    preparing_ = false;
    prepared_ = false;
    time_ = 0.0;
}

void VideoPlayer::Start() {
    if (playOnAwake && clip)
        play();
}

void VideoPlayer::finishPreparing() {
    // Cleared before any listener runs, so a prepare() called from a listener is not cancelled on
    // return. The clip is dereferenced without a test, so callers must check it first, as Update()
    // does.
    preparing_ = false;
    if (!clip->error.empty()) {
        playWhenPrepared_ = false;
        fire(errorReceived_, clip->error);
        return;
    }
    // Set before the event, so a listener that calls play() starts playback at once.
    prepared_ = true;
    fire(prepareCompleted_);
    // Read after the event, so a listener that calls stop() cancels the waiting play.
    if (playWhenPrepared_) {
        playWhenPrepared_ = false;
        playing_ = true;
    }
}

void VideoPlayer::Update() {
    if (preparing_) {
        if (clip)
            finishPreparing();
        // The frame that finishes preparing does not move the playhead.
        return;
    }
    if (!playing_ || !clip)
        return;
    time_ += world().clock().unscaledDeltaTime;
    if (time_ < clip->length)
        return;
    if (isLooping) {
        // Keeps the overshoot: with a length of 2.0 and a time of 5.5, playback goes on at 1.5.
        // The loop event still fires once for that frame, however many ends were passed.
        time_ = std::fmod(time_, clip->length);
    } else {
        time_ = clip->length;
        playing_ = false;
    }
    // Fired last, so listeners see the settled time and may stop or restart the player.
    fire(loopPointReached_);
}

}  // namespace keel::platform
