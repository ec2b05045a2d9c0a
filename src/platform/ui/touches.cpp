/*
 * Turns each frame's pointer events into touches with a phase and a movement, and into mouse state
 * for pointer 0. readFrame first ages the touches left from the previous frame, then passes the
 * events in order to apply, which begins, moves or ends a touch.
 */
#include "platform/ui/touches.h"

#include <algorithm>

namespace keel::platform {

void Touches::readFrame(const std::vector<PointerInput>& input) {
    // Ended touches are dropped here, not on release, so readers see the release for one whole
    // frame.
    std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Phase::Ended; });
    for (Touch& touch : touches_) {
        touch.phase = Touch::Phase::Stationary;
        touch.deltaPosition = {};
    }
    mousePressed_ = mouseReleased_ = false;
    for (const PointerInput& each : input)
        apply(each);
}

bool Touches::mouseHeld() const {
    // A press and release within one frame gives false here, while mousePressed and mouseReleased
    // are both true.
    return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) {
        return t.fingerId == 0 && t.phase != Touch::Phase::Ended;
    });
}

Touch* Touches::find(int fingerId) {
    auto found = std::find_if(touches_.begin(), touches_.end(),
                              [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return found == touches_.end() ? nullptr : &*found;
}

void Touches::apply(const PointerInput& input) {
    if (input.pointerId == 0) {
        mousePosition_ = input.position;
        mousePressed_ = mousePressed_ || input.type == PointerInput::Type::Down;
        mouseReleased_ = mouseReleased_ || input.type == PointerInput::Type::Up;
    }
    Touch* touch = find(input.pointerId);
    if (input.type == PointerInput::Type::Down) {
        if (!touch || touch->phase == Touch::Phase::Ended) {
            // A press after a release in the same frame starts a new touch.
            std::erase_if(touches_,
                          [&input](const Touch& t) { return t.fingerId == input.pointerId; });
            touches_.push_back({input.pointerId, input.position, {}, Touch::Phase::Began});
        }
        // A second press of a pointer already held changes nothing in its touch.
        return;
    }
    if (!touch || touch->phase == Touch::Phase::Ended)
        return;  // a pointer that is not held
    // Several moves in one frame add up: x going 10, 14, 11 gives 4 - 3 = 1.
    touch->deltaPosition.x += input.position.x - touch->position.x;
    touch->deltaPosition.y += input.position.y - touch->position.y;
    touch->position = input.position;
    if (input.type == PointerInput::Type::Up)
        touch->phase = Touch::Phase::Ended;
    else if (touch->phase != Touch::Phase::Began)
        touch->phase = Touch::Phase::Moved;
}

}  // namespace keel::platform
