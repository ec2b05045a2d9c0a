/*
 * Moves tweens through time. For a top-level tween, advance() uses up the delay, calls start()
 * once and hands the elapsed time to goTo(), which turns it into a Position and either writes a
 * value or moves a sequence. A sequence goes pass by pass through beginPass() and movePass(),
 * which drive its parts with childTo(). Getters, setters and callbacks are user code that may kill
 * the tween, so methods remember the generation and check isLive() before going on.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween_state.h"

namespace keel::platform {

using namespace tween_detail;

namespace {

// Whole passes of a looping sequence that one step plays through; time
// beyond them skips whole passes, so a very short looping sequence cannot
// hold a frame up.
constexpr int kMaxPassesPerStep = 64;

}  // namespace

// ---- the stepper -----------------------------------------------------------

bool TweenEngine::Stepper::targetGone(const State& s) {
    // A tween without a target is never ended on this account.
    if (s.targetKind == TargetKind::None)
        return false;
    Object* object = ObjectTable::shared().find(s.target);
    if (!object)
        return true;
    // The casts are unchecked and rely on targetKind matching the object's type. A plain object
    // only has to exist.
    switch (s.targetKind) {
        case TargetKind::SceneObject:
            return static_cast<SceneObject*>(object)->isDestroying();
        case TargetKind::Component:
            return static_cast<Component*>(object)->isDestroying();
        default:
            return false;
    }
}

Position TweenEngine::Stepper::positionAt(const State& s, double t) {
    Position p;
    // With no length there is nothing to divide by: the tween is done at once, whatever its time
    // or loop count.
    if (s.duration <= 0) {
        p.local = 0;
        p.share = 1;
        p.done = true;
        return p;
    }
    // With duration 2 and 3 loops, t = 5 gives loop 2, local 1, share 0.5. From t = 6 on it stays
    // at the end of loop 2 and is done, rather than entering a loop 3.
    if (t >= s.totalTime()) {
        p.loop = std::max(s.loops, 1) - 1;
        p.local = s.duration;
        p.share = 1;
        p.done = true;
        return p;
    }
    const double loop = std::floor(t / s.duration);
    // Converting a double beyond the int64 range is undefined, so huge loop numbers are capped
    // first.
    p.loop = loop >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() / 2
                            : static_cast<std::int64_t>(loop);
    p.local = t - loop * s.duration;
    // Rounding in the subtraction can fall just below zero.
    if (p.local < 0)
        p.local = 0;
    p.share = p.local / s.duration;
    if (p.share >= 1) {  // rounding at a loop's end
        p.share = 1;
        p.local = s.duration;
    }
    return p;
}

bool TweenEngine::Stepper::backward(const State& s, std::int64_t loop) {
    // Loops count from 0, so the odd ones run back.
    return s.loopType == LoopType::Yoyo && (loop % 2) == 1;
}

// Calls fn (moved out while it runs, so that it may replace itself) and
// tells whether the tween still lives.
bool TweenEngine::Stepper::call(std::uint32_t index, TweenCallback State::*which) {
    State& s = at(index);
    if (!(s.*which))
        return true;
    const std::uint32_t generation = s.generation;
    // The field stays empty while fn runs. If fn leads back here for the same callback, as
    // kill(true) inside onUpdate does, the nested call finds nothing to run and does not recurse.
    TweenCallback fn = std::move(s.*which);
    s.*which = nullptr;
    fn();
    State& after = at(index);
    const bool alive = isLive(index, generation);
    // A filled field means fn set a replacement, which must stay. A changed generation means the
    // slot no longer belongs to the tween that fn came from.
    if (after.generation == generation && !(after.*which))
        after.*which = std::move(fn);
    return alive;
}

// Reads the start value; true while the tween lives.
bool TweenEngine::Stepper::start(std::uint32_t index) {
    State& s = at(index);
    // Set before the getter and onStart run, so setters that are refused after the start are
    // refused inside them too.
    s.started = true;
    switch (s.kind) {
        case State::Kind::Float:
            if (s.getFloat)
                s.from = s.getFloat();
            break;
        case State::Kind::Text: {
            std::string from = s.getText ? s.getText() : std::string();
            // The getter is user code, so the state is fetched again after it.
            State& t = at(index);
            t.steps = TextSteps(std::move(from), std::move(t.textTo), t.richText);
            t.textTo.clear();
            break;
        }
        case State::Kind::Path: {
            auto* object = static_cast<SceneObject*>(ObjectTable::shared().find(s.target));
            // The object's position at the start becomes the first point, so the path leaves from
            // wherever the object is by then, after any delay.
            if (object)
                s.points.insert(s.points.begin(), object->transform().localPosition);
            s.path = SampledPath(s.points, s.pathOptions.type, s.pathOptions.resolution);
            s.points.clear();
            // The samples replace the points, so their memory is given back.
            s.points.shrink_to_fit();
            break;
        }
        case State::Kind::Sequence:
            // Parts and callbacks at one time keep the order they were added in.
            std::stable_sort(
                s.items.begin(), s.items.end(),
                [](const SequenceItem& a, const SequenceItem& b) { return a.at < b.at; });
            break;
    }
    return call(index, &State::onStart);
}

// Writes the value of a tween (not a sequence) at p; true while it lives.
bool TweenEngine::Stepper::write(std::uint32_t index, const Position& p) {
    State& s = at(index);
    const std::uint32_t generation = s.generation;
    // A backward loop mirrors the share before easing, so it retraces the same curve: 0.25 into it
    // is eased as 0.75.
    const double share = backward(s, p.loop) ? 1 - p.share : p.share;
    const double eased = easeValue(s.ease, share, s.overshoot, s.period);
    // An incremental loop adds the whole change once for each loop before it: from 0 to 10 in loop
    // 2 at eased 0.5 gives 5 + 20 = 25.
    const double extra = s.loopType == LoopType::Incremental ? static_cast<double>(p.loop) : 0.0;
    switch (s.kind) {
        case State::Kind::Float: {
            const double value =
                std::lerp(static_cast<double>(s.from), static_cast<double>(s.to), eased) +
                extra * (static_cast<double>(s.to) - s.from);
            if (s.setFloat)
                s.setFloat(static_cast<float>(value));
            break;
        }
        case State::Kind::Text:
            s.steps.at(eased, s.buffer);
            if (s.setText)
                s.setText(s.buffer);
            break;
        case State::Kind::Path:
            writePath(s, eased, extra);
            break;
        case State::Kind::Sequence:
            break;
    }
    // The setter may have killed the tween.
    return isLive(index, generation);
}

void TweenEngine::Stepper::writePath(State& s, double eased, double extra) {
    auto* object = static_cast<SceneObject*>(ObjectTable::shared().find(s.target));
    if (!object)
        return;
    Vec3 position = s.path.at(eased);
    // The unshifted point is kept because the look-ahead point below is also unshifted; mixing the
    // two would bend the direction in later loops.
    const Vec3 base = position;
    if (extra != 0) {
        const Vec3 shift = s.path.last() - s.path.first();
        position = {static_cast<float>(position.x + shift.x * extra),
                    static_cast<float>(position.y + shift.y * extra),
                    static_cast<float>(position.z + shift.z * extra)};
    }
    Transform& transform = object->transform();
    transform.localPosition = position;
    if (!s.pathOptions.lookAhead)
        return;
    const double wanted = *s.pathOptions.lookAhead;
    // The lower bound keeps the two points apart, so a look-ahead of 0 still gives a direction.
    const double ahead = std::isfinite(wanted) ? std::clamp(wanted, 1e-4, 1.0) : 1e-4;
    // Near the end the point ahead would run off the path, so the last stretch is used: look-ahead
    // 0.1 at 0.95 looks from 0.9 to the end.
    const Vec3 direction = eased + ahead <= 1 ? s.path.at(eased + ahead) - base
                                              : s.path.last() - s.path.at(std::max(0.0, 1 - ahead));
    Quat rotation;
    // Without a usable direction, as on repeated points, the object keeps its rotation.
    if (orientAlong(direction, s.pathOptions.mode, rotation))
        transform.localRotation = rotation;
}

// ---- sequences ------------------------------------------------------------
// A nested tween at time u into its span; true while the sequence lives.
bool TweenEngine::Stepper::childTo(std::uint32_t seq, std::uint32_t child, double u,
                                   bool callbacks) {
    const std::uint32_t seqGeneration = at(seq).generation;
    State& c = at(child);
    // A dead or silenced part is skipped while the rest of the sequence plays on, hence true.
    if (c.phase != State::Phase::Live || c.silenced)
        return true;
    if (targetGone(c)) {
        c.silenced = true;
        return true;
    }
    double t = u - c.delay;
    // Still within the part's delay. An unstarted part is left alone; one that has started, when
    // the sequence runs back or restarts, is held at its first value.
    if (t < 0) {
        if (!c.started)
            return true;
        t = 0;
    }
    if (!c.started) {
        // A rewind without callbacks must not start a part that has not had its turn.
        if (!callbacks)
            return true;
        start(child);
        if (!isLive(seq, seqGeneration))
            return false;
    }
    State& started = at(child);
    started.elapsed = t;
    const Position p = positionAt(started, t);
    started.completedLoops = p.done ? std::max(started.loops, 1) : static_cast<int>(p.loop);
    write(child, p);
    if (!isLive(seq, seqGeneration))
        return false;
    if (callbacks)
        call(child, &State::onUpdate);
    return isLive(seq, seqGeneration);
}

// Moves the sequence within its current pass from one time to another.
bool TweenEngine::Stepper::movePass(std::uint32_t seq, double from, double to) {
    const std::uint32_t generation = at(seq).generation;
    const bool fresh = at(seq).passFresh;
    at(seq).passFresh = false;
    const std::size_t count = at(seq).items.size();
    // Odd yoyo passes run from the end to the start and visit the items in reverse.
    const bool forward = !backward(at(seq), at(seq).pass);
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t k = forward ? n : count - 1 - n;
        const SequenceItem& item = at(seq).items[k];
        const double itemAt = item.at;
        if (item.child == kNone) {
            // The start of a step is left out and its end included, so a callback at 0.5 fires in
            // the step 0 to 0.5 and not again in 0.5 to 1. A fresh pass includes its start too, or
            // callbacks at time 0 would never fire.
            const bool reached = forward ? (fresh ? itemAt >= from : itemAt > from) && itemAt <= to
                                         : (fresh ? itemAt <= from : itemAt < from) && itemAt >= to;
            if (reached && item.callback) {
                TweenCallback fn = item.callback;  // the item may go with the sequence
                fn();
                if (!isLive(seq, generation))
                    return false;
            }
            continue;
        }
        const std::uint32_t child = item.child;
        const double span = at(child).span();
        const double uFrom = from - itemAt;
        const double uTo = to - itemAt;
        if (forward) {
            // Skips parts not yet reached and parts that ended in an earlier step.
            if (uTo < 0 || (!fresh && uFrom >= span))
                continue;
            // Clamping to the span lands a part on its end even if the step overshoots. A part at
            // 1 with span 2, stepped from 2.5 to 3.5, has uTo = 2.5 and is moved to 2. onComplete
            // follows, and the next step skips the part since uFrom is past its span.
            if (!childTo(seq, child, std::min(uTo, span), true))
                return false;
            if (uTo >= span && at(child).started && !at(child).silenced &&
                !call(child, &State::onComplete))
                return false;
            if (!isLive(seq, generation))
                return false;
        } else {
            // The mirror of the forward test: skips parts whose end has not been reached going
            // back, and parts already back at their start.
            if (uTo >= span || (!fresh && uFrom <= 0))
                continue;
            if (!childTo(seq, child, std::max(uTo, 0.0), true))
                return false;
        }
    }
    at(seq).passPosition = to;
    return true;
}

void TweenEngine::Stepper::beginPass(std::uint32_t seq, std::int64_t pass) {
    State& s = at(seq);
    // Yoyo passes need no rewind, as each one begins where the last one ended.
    const bool restart = pass > 0 && !backward(s, pass) && s.loopType != LoopType::Yoyo;
    s.pass = pass;
    s.passFresh = true;
    s.passPosition = backward(s, pass) ? s.duration : 0;
    if (!restart)
        return;
    // A restarted pass begins with every part back at its start.
    for (std::size_t n = s.items.size(); n-- > 0;) {
        const std::uint32_t child = at(seq).items[n].child;
        if (child != kNone)
            childTo(seq, child, 0, false);
    }
}

// Moves a sequence to p; true while it lives.
bool TweenEngine::Stepper::moveSequence(std::uint32_t seq, const Position& p) {
    const std::uint32_t generation = at(seq).generation;
    int passes = 0;
    while (at(seq).pass < p.loop) {
        State& s = at(seq);
        // pass is -1 before the first pass, when there is nothing to play out.
        if (s.pass >= 0) {
            const double end = backward(s, s.pass) ? 0 : s.duration;
            if (!movePass(seq, s.passPosition, end))
                return false;
        }
        std::int64_t next = at(seq).pass + 1;
        // From pass 0 to loop 100 this opens passes 1 to 64 and then jumps straight to 100.
        // Landing on p.loop itself keeps the yoyo direction right.
        if (++passes > kMaxPassesPerStep)
            next = p.loop;
        beginPass(seq, next);
        if (!isLive(seq, generation))
            return false;
    }
    State& s = at(seq);
    // Pass times always count from the sequence's start: 0.5 into a backward pass of length 2 is
    // time 1.5.
    const double to = backward(s, p.loop) ? s.duration - p.local : p.local;
    return movePass(seq, s.passPosition, to);
}

// ---- top-level tweens -------------------------------------------------------
// Moves a started tween to time t since its start, with its callbacks.
void TweenEngine::Stepper::goTo(std::uint32_t index, double t) {
    const std::uint32_t generation = at(index).generation;
    const Position p = positionAt(at(index), t);
    State& s = at(index);
    const int before = s.completedLoops;
    // Stored before the value is written, so setters and callbacks already see the new count.
    s.completedLoops =
        p.done ? std::max(s.loops, 1)
               : static_cast<int>(std::min<std::int64_t>(p.loop, std::numeric_limits<int>::max()));
    const int after = s.completedLoops;
    const bool alive = s.kind == State::Kind::Sequence ? moveSequence(index, p) : write(index, p);
    if (!alive || !isLive(index, generation))
        return;
    if (!call(index, &State::onUpdate))
        return;
    // Fires once per step, even when the step crosses several loops.
    if (after > before && !call(index, &State::onStepComplete))
        return;
    // onComplete runs while the tween is still live; if the callback kills it, it is not ended a
    // second time.
    if (p.done && call(index, &State::onComplete))
        engine.end(index, true);
}

void TweenEngine::Stepper::advance(std::uint32_t index, double dt) {
    State& s = at(index);
    if (s.paused)
        return;
    if (targetGone(s)) {
        engine.end(index, false);
        return;
    }
    if (!s.started) {
        if (s.delayLeft > dt) {
            s.delayLeft -= dt;
            return;
        }
        // Time left over from the delay goes into the tween: with 0.3 left and a step of 0.5, it
        // starts 0.2 in, so delays do not drift with the frame rate.
        dt -= s.delayLeft;
        s.delayLeft = 0;
        const std::uint32_t generation = s.generation;
        if (!start(index) || !isLive(index, generation))
            return;
    }
    State& running = at(index);
    running.elapsed += dt;
    goTo(index, running.elapsed);
}

// The end of a tween that is killed with completing.
void TweenEngine::Stepper::finish(std::uint32_t index) {
    State& s = at(index);
    const std::uint32_t generation = s.generation;
    // Finishing skips the rest of the delay but still starts the tween, since the end value needs
    // the start value, text steps or path made there.
    if (!s.started) {
        s.delayLeft = 0;
        if (!start(index) || !isLive(index, generation))
            return;
    }
    State& started = at(index);
    if (started.loops < 0) {
        // For ever: the end of the loop it is in.
        const double loop =
            started.duration > 0 ? std::floor(started.elapsed / started.duration) : 0;
        // Elapsed 5 with duration 2 is in loop 2, so loops becomes 3 and the total 6. The cap
        // keeps the count within int.
        started.loops = static_cast<int>(std::min(loop + 1, 2.0e9));
    }
    // Never moves time back, and at or beyond the total positionAt() reports done, so goTo()
    // completes and ends the tween.
    started.elapsed = std::max(started.elapsed, started.totalTime());
    goTo(index, started.elapsed);
}

}  // namespace keel::platform
