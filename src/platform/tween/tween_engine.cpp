/*
 * Keeps tween states in reusable slots and steps them. allocate makes a slot live and lists it in
 * running_; end marks it killed and raises its generation, which turns old handles dead at once;
 * compact, run before and after the stepping loop, takes it off running_ and hands it to release
 * for reuse. The delay matters, because setters and callbacks may make or end tweens in the middle
 * of a step. The factories fill in a state and return a weak handle, and the calls by target go
 * over running_.
 */
#include "platform/tween/tween_engine.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/log/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_state.h"

namespace keel::platform {

using namespace tween_detail;

// ---- the engine ------------------------------------------------------------

TweenEngine::TweenEngine(PrivateTag) {}

// Defined here, where tween_state.h makes State complete, as destroying slots_ needs.
TweenEngine::~TweenEngine() = default;

TweenEngine& TweenEngine::of(World& world) {
    return world.service<TweenEngine>();
}

std::shared_ptr<TweenEngine> TweenEngine::makeService(World& world) {
    auto engine = std::make_shared<TweenEngine>(PrivateTag{});
    // Raw pointers: the World destroys its services, this engine among them,
    // only in its destructor, after which no frame hook runs.
    TweenEngine* stepped = engine.get();
    World* clockOf = &world;
    world.addFrameHook(FramePhase::Tweens, [stepped, clockOf] {
        stepped->step(clockOf->clock().deltaTime, clockOf->clock().unscaledDeltaTime);
    });
    return engine;
}

std::shared_ptr<TweenEngine> TweenEngine::detached() {
    return std::make_shared<TweenEngine>(PrivateTag{});
}

// A handle made at generation 3 stops matching once end has raised the slot to 4, also after the
// slot is live again for another tween.
TweenEngine::State* TweenEngine::live(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size())
        return nullptr;
    State* s = slots_[index].get();
    return s->phase == State::Phase::Live && s->generation == generation ? s : nullptr;
}

std::pair<std::uint32_t, TweenEngine::State*> TweenEngine::allocate() {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        // The generation outlives the reset; starting over would let an old handle match the new
        // tween.
        const std::uint32_t generation = slots_[index]->generation;
        *slots_[index] = State{};
        slots_[index]->generation = generation;
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<State>());
    }
    State* s = slots_[index].get();
    s->phase = State::Phase::Live;
    running_.push_back(index);
    ++liveCount_;
    return {index, s};
}

Tween TweenEngine::handleOf(std::uint32_t index) const {
    return Tween(const_cast<TweenEngine*>(this)->weak_from_this(), index,
                 slots_[index]->generation);
}

void TweenEngine::end(std::uint32_t index, bool callOnKill) {
    State& s = *slots_[index];
    if (s.phase != State::Phase::Live)
        return;
    // These changes come before onKill runs, so inside the callback the handle already reads as
    // dead and a second end returns at the check above.
    s.phase = State::Phase::Killed;
    ++s.generation;
    --liveCount_;
    dead_.push_back(index);
    for (const SequenceItem& item : s.items) {
        if (item.child != kNone)
            end(item.child, false);
    }
    if (callOnKill && slots_[index]->onKill) {
        // Runs from a local: outside a step, the callback may itself call step, whose compact
        // would reset this state and destroy the function under way.
        TweenCallback fn = std::move(slots_[index]->onKill);
        slots_[index]->onKill = nullptr;
        fn();
    }
}

void TweenEngine::release(std::uint32_t index) {
    State& s = *slots_[index];
    const std::uint32_t generation = s.generation;
    s = State{};
    s.generation = generation;
    free_.push_back(index);
}

void TweenEngine::compact() {
    if (dead_.empty() && !dirtyRunning_)
        return;
    // Must precede the release below: a freed slot still listed here would be listed twice after
    // allocate reuses it, and stepped twice per frame.
    std::erase_if(running_, [this](std::uint32_t index) {
        const State& s = *slots_[index];
        return s.phase != State::Phase::Live || s.nested;
    });
    dirtyRunning_ = false;
    // Swap out first: destroying a state's callbacks may kill other tweens.
    releasing_.swap(dead_);
    // Tweens killed by these destructors land in dead_ and wait for the next compact, so such a
    // kill leaves the list walked here unchanged.
    for (std::uint32_t index : releasing_)
        release(index);
    releasing_.clear();
}

void TweenEngine::step(double scaledDt, double unscaledDt) {
    if (stepping_)
        return;
    compact();
    stepping_ = true;
    Stepper stepper{*this};
    // The count is fixed up front: with 3 running and a fourth made by a callback, the loop still
    // ends after index 2 and the fourth waits for the next step.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = running_[i];
        State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested)
            continue;
        const double dt = s.unscaled ? unscaledDt : scaledDt;
        // A failing tween is logged and ended without its onKill; the others still get their step.
        try {
            stepper.advance(index, sanitizedSeconds(dt));
        } catch (const std::exception& e) {
            logError(std::string("tween failed: ") + e.what());
            end(index, false);
        } catch (...) {
            logError("tween failed: unknown exception");
            end(index, false);
        }
    }
    stepping_ = false;
    compact();
}

