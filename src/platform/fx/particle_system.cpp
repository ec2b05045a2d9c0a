/*
 * Runs a small state machine that tracks when emission and the last particles end; no single
 * particle is stored. LateUpdate() feeds the frame time to simulate(). A plain stop() and a
 * non-looping duration running out both leave Emitting through endEmission(), after which
 * ageAfterEnd() counts up to startLifetime_.
 */
#include "platform/fx/particle_system.h"

#include <cmath>

#include "platform/scene/field_values.h"
#include "platform/scene/world.h"

namespace keel::platform {

void ParticleSystem::play() {
    if (isPlaying())
        return;
    state_ = State::Emitting;
    time_ = 0;
    sinceEmissionEnd_ = 0;
}

void ParticleSystem::stop(ParticleStop how) {
    if (how == ParticleStop::EmittingAndClear) {
        state_ = State::Stopped;
        return;
    }
    if (state_ == State::Emitting) {
        endEmission(State::Stopping, 0);
    } else if (state_ == State::Finishing) {
        // sinceEmissionEnd_ is kept, because the emission ended earlier; only the answer of
        // isPlaying() changes.
        state_ = State::Stopping;
    }
}

void ParticleSystem::clear() {
    if (state_ == State::Finishing || state_ == State::Stopping)
        state_ = State::Stopped;
}

void ParticleSystem::simulate(float seconds) {
    // NaN compares false with everything, so it needs its own test; once added to time_ it would
    // stay there.
    if (seconds <= 0 || std::isnan(seconds))
        return;
    switch (state_) {
        case State::Stopped:
            return;
        case State::Emitting:
            time_ += seconds;
            if (time_ < duration_)
                return;
            if (!loop_) {
                // Time past the end already ages the last particles: with duration 5, time_ at 4.9
                // and a step of 0.3, about 0.2 seconds go to sinceEmissionEnd_.
                const float overshoot = time_ - duration_;
                time_ = duration_;
                endEmission(State::Finishing, overshoot);
            } else {
                // The remainder carries into the next cycle, 5.2 becoming 0.2 for a duration of 5.
                // A duration of zero is kept away from fmod, which would give NaN.
                time_ = duration_ > 0 ? std::fmod(time_, duration_) : 0.0f;
            }
            return;
        case State::Finishing:
        case State::Stopping:
            ageAfterEnd(seconds);
            return;
    }
}

void ParticleSystem::endEmission(State next, float secondsSinceEnd) {
    state_ = next;
    sinceEmissionEnd_ = 0;
    // Checking at once lets a lifetime of zero reach Stopped without another simulate() call.
    ageAfterEnd(secondsSinceEnd);
}

// The last particles were emitted when the emission ended; they are gone
// once they have lived their lifetime.
void ParticleSystem::ageAfterEnd(float seconds) {
    sinceEmissionEnd_ += seconds;
    if (sinceEmissionEnd_ >= startLifetime_)
        state_ = State::Stopped;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake_)
        play();
}

void ParticleSystem::OnDisable() {
    stop(ParticleStop::EmittingAndClear);
}

void ParticleSystem::LateUpdate() {
    simulate(static_cast<float>(world().clock().deltaTime));
}

std::map<std::string, ComponentRegistry::FieldSetter> ParticleSystem::sceneFields() {
    using P = ParticleSystem;
    return {
        {"duration",
         ComponentRegistry::field<P>([](P& p, const Json& v) { p.setDuration(floatField(v)); })},
        {"loop", ComponentRegistry::field<P>([](P& p, const Json& v) { p.setLoop(boolField(v)); })},
        {"startLifetime", ComponentRegistry::field<P>(
                              [](P& p, const Json& v) { p.setStartLifetime(floatField(v)); })},
        {"playOnAwake",
         ComponentRegistry::field<P>([](P& p, const Json& v) { p.setPlayOnAwake(boolField(v)); })},
    };
}

}  // namespace keel::platform
