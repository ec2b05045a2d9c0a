/*
 * Implements the tween handle's calls. A handle holds a weak engine reference, a slot index and a
 * generation, and each call here turns them into a Live through resolve(). When that finds no
 * tween, setters do nothing and getters return a default, so a handle may outlive its tween.
 * Setters return the handle for chaining, and callbacks are stored in the state for the stepper to
 * run.
 */
#include <utility>

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween_state.h"

namespace keel::platform {

using namespace tween_detail;

// ---- handles ------------------------------------------------------------------

// A live handle's engine (kept while the call runs) and state.
struct Tween::Live {
    std::shared_ptr<TweenEngine> engine;
    TweenEngine::State* state = nullptr;

    // Does not check state, so test the Live with operator bool first.
    TweenEngine::State* operator->() const { return state; }
    explicit operator bool() const { return state != nullptr; }
};

// An expired engine leaves state null, and so does an index and generation for which live()
// returns null.
Tween::Live Tween::resolve() const {
    Live found{engine_.lock()};
    if (found.engine)
        found.state = found.engine->live(index_, generation_);
    return found;
}

bool Tween::alive() const {
    const Live s = resolve();
    return static_cast<bool>(s);
}

// Accepted at any time, even while running: write() reads these fields afresh on each step, so the
// next value follows the new curve.
Tween& Tween::setEase(Ease ease, double overshoot, double period) {
    const Live s = resolve();
    if (s) {
        s->ease = ease;
        s->overshoot = std::isfinite(overshoot) ? overshoot : kDefaultOvershoot;
        s->period = std::isfinite(period) ? period : kDefaultPeriod;
    }
    return *this;
}

Tween& Tween::setDelay(double seconds) {
    const Live s = resolve();
    // A nested tween's delay is already counted in its sequence's times, and a started tween has
    // used its delay up, so both ignore the call.
    if (s && !s->started && !s->nested) {
        s->delay = sanitizedSeconds(seconds);
        // advance() counts delayLeft down while delay keeps the full value, so setting the delay
        // again restarts the wait.
        s->delayLeft = s->delay;
    }
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    const Live s = resolve();
    if (s && !s->started && !s->nested) {
        // Any negative count becomes -1 (for ever) and 0 becomes 1: -5 gives -1, 0 gives 1, 3
        // gives 3.
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::setTarget(const Object* target) {
    const Live s = resolve();
    // A path tween moves its target, and the stepper casts that target to SceneObject unchecked,
    // so it must not be swapped for another kind of object.
    if (!s || s->kind == TweenEngine::State::Kind::Path)
        return *this;
    // Without a target, targetGone() always reports false, so the tween no longer ends with an
    // object.
    if (!target) {
        s->target = {};
        s->targetKind = TargetKind::None;
        return *this;
    }
    s->target = target->objectId();
    // The kind is recorded because targetGone() picks its static_cast by it.
    if (dynamic_cast<const SceneObject*>(target))
        s->targetKind = TargetKind::SceneObject;
    else if (dynamic_cast<const Component*>(target))
        s->targetKind = TargetKind::Component;
    else
        s->targetKind = TargetKind::Plain;
    return *this;
}

Tween& Tween::setLookAhead(std::optional<float> lookAhead) {
    const Live s = resolve();
    if (s && s->kind == TweenEngine::State::Kind::Path && !s->started) {
        // A NaN or infinite look-ahead counts as none, which leaves the object's rotation alone.
        if (lookAhead && !std::isfinite(*lookAhead))
            lookAhead.reset();
        s->pathOptions.lookAhead = lookAhead;
    }
    return *this;
}

Tween& Tween::setUnscaled(bool unscaled) {
    const Live s = resolve();
    if (s)
        s->unscaled = unscaled;
    return *this;
}

namespace {
// The member pointer picks which callback to replace. An empty fn clears it, as the stepper skips
// empty callbacks; on a dead tween fn is dropped.
template <class Live>
void setCallback(const Live& s, TweenCallback TweenEngine::State::*field, TweenCallback fn) {
    if (s)
        s.state->*field = std::move(fn);
}
}  // namespace

Tween& Tween::onStart(TweenCallback fn) {
    setCallback(resolve(), &TweenEngine::State::onStart, std::move(fn));
    return *this;
}

Tween& Tween::onUpdate(TweenCallback fn) {
    setCallback(resolve(), &TweenEngine::State::onUpdate, std::move(fn));
    return *this;
}

Tween& Tween::onStepComplete(TweenCallback fn) {
    setCallback(resolve(), &TweenEngine::State::onStepComplete, std::move(fn));
    return *this;
}

Tween& Tween::onComplete(TweenCallback fn) {
    setCallback(resolve(), &TweenEngine::State::onComplete, std::move(fn));
    return *this;
}

Tween& Tween::onKill(TweenCallback fn) {
    setCallback(resolve(), &TweenEngine::State::onKill, std::move(fn));
    return *this;
}

void Tween::kill(bool complete) {
    const Live s = resolve();
    // A nested tween is stepped by its sequence, so it cannot be killed through its own handle.
    if (!s || s->nested)
        return;
    // Checked before completing, because finish() would run callbacks and write a final value for
    // an object that is gone.
    if (TweenEngine::Stepper::targetGone(*s.state)) {
        s.engine->end(index_, false);
        return;
    }
    if (complete) {
        TweenEngine::Stepper{*s.engine}.finish(index_);
        // finish() runs user callbacks and ends the tween itself at its last position. Looking the
        // generation up again avoids ending the same slot twice.
        if (!s.engine->live(index_, generation_))
            return;
    }
    s.engine->end(index_, true);
}

void Tween::pause() {
    const Live s = resolve();
    if (s)
        s->paused = true;
}

void Tween::play() {
    const Live s = resolve();
    if (s)
        s->paused = false;
}

bool Tween::isPlaying() const {
    const Live s = resolve();
    // Also true while the start delay is still running; hasStarted() tells the two apart.
    return s && !s->paused;
}

bool Tween::hasStarted() const {
    const Live s = resolve();
    return s && s->started;
}

double Tween::duration() const {
    const Live s = resolve();
    // The length of one loop, without the delay. For a sequence it is the latest end reached by
    // its parts, callbacks and intervals.
    return s ? s->duration : 0.0;
}

double Tween::delay() const {
    const Live s = resolve();
    return s ? s->delay : 0.0;
}

int Tween::loops() const {
    const Live s = resolve();
    return s ? s->loops : 0;
}

double Tween::elapsed() const {
    const Live s = resolve();
    return s ? s->elapsed : 0.0;
}

int Tween::completedLoops() const {
    const Live s = resolve();
    return s ? s->completedLoops : 0;
}

TweenKind Tween::kind() const {
    const Live s = resolve();
    if (!s)
        return TweenKind::None;
    switch (s->kind) {
        case TweenEngine::State::Kind::Float:
            return TweenKind::Float;
        case TweenEngine::State::Kind::Text:
            return TweenKind::Text;
        case TweenEngine::State::Kind::Path:
            return TweenKind::Path;
        case TweenEngine::State::Kind::Sequence:
            return TweenKind::Sequence;
    }
    return TweenKind::None;
}

ObjectId Tween::target() const {
    const Live s = resolve();
    // An empty id means either a dead tween or one without a target.
    return s && s->targetKind != TargetKind::None ? s->target : ObjectId{};
}

}  // namespace keel::platform
