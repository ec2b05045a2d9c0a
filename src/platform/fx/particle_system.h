#pragma once

#include <map>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"

namespace keel::platform {

// How stop() treats the particles already out.
enum class ParticleStop {
    Emitting,          // no more are emitted; those out live their lifetime
    EmittingAndClear,  // they go at once as well
};

// A particle system reduced to its timing: it emits for `duration` seconds
// (again and again while `loop` is set), and each particle lives
// `startLifetime` seconds, so the last ones are gone startLifetime seconds
// after the emission ends. It runs on the scaled frame time, stepped once a
// frame in LateUpdate while its object is active; deactivating it clears it,
// and activating it plays it again when `playOnAwake` is set.
//
// States: stopped (nothing out), emitting, finishing (a non-looping system
// past its duration, particles still out: still counts as playing) and
// stopping (stop() called, particles still out: no longer playing).
class ParticleSystem : public Component {
public:
    std::string typeName() const override { return "ParticleSystem"; }

    // The main settings.
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    float startLifetime() const { return startLifetime_; }
    void setStartLifetime(float seconds) { startLifetime_ = seconds; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool play) { playOnAwake_ = play; }

    // Starts emitting from the start of the duration; nothing while playing.
    void play();
    void stop(ParticleStop how = ParticleStop::Emitting);
    // Removes the particles that are out; an emitting system goes on emitting.
    void clear();

    bool isPlaying() const { return state_ == State::Emitting || state_ == State::Finishing; }
    bool isEmitting() const { return state_ == State::Emitting; }
    bool isStopped() const { return state_ == State::Stopped; }
    // Emitting or with particles out.
    bool isAlive() const { return state_ != State::Stopped; }
    // Seconds into the current emission cycle.
    float time() const { return time_; }

    // Advances the system by seconds of scaled time (LateUpdate does this each frame).
    void simulate(float seconds);

    // Fields for scene documents: "duration", "startLifetime" (numbers),
    // "loop", "playOnAwake" (booleans).
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    enum class State { Stopped, Emitting, Finishing, Stopping };

    void endEmission(State next, float secondsSinceEnd);
    void ageAfterEnd(float seconds);

    float duration_ = 5.0f;
    bool loop_ = true;
    float startLifetime_ = 5.0f;
    bool playOnAwake_ = true;
    State state_ = State::Stopped;
    float time_ = 0;
    float sinceEmissionEnd_ = 0;
};

}  // namespace keel::platform
