#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

// An animation state as the animator's controller lists it.
struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = false;
};

// Where a layer is: its current state and how far through it. The
// normalized time is the time spent in the state over its length; it goes on
// growing past 1 (a looping state at 2.25 is a quarter into its third round).
struct AnimatorStateInfo {
    std::string name;  // empty: no state
    float length = 0;
    bool loop = false;
    float normalizedTime = 0;
};

// Plays animation states on layers. Its controller is a list of states and,
// per layer, the state the layer starts in. It runs on the scaled frame time
// times its speed, stepped once a frame in LateUpdate while its object is
// active. A layer or state that is not there reads as no state, normalized
// time 0; a state of length 0 or less reads as complete (normalized time 1).
class Animator : public Component {
public:
    std::string typeName() const override { return "Animator"; }

    void setController(std::vector<AnimatorState> states, std::vector<std::string> layerStarts);
    const std::vector<AnimatorState>& states() const { return states_; }
    int layerCount() const { return static_cast<int>(layers_.size()); }

    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    // Switches the layer to the state at a normalized time; false when the
    // state or the layer is not there.
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0);
    AnimatorStateInfo currentState(int layer) const;

    // Advances every layer by seconds of scaled time, times the speed.
    void advance(float seconds);

    // Fields for scene documents: "states", a list of {"name": text, "length":
    // number, "loop": boolean}; "layers", a list of state names, one per layer
    // (a layer's first state); "speed", a number.
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

protected:
    void LateUpdate() override;

private:
    struct Layer {
        int state = -1;  // index into states_
        float time = 0;  // seconds in the state
    };

    int stateIndex(std::string_view name) const;

    std::vector<AnimatorState> states_;
    std::vector<std::string> layerStarts_;
    std::vector<Layer> layers_;
    float speed_ = 1.0f;
};

}  // namespace keel::platform
