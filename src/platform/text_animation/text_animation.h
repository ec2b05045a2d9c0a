#pragma once

#include <cstdint>
#include <string>

#include "platform/bundle/asset.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace keel::platform {

// The text-animation package: a component added to a UI text object that
// plays a preset asset on it. A preset is a JSON object whose optional
// "duration" (seconds, > 0) and "loop" (boolean) say how long one pass runs
// and whether it starts again; a preset that is not such an object plays
// once with a duration of 1 s. Time runs on the scaled frame time.
class TextAnimation : public Component {
public:
    std::string typeName() const override { return "TextAnimation"; }

    // Starts the preset from its beginning (none stops).
    void Play(Handle<TextAnimationPresetAsset> preset);
    void Stop() { playing_ = false; }

    Handle<TextAnimationPresetAsset> preset() const { return preset_; }
    bool isPlaying() const { return playing_; }
    double elapsed() const { return elapsed_; }
    double duration() const { return duration_; }
    bool loops() const { return loop_; }
    std::uint64_t playCount() const { return plays_; }

protected:
    void Update() override;

private:
    Handle<TextAnimationPresetAsset> preset_;
    double duration_ = 1.0;
    double elapsed_ = 0.0;
    bool loop_ = false;
    bool playing_ = false;
    std::uint64_t plays_ = 0;
};

}  // namespace keel::platform
