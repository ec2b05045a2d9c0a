/*
 * Keeps a clock per layer and turns it into state information on request. Each layer holds an
 * index into the state list and the seconds spent there; LateUpdate feeds the frame time to
 * advance, which only adds to those seconds. Nothing here wraps a looping state or moves to
 * another one: a layer changes state through play or a new controller.
 */
#include "platform/fx/animator.h"

#include <cmath>
#include <stdexcept>

#include "platform/json/json.h"
#include "platform/scene/field_values.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

std::vector<AnimatorState> statesOf(const Json& value) {
    if (!value.is_array())
        throw std::invalid_argument("a list of states is needed");
    std::vector<AnimatorState> states;
    for (const Json& entry : value) {
        if (!entry.is_object() || !entry.contains("name"))
            throw std::invalid_argument("a state must be a JSON object with a name");
        // A missing "length" or "loop" keeps the struct's default: 1 second, not looping.
        AnimatorState state{textField(entry["name"])};
        if (const auto length = entry.find("length"); length != entry.end())
            state.length = floatField(*length);
        if (const auto loop = entry.find("loop"); loop != entry.end())
            state.loop = boolField(*loop);
        states.push_back(std::move(state));
    }
    return states;
}

std::vector<std::string> namesOf(const Json& value) {
    if (!value.is_array())
        throw std::invalid_argument("a list of state names is needed");
    std::vector<std::string> names;
    for (const Json& entry : value)
        names.push_back(textField(entry));
    return names;
}

}  // namespace

// Installing a controller restarts every layer at time 0, because old indices may not fit the new
// list. A start name that is not found leaves its layer at -1, without a state, until play
// succeeds on it.
void Animator::setController(std::vector<AnimatorState> states,
                             std::vector<std::string> layerStarts) {
    states_ = std::move(states);
    layerStarts_ = std::move(layerStarts);
    layers_.assign(layerStarts_.size(), Layer{});
    for (std::size_t i = 0; i < layerStarts_.size(); ++i)
        layers_[i].state = stateIndex(layerStarts_[i]);
}

// The first match wins, so a later state with a duplicate name can't be reached by name.
int Animator::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i) {
        if (states_[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool Animator::play(std::string_view state, int layer, float normalizedTime) {
    const int index = stateIndex(state);
    if (index < 0 || layer < 0 || layer >= layerCount())
        return false;
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    l.state = index;
    // Time is stored in seconds: starting a 2 second state at 0.5 stores 1.
    l.time = normalizedTime * states_[static_cast<std::size_t>(index)].length;
    return true;
}

AnimatorStateInfo Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount())
        return {};
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (l.state < 0)
        return {};
    const AnimatorState& state = states_[static_cast<std::size_t>(l.state)];
    // Guards the division: a state of length 0 reads as finished. Otherwise 4.5 seconds into a 2
    // second state gives 2.25.
    const float normalized = state.length > 0 ? l.time / state.length : 1.0f;
    return {state.name, state.length, state.loop, normalized};
}

void Animator::advance(float seconds) {
    const float step = seconds * speed_;
    // A NaN or infinite step is dropped, since adding it would spoil the layer's time for good.
    if (!std::isfinite(step))
        return;
    for (Layer& layer : layers_) {
        if (layer.state >= 0)
            layer.time += step;
    }
}

void Animator::LateUpdate() {
    advance(static_cast<float>(world().clock().deltaTime));
}

// "states" and "layers" each pass on the half already stored, so they can arrive in either order:
// start names unresolved at first are looked up again once the states come.
std::map<std::string, ComponentRegistry::FieldSetter> Animator::sceneFields() {
    using A = Animator;
    return {
        {"states", ComponentRegistry::field<A>(
                       [](A& a, const Json& v) { a.setController(statesOf(v), a.layerStarts_); })},
        {"layers", ComponentRegistry::field<A>(
                       [](A& a, const Json& v) { a.setController(a.states_, namesOf(v)); })},
        {"speed",
         ComponentRegistry::field<A>([](A& a, const Json& v) { a.setSpeed(floatField(v)); })},
    };
}

}  // namespace keel::platform