Tween TweenEngine::to(float from, float to, double duration, FloatSetter set) {
    auto [index, s] = allocate();
    s->kind = State::Kind::Float;
    s->from = from;
    s->to = to;
    s->duration = sanitizedSeconds(duration);
    s->setFloat = std::move(set);
    return handleOf(index);
}

Tween TweenEngine::to(FloatGetter get, FloatSetter set, float to, double duration) {
    // The 0 just fills the field; the getter supplies the start value when the tween starts.
    Tween tween = this->to(0.0f, to, duration, std::move(set));
    slots_[tween.index_]->getFloat = std::move(get);
    return tween;
}

Tween TweenEngine::toText(TextGetter get, TextSetter set, std::string to, double duration,
                          bool richText) {
    auto [index, s] = allocate();
    s->kind = State::Kind::Text;
    s->getText = std::move(get);
    s->setText = std::move(set);
    s->textTo = std::move(to);
    s->richText = richText;
    s->duration = sanitizedSeconds(duration);
    return handleOf(index);
}

Tween TweenEngine::localPath(SceneObject& object, std::vector<Vec3> points, double duration,
                             PathOptions options) {
    // Checked before allocate, so a refused call leaves no live slot behind.
    if (points.empty())
        throw std::invalid_argument("a path needs at least one point");
    auto [index, s] = allocate();
    s->kind = State::Kind::Path;
    s->points = std::move(points);
    s->pathOptions = options;
    s->duration = sanitizedSeconds(duration);
    // Kept as an id and not as an address, since the object may be destroyed before the tween
    // ends.
    s->target = object.objectId();
    s->targetKind = TargetKind::SceneObject;
    return handleOf(index);
}

Tween TweenEngine::sequence() {
    auto [index, s] = allocate();
    s->kind = State::Kind::Sequence;
    return handleOf(index);
}

namespace {
template <class Fn>
int forTarget(const std::vector<std::uint32_t>& running, const Object* target, Fn&& fn) {
    if (!target)
        return 0;
    const ObjectId id = target->objectId();
    int reached = 0;
    // Copy: fn may make or end tweens.
    const std::vector<std::uint32_t> indices = running;
    for (std::uint32_t index : indices) {
        if (fn(index, id))
            ++reached;
    }
    return reached;
}
}  // namespace

int TweenEngine::kill(const Object* target, bool complete) {
    return forTarget(running_, target, [&](std::uint32_t index, ObjectId id) {
        const State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested || s.targetKind == TargetKind::None ||
            s.target != id)
            return false;
        // Goes through the handle, as completing first is part of Tween::kill and not of end.
        handleOf(index).kill(complete);
        return true;
    });
}

int TweenEngine::pause(const Object* target) {
    return forTarget(running_, target, [&](std::uint32_t index, ObjectId id) {
        State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested || s.targetKind == TargetKind::None ||
            s.target != id)
            return false;
        s.paused = true;
        return true;
    });
}

int TweenEngine::play(const Object* target) {
    return forTarget(running_, target, [&](std::uint32_t index, ObjectId id) {
        State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested || s.targetKind == TargetKind::None ||
            s.target != id)
            return false;
        s.paused = false;
        return true;
    });
}

int TweenEngine::killAll(bool complete) {
    // Tweens that callbacks start meanwhile are appended to running_, not to this copy.
    const std::vector<std::uint32_t> indices = running_;
    int reached = 0;
    for (std::uint32_t index : indices) {
        const State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested)
            continue;
        handleOf(index).kill(complete);
        ++reached;
    }
    return reached;
}

std::vector<Tween> TweenEngine::tweensOf(const Object* target) const {
    std::vector<Tween> out;
    if (!target)
        return out;
    const ObjectId id = target->objectId();
    for (std::uint32_t index : running_) {
        // running_ can still list killed or nested tweens until the next compact, hence the
        // filter.
        const State& s = *slots_[index];
        if (s.phase == State::Phase::Live && !s.nested && s.targetKind != TargetKind::None &&
            s.target == id)
            out.push_back(handleOf(index));
    }
    return out;
}

bool TweenEngine::isTweening(const Object* target) const {
    return !tweensOf(target).empty();
}

std::size_t TweenEngine::liveCount() const {
    // Differs from running_.size(), which includes killed tweens until compact and drops nested
    // ones; this counter includes nested tweens until end.
    return liveCount_;
}

}  // namespace keel::platform
