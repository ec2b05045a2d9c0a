#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

// A video clip: nothing is decoded here, a clip is its name and its length.
// Built-in clips are small JSON files "builtin/<name>.video" in the packaged
// folder: {"length": seconds} and, to stand for a clip the decoder cannot
// read, {"error": "text"} (see video_description.h).
struct VideoClip {
    std::string name;
    double length = 0.0;
    std::string error;  // "" for a playable clip

    // The built-in clip of that name, or none (missing, unreadable or not a
    // clip description; the reason goes to the log).
    static std::optional<VideoClip> loadBuiltIn(const std::string& name);
};

// Plays a clip on its scene object. prepare() completes in the next frame (or
// reports the clip's error); play() prepares first when needed. The playhead
// moves with unscaled time; at the clip's end the loop point is reached, and
// the player starts again when looping, else stops.
class VideoPlayer : public Component {
public:
    std::string typeName() const override { return "VideoPlayer"; }
    // Scene fields: "clip" (a built-in clip's name), "isLooping", "playOnAwake".
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

    std::optional<VideoClip> clip;
    bool isLooping = false;
    bool playOnAwake = false;

    void prepare();
    void play();
    void stop();
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }

    // Listeners are added for good; each is called once per event.
    void onPrepareCompleted(std::function<void()> fn) {
        prepareCompleted_.push_back(std::move(fn));
    }
    void onErrorReceived(std::function<void(const std::string&)> fn) {
        errorReceived_.push_back(std::move(fn));
    }
    void onLoopPointReached(std::function<void()> fn) {
        loopPointReached_.push_back(std::move(fn));
    }

protected:
    void Start() override;
    void Update() override;

private:
    template <class List, class... Args>
    static void fire(const List& listeners, const Args&... args);
    void finishPreparing();

    std::vector<std::function<void()>> prepareCompleted_;
    std::vector<std::function<void(const std::string&)>> errorReceived_;
    std::vector<std::function<void()>> loopPointReached_;
    bool preparing_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool playWhenPrepared_ = false;
    double time_ = 0.0;
};

}  // namespace keel::platform
