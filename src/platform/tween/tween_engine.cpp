#include "platform/tween/tween_engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/log/log.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/text_steps.h"

namespace keel::platform {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Whole passes of a looping sequence that one step plays through; time
// beyond them skips whole passes, so a very short looping sequence cannot
// hold a frame up.
constexpr int kMaxPassesPerStep = 64;

double sanitizedSeconds(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

enum class TargetKind : std::uint8_t { None, Plain, SceneObject, Component };

// Where a tween stands at a time since its start: the loop, the time into
// it and its share of the loop, or done (at the end of the last loop).
struct Position {
    std::int64_t loop = 0;
    double local = 0;
    double share = 0;
    bool done = false;
};

struct SequenceItem {
    double at = 0;
    std::uint32_t child = kNone;  // kNone: a callback
    TweenCallback callback;
};

}  // namespace

struct TweenEngine::State {
    enum class Kind : std::uint8_t { Float, Text, Path, Sequence };
    enum class Phase : std::uint8_t { Free, Live, Killed };

    std::uint32_t generation = 1;
    Kind kind = Kind::Float;
    Phase phase = Phase::Free;
    bool started = false;
    bool paused = false;
    bool unscaled = false;
    bool nested = false;
    bool silenced = false;  // a nested tween whose target is gone
    std::uint32_t parent = kNone;

    double duration = 0;
    double delay = 0;
    double delayLeft = 0;
    double elapsed = 0;
    int loops = 1;  // < 0: for ever
    int completedLoops = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    double overshoot = kDefaultOvershoot;
    double period = kDefaultPeriod;

    ObjectId target;
    TargetKind targetKind = TargetKind::None;

    TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;

    // Floats.
    float from = 0, to = 0;
    FloatGetter getFloat;
    FloatSetter setFloat;
    // Texts.
    TextGetter getText;
    TextSetter setText;
    std::string textTo;
    bool richText = false;
    TextSteps steps;
    std::string buffer;
    // Paths.
    std::vector<Vec3> points;
    PathOptions pathOptions;
    SampledPath path;
    // Sequences.
    std::vector<SequenceItem> items;
    double lastStart = 0;  // where the last tween added starts (join)
    std::int64_t pass = -1;
    double passPosition = 0;
    bool passFresh = false;

    double totalTime() const {
        return loops < 0 ? std::numeric_limits<double>::infinity() : duration * loops;
    }
    double span() const { return delay + duration * std::max(loops, 1); }
};

// The stepping logic, with access to the engine's slots.
struct TweenEngine::Stepper {
    TweenEngine& engine;

    State& at(std::uint32_t index) const { return *engine.slots_[index]; }
    bool isLive(std::uint32_t index, std::uint32_t generation) const {
        const State& s = at(index);
        return s.phase == State::Phase::Live && s.generation == generation;
    }

    static bool targetGone(const State& s) {
        if (s.targetKind == TargetKind::None)
            return false;
        Object* object = ObjectTable::shared().find(s.target);
        if (!object)
            return true;
        switch (s.targetKind) {
            case TargetKind::SceneObject:
                return static_cast<SceneObject*>(object)->isDestroying();
            case TargetKind::Component:
                return static_cast<Component*>(object)->isDestroying();
            default:
                return false;
        }
    }

    static Position positionAt(const State& s, double t) {
        Position p;
        if (s.duration <= 0) {
            p.local = 0;
            p.share = 1;
            p.done = true;
            return p;
        }
        if (t >= s.totalTime()) {
            p.loop = std::max(s.loops, 1) - 1;
            p.local = s.duration;
            p.share = 1;
            p.done = true;
            return p;
        }
        const double loop = std::floor(t / s.duration);
        p.loop = loop >= 9.0e18 ? std::numeric_limits<std::int64_t>::max() / 2
                                : static_cast<std::int64_t>(loop);
        p.local = t - loop * s.duration;
        if (p.local < 0)
            p.local = 0;
        p.share = p.local / s.duration;
        if (p.share >= 1) {  // rounding at a loop's end
            p.share = 1;
            p.local = s.duration;
        }
        return p;
    }

    static bool backward(const State& s, std::int64_t loop) {
        return s.loopType == LoopType::Yoyo && (loop % 2) == 1;
    }

    // Calls fn (moved out while it runs, so that it may replace itself) and
    // tells whether the tween still lives.
    bool call(std::uint32_t index, TweenCallback State::*which) {
        State& s = at(index);
        if (!(s.*which))
            return true;
        const std::uint32_t generation = s.generation;
        TweenCallback fn = std::move(s.*which);
        s.*which = nullptr;
        fn();
        State& after = at(index);
        const bool alive = isLive(index, generation);
        if (after.generation == generation && !(after.*which))
            after.*which = std::move(fn);
        return alive;
    }

