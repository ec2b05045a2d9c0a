#pragma once

#include <vector>

#include "platform/scene/math.h"
#include "platform/ui/pointer_events.h"

namespace keel::platform {

// A pointer held down, as a touch screen reports it for one frame.
struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended };

    int fingerId = 0;
    Vec2 position;
    // The move since the previous frame.
    Vec2 deltaPosition;
    Phase phase = Phase::Began;
};

// The touches of each frame, read from the pointer input of that frame: a
// pointer is a touch from its press to its release. A touch that was pressed
// this frame is Began (however it moved since), one released this frame is
// Ended (and gone the next frame), one that moved is Moved, any other
// Stationary. Pointer 0 also stands for the mouse.
class Touches {
public:
    // Starts a frame with its input, oldest first.
    void readFrame(const std::vector<PointerInput>& input);

    // In the order the pointers were pressed.
    const std::vector<Touch>& touches() const { return touches_; }

    // Pointer 0 as a mouse: where it was last, whether it is held, and
    // whether it was pressed or released this frame.
    Vec2 mousePosition() const { return mousePosition_; }
    bool mouseHeld() const;
    bool mousePressed() const { return mousePressed_; }
    bool mouseReleased() const { return mouseReleased_; }

private:
    Touch* find(int fingerId);
    void apply(const PointerInput& input);

    std::vector<Touch> touches_;
    Vec2 mousePosition_;
    bool mousePressed_ = false;
    bool mouseReleased_ = false;
};

}  // namespace keel::platform
