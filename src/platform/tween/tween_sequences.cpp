/*
 * Builds sequences from tweens, callbacks and intervals. The handle methods work out a start time,
 * lock the engine and pass on to addChild, addCallback or addInterval, which open the sequence and
 * edit its items. Two values steer placement: duration is where the next append goes, and
 * lastStart is where the next join goes. Items are kept in the order they were added and are
 * sorted by time only when the sequence starts.
 */
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/tween/tween_state.h"

namespace keel::platform {

using namespace tween_detail;

// ---- sequences ----------------------------------------------------------------

TweenEngine::State* TweenEngine::openSequence(const Tween& sequence) {
    // A dead sequence gives null and callers quietly do nothing, while misuse of a live one
    // throws.
    State* s = live(sequence.index_, sequence.generation_);
    if (!s)
        return nullptr;
    if (s->kind != State::Kind::Sequence)
        throw std::logic_error("only a sequence takes tweens and callbacks");
    // Items are sorted once at the start and then walked by index, so the list must not change
    // afterwards.
    if (s->started)
        throw std::invalid_argument("a sequence that has started takes no more tweens");
    return s;
}

// All checks come before the first change, so a throw leaves both the sequence and the tween as
// they were.
void TweenEngine::addChild(const Tween& sequence, double at, const Tween& tween, bool shiftOthers) {
    State* seq = openSequence(sequence);
    if (!seq)
        return;
    // A slot index means something only within its own engine, and the item stores nothing but the
    // index.
    if (tween.engine_.lock().get() != this)
        throw std::invalid_argument("the tween is not alive in this sequence's engine");
    State* child = live(tween.index_, tween.generation_);
    if (!child)
        throw std::invalid_argument("a dead tween cannot join a sequence");
    if (child == seq || child->kind == State::Kind::Sequence)
        throw std::invalid_argument("a sequence cannot be nested in a sequence");
    if (child->nested)
        throw std::invalid_argument("the tween is in a sequence already");
    if (child->started)
        throw std::invalid_argument("a tween that has started cannot join a sequence");
    // An endless child would never reach a done position, so it plays a single loop instead.
    if (child->loops < 0)
        child->loops = 1;
    // From here the tween's own handle refuses setDelay, setLoops and kill, which keeps the span
    // measured below valid.
    child->nested = true;
    child->parent = sequence.index_;
    dirtyRunning_ = true;
    // The span covers the delay and all loops: delay 1, duration 2 and 3 loops give 7.
    const double span = child->span();
    // Prepending a span of 2 moves items at 0 and 3 to 2 and 5, and a duration of 5 to 7.
    if (shiftOthers) {
        for (SequenceItem& item : seq->items)
            item.at += span;
        seq->duration += span;
    }
    at = sanitizedSeconds(at);
    // A prepended part comes first among the parts that start with it.
    const SequenceItem item{at, tween.index_, nullptr};
    if (shiftOthers)
        seq->items.insert(seq->items.begin(), item);
    else
        seq->items.push_back(item);
    // Only added tweens set lastStart, so a join after appendCallback still starts with the tween
    // before it. After a prepend, it starts with the prepended tween.
    seq->lastStart = at;
    // A part may lie inside the current length: span 2 at 1 leaves a duration of 5, while at 4 it
    // extends it to 6.
    seq->duration = std::max(seq->duration, at + span);
}

void TweenEngine::addCallback(const Tween& sequence, double at, TweenCallback fn, bool first) {
    State* seq = openSequence(sequence);
    if (!seq)
        return;
    at = sanitizedSeconds(at);
    SequenceItem item{at, kNone, std::move(fn)};
    if (first)
        seq->items.insert(seq->items.begin(), std::move(item));
    else
        seq->items.push_back(std::move(item));
    // A callback placed past the end lengthens the sequence, as otherwise no pass would reach it.
    seq->duration = std::max(seq->duration, at);
}

void TweenEngine::addInterval(const Tween& sequence, double seconds, bool atStart) {
    State* seq = openSequence(sequence);
    if (!seq)
        return;
    seconds = sanitizedSeconds(seconds);
    if (atStart) {
        for (SequenceItem& item : seq->items)
            item.at += seconds;
        // The last tween has moved with the other items, so the join point moves too.
        seq->lastStart += seconds;
    }
    // An interval at the end adds no item; it only moves the place where the next append starts.
    seq->duration += seconds;
}

double TweenEngine::sequenceEnd(const Tween& sequence) const {
    const State* s = live(sequence.index_, sequence.generation_);
    return s ? s->duration : 0.0;
}

double TweenEngine::sequenceLastStart(const Tween& sequence) const {
    const State* s = live(sequence.index_, sequence.generation_);
    return s ? s->lastStart : 0.0;
}

Tween& Tween::append(const Tween& tween) {
    // With the engine gone nothing happens, not even the checks on the tween. For a dead sequence
    // sequenceEnd() gives 0, which is never used because addChild() returns first.
    if (auto e = engine_.lock())
        e->addChild(*this, e->sequenceEnd(*this), tween, false);
    return *this;
}

Tween& Tween::join(const Tween& tween) {
    if (auto e = engine_.lock())
        e->addChild(*this, e->sequenceLastStart(*this), tween, false);
    return *this;
}

Tween& Tween::insert(double at, const Tween& tween) {
    if (auto e = engine_.lock())
        e->addChild(*this, at, tween, false);
    return *this;
}

Tween& Tween::prepend(const Tween& tween) {
    if (auto e = engine_.lock())
        e->addChild(*this, 0, tween, true);
    return *this;
}

Tween& Tween::appendInterval(double seconds) {
    if (auto e = engine_.lock())
        e->addInterval(*this, seconds, false);
    return *this;
}

Tween& Tween::prependInterval(double seconds) {
    if (auto e = engine_.lock())
        e->addInterval(*this, seconds, true);
    return *this;
}

Tween& Tween::appendCallback(TweenCallback fn) {
    if (auto e = engine_.lock())
        e->addCallback(*this, e->sequenceEnd(*this), std::move(fn));
    return *this;
}

Tween& Tween::insertCallback(double at, TweenCallback fn) {
    if (auto e = engine_.lock())
        e->addCallback(*this, at, std::move(fn));
    return *this;
}

Tween& Tween::prependCallback(TweenCallback fn) {
    if (auto e = engine_.lock())
        e->addCallback(*this, 0, std::move(fn), true);
    return *this;
}

}  // namespace keel::platform