    // Reads the start value; true while the tween lives.
    bool start(std::uint32_t index) {
        State& s = at(index);
        s.started = true;
        switch (s.kind) {
            case State::Kind::Float:
                if (s.getFloat)
                    s.from = s.getFloat();
                break;
            case State::Kind::Text: {
                std::string from = s.getText ? s.getText() : std::string();
                State& t = at(index);
                t.steps = TextSteps(std::move(from), std::move(t.textTo), t.richText);
                t.textTo.clear();
                break;
            }
            case State::Kind::Path: {
                auto* object = static_cast<SceneObject*>(ObjectTable::shared().find(s.target));
                if (object)
                    s.points.insert(s.points.begin(), object->transform().localPosition);
                s.path = SampledPath(s.points, s.pathOptions.type, s.pathOptions.resolution);
                s.points.clear();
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
    bool write(std::uint32_t index, const Position& p) {
        State& s = at(index);
        const std::uint32_t generation = s.generation;
        const double share = backward(s, p.loop) ? 1 - p.share : p.share;
        const double eased = easeValue(s.ease, share, s.overshoot, s.period);
        const double extra =
            s.loopType == LoopType::Incremental ? static_cast<double>(p.loop) : 0.0;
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
        return isLive(index, generation);
    }

    static void writePath(State& s, double eased, double extra) {
        auto* object = static_cast<SceneObject*>(ObjectTable::shared().find(s.target));
        if (!object)
            return;
        Vec3 position = s.path.at(eased);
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
        const double ahead = std::isfinite(wanted) ? std::clamp(wanted, 1e-4, 1.0) : 1e-4;
        const Vec3 direction = eased + ahead <= 1
                                   ? s.path.at(eased + ahead) - base
                                   : s.path.last() - s.path.at(std::max(0.0, 1 - ahead));
        Quat rotation;
        if (orientAlong(direction, s.pathOptions.mode, rotation))
            transform.localRotation = rotation;
    }

    // ---- sequences ------------------------------------------------------------

    // A nested tween at time u into its span; true while the sequence lives.
    bool childTo(std::uint32_t seq, std::uint32_t child, double u, bool callbacks) {
        const std::uint32_t seqGeneration = at(seq).generation;
        State& c = at(child);
        if (c.phase != State::Phase::Live || c.silenced)
            return true;
        if (targetGone(c)) {
            c.silenced = true;
            return true;
        }
        double t = u - c.delay;
        if (t < 0) {
            if (!c.started)
                return true;
            t = 0;
        }
        if (!c.started) {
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
    bool movePass(std::uint32_t seq, double from, double to) {
        const std::uint32_t generation = at(seq).generation;
        const bool fresh = at(seq).passFresh;
        at(seq).passFresh = false;
        const std::size_t count = at(seq).items.size();
        const bool forward = !backward(at(seq), at(seq).pass);
        for (std::size_t n = 0; n < count; ++n) {
            const std::size_t k = forward ? n : count - 1 - n;
            const SequenceItem& item = at(seq).items[k];
            const double itemAt = item.at;
            if (item.child == kNone) {
                const bool reached = forward
                                         ? (fresh ? itemAt >= from : itemAt > from) && itemAt <= to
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
                if (uTo < 0 || (!fresh && uFrom >= span))
                    continue;
                if (!childTo(seq, child, std::min(uTo, span), true))
                    return false;
                if (uTo >= span && at(child).started && !at(child).silenced &&
                    !call(child, &State::onComplete))
                    return false;
                if (!isLive(seq, generation))
                    return false;
            } else {
                if (uTo >= span || (!fresh && uFrom <= 0))
                    continue;
                if (!childTo(seq, child, std::max(uTo, 0.0), true))
                    return false;
            }
        }
        at(seq).passPosition = to;
        return true;
    }

    void beginPass(std::uint32_t seq, std::int64_t pass) {
        State& s = at(seq);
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
    bool moveSequence(std::uint32_t seq, const Position& p) {
        const std::uint32_t generation = at(seq).generation;
        int passes = 0;
        while (at(seq).pass < p.loop) {
            State& s = at(seq);
            if (s.pass >= 0) {
                const double end = backward(s, s.pass) ? 0 : s.duration;
                if (!movePass(seq, s.passPosition, end))
                    return false;
            }
            std::int64_t next = at(seq).pass + 1;
            if (++passes > kMaxPassesPerStep)
                next = p.loop;
            beginPass(seq, next);
            if (!isLive(seq, generation))
                return false;
        }
        State& s = at(seq);
        const double to = backward(s, p.loop) ? s.duration - p.local : p.local;
        return movePass(seq, s.passPosition, to);
    }

    // ---- top-level tweens -------------------------------------------------------

    // Moves a started tween to time t since its start, with its callbacks.
    void goTo(std::uint32_t index, double t) {
        const std::uint32_t generation = at(index).generation;
        const Position p = positionAt(at(index), t);
        State& s = at(index);
        const int before = s.completedLoops;
        s.completedLoops =
            p.done
                ? std::max(s.loops, 1)
                : static_cast<int>(std::min<std::int64_t>(p.loop, std::numeric_limits<int>::max()));
        const int after = s.completedLoops;
        const bool alive =
            s.kind == State::Kind::Sequence ? moveSequence(index, p) : write(index, p);
        if (!alive || !isLive(index, generation))
            return;
        if (!call(index, &State::onUpdate))
            return;
        if (after > before && !call(index, &State::onStepComplete))
            return;
        if (p.done && call(index, &State::onComplete))
            engine.end(index, true);
    }

    void advance(std::uint32_t index, double dt) {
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
    void finish(std::uint32_t index) {
        State& s = at(index);
        const std::uint32_t generation = s.generation;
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
            started.loops = static_cast<int>(std::min(loop + 1, 2.0e9));
        }
        started.elapsed = std::max(started.elapsed, started.totalTime());
        goTo(index, started.elapsed);
    }
};

// ---- the engine ------------------------------------------------------------

TweenEngine::TweenEngine(PrivateTag) {}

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
    s.phase = State::Phase::Killed;
    ++s.generation;
    --liveCount_;
    dead_.push_back(index);
    for (const SequenceItem& item : s.items) {
        if (item.child != kNone)
            end(item.child, false);
    }
    if (callOnKill && slots_[index]->onKill) {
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
    std::erase_if(running_, [this](std::uint32_t index) {
        const State& s = *slots_[index];
        return s.phase != State::Phase::Live || s.nested;
    });
    dirtyRunning_ = false;
    // Swap out first: destroying a state's callbacks may kill other tweens.
    releasing_.swap(dead_);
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
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t index = running_[i];
        State& s = *slots_[index];
        if (s.phase != State::Phase::Live || s.nested)
            continue;
        const double dt = s.unscaled ? unscaledDt : scaledDt;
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
    if (points.empty())
        throw std::invalid_argument("a path needs at least one point");
    auto [index, s] = allocate();
    s->kind = State::Kind::Path;
    s->points = std::move(points);
    s->pathOptions = options;
    s->duration = sanitizedSeconds(duration);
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
    return liveCount_;
}

// ---- handles ------------------------------------------------------------------

// A live handle's engine (kept while the call runs) and state.
struct Tween::Live {
    std::shared_ptr<TweenEngine> engine;
    TweenEngine::State* state = nullptr;

    TweenEngine::State* operator->() const { return state; }
    explicit operator bool() const { return state != nullptr; }
};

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
    if (s && !s->started && !s->nested) {
        s->delay = sanitizedSeconds(seconds);
        s->delayLeft = s->delay;
    }
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    const Live s = resolve();
    if (s && !s->started && !s->nested) {
        s->loops = loops < 0 ? -1 : std::max(loops, 1);
        s->loopType = type;
    }
    return *this;
}

Tween& Tween::setTarget(const Object* target) {
    const Live s = resolve();
    if (!s || s->kind == TweenEngine::State::Kind::Path)
        return *this;
    if (!target) {
        s->target = {};
        s->targetKind = TargetKind::None;
        return *this;
    }
    s->target = target->objectId();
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
    if (!s || s->nested)
        return;
    if (TweenEngine::Stepper::targetGone(*s.state)) {
        s.engine->end(index_, false);
        return;
    }
    if (complete) {
        TweenEngine::Stepper{*s.engine}.finish(index_);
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
    return s && !s->paused;
}

bool Tween::hasStarted() const {
    const Live s = resolve();
    return s && s->started;
}

double Tween::duration() const {
    const Live s = resolve();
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
    return s && s->targetKind != TargetKind::None ? s->target : ObjectId{};
}

// ---- sequences ----------------------------------------------------------------

TweenEngine::State* TweenEngine::openSequence(const Tween& sequence) {
    State* s = live(sequence.index_, sequence.generation_);
    if (!s)
        return nullptr;
    if (s->kind != State::Kind::Sequence)
        throw std::logic_error("only a sequence takes tweens and callbacks");
    if (s->started)
        throw std::invalid_argument("a sequence that has started takes no more tweens");
    return s;
}

void TweenEngine::addChild(const Tween& sequence, double at, const Tween& tween, bool shiftOthers) {
    State* seq = openSequence(sequence);
    if (!seq)
        return;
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
    if (child->loops < 0)
        child->loops = 1;
    child->nested = true;
    child->parent = sequence.index_;
    dirtyRunning_ = true;
    const double span = child->span();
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
    seq->lastStart = at;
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
        seq->lastStart += seconds;
    }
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
