#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween_path.h"

namespace keel::platform {

class SceneObject;
class TweenEngine;
class World;

// What a looping tween does at the end of each loop: start again, play the
// loop backward, or start again from where the last loop ended.
enum class LoopType { Restart, Yoyo, Incremental };

using TweenCallback = std::function<void()>;

enum class TweenKind { None, Float, Text, Path, Sequence };

// Settings of a path tween along a scene object's local position.
struct PathOptions {
    PathType type = PathType::CatmullRom;
    PathMode mode = PathMode::Full3D;
    int resolution = 10;  // chords per segment of a Catmull-Rom path
    // Set: the object turns to look at the path point this share of the path
    // ahead (near the end: along the path's last stretch).
    std::optional<float> lookAhead;
};

// A weak, generation-checked handle to a tween or a sequence of the engine
// that made it. It reads as dead once the tween is killed or has finished,
// or once its engine is gone; every call on a dead handle does nothing.
//
// The settings apply until the tween starts (after its delay); the callbacks
// may be set at any time. Time runs in the engine's step: scaled frame time
// unless setUnscaled. One step of a running tween: the value is written
// (setter, path position), then onUpdate; at the end of a loop
// onStepComplete; at the end of the last loop onComplete, then onKill, and
// the handle is dead. A callback may kill its own tween or start others (they
// run from the next step on).
class Tween {
public:
    Tween() = default;

    bool alive() const;
    explicit operator bool() const { return alive(); }

    Tween& setEase(Ease ease, double overshoot = kDefaultOvershoot, double period = kDefaultPeriod);
    Tween& setDelay(double seconds);
    // loops: -1 (or any negative) for ever; 0 counts as 1.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    // The engine object that lookups by target find it by. When the target
    // is destroyed (or is a scene object or component being destroyed), the
    // tween dies at its next step without calling anything.
    Tween& setTarget(const Object* target);
    Tween& setUnscaled(bool unscaled = true);
    // Path tweens only: orient along the path looking this share ahead
    // (PathOptions::lookAhead); none: no orientation.
    Tween& setLookAhead(std::optional<float> lookAhead);
    Tween& onStart(TweenCallback fn);
    Tween& onUpdate(TweenCallback fn);
    Tween& onStepComplete(TweenCallback fn);
    Tween& onComplete(TweenCallback fn);
    Tween& onKill(TweenCallback fn);

    // Ends the tween; with complete, first goes to its end (its last value,
    // onUpdate, onComplete). onKill runs in both cases. A tween inside a
    // sequence is ended only with its sequence.
    void kill(bool complete = false);
    void complete() { kill(true); }
    void pause();
    void play();
    bool isPlaying() const;
    // Started (its delay has run out).
    bool hasStarted() const;

    double duration() const;  // of one loop; 0 for a dead handle
    double delay() const;
    int loops() const;
    double elapsed() const;  // since the start, all loops
    int completedLoops() const;
    TweenKind kind() const;  // None for a dead handle
    bool isSequence() const { return kind() == TweenKind::Sequence; }
    ObjectId target() const;

    // Sequences only (std::logic_error otherwise). A tween added to a
    // sequence must be alive, not started and not in a sequence; it then runs
    // only as a part of the sequence (its own delay and loops included; loops
    // for ever count as one). Sequences cannot be nested. Adding is refused
    // (std::invalid_argument) once the sequence has started.
    Tween& append(const Tween& tween);
    Tween& join(const Tween& tween);  // at the start of the last tween added
    Tween& insert(double at, const Tween& tween);
    Tween& prepend(const Tween& tween);
    Tween& appendInterval(double seconds);
    Tween& prependInterval(double seconds);
    Tween& appendCallback(TweenCallback fn);
    Tween& insertCallback(double at, TweenCallback fn);
    Tween& prependCallback(TweenCallback fn);

    friend bool operator==(const Tween& a, const Tween& b) {
        return a.index_ == b.index_ && a.generation_ == b.generation_ &&
               !a.engine_.owner_before(b.engine_) && !b.engine_.owner_before(a.engine_);
    }

private:
    friend class TweenEngine;
    struct Live;
    Live resolve() const;

    Tween(std::weak_ptr<TweenEngine> engine, std::uint32_t index, std::uint32_t generation)
        : engine_(std::move(engine)), index_(index), generation_(generation) {}

    std::weak_ptr<TweenEngine> engine_;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// The tweens of one World, stepped in its tween phase (FramePhase::Tweens):
// tweens made before a step run in it, tweens made during it from the next
// one on. Main thread only.
class TweenEngine : public std::enable_shared_from_this<TweenEngine> {
public:
    using FloatSetter = std::function<void(float)>;
    using FloatGetter = std::function<float()>;
    using TextSetter = std::function<void(const std::string&)>;
    using TextGetter = std::function<std::string()>;

    // The engine of world (its service), made on first use; it lives as long
    // as the world.
    static TweenEngine& of(World& world);
    // Makes world's engine, stepped by its tween phase (World::service).
    static std::shared_ptr<TweenEngine> makeService(World& world);
    // An engine that nothing steps but step() (benchmarks, tools).
    static std::shared_ptr<TweenEngine> detached();

    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // A float from one value to another; set receives every step's value.
    Tween to(float from, float to, double duration, FloatSetter set);
    // The same from the value get gives when the tween starts.
    Tween to(FloatGetter get, FloatSetter set, float to, double duration);
    // A text typed from the text get gives when the tween starts to `to`
    // (see TextSteps); set receives every step's text, the last one `to`.
    Tween toText(TextGetter get, TextSetter set, std::string to, double duration, bool richText);
    // object's local position along a path from where it stands when the
    // tween starts through points (at least one; std::invalid_argument
    // otherwise). The object is the tween's target.
    Tween localPath(SceneObject& object, std::vector<Vec3> points, double duration,
                    PathOptions options = {});
    Tween sequence();

    // By target: kill, pause, play; each returns how many tweens it reached.
    int kill(const Object* target, bool complete = false);
    int pause(const Object* target);
    int play(const Object* target);
    int killAll(bool complete = false);
    std::vector<Tween> tweensOf(const Object* target) const;
    bool isTweening(const Object* target) const;
    // Live tweens, those inside sequences included.
    std::size_t liveCount() const;

    // One step of every running tween.
    void step(double scaledDt, double unscaledDt);

    // A tween's state; defined with the engine's code.
    struct State;

private:
    friend class Tween;
    struct Stepper;
    struct PrivateTag {};

public:
    explicit TweenEngine(PrivateTag);

private:
    State* live(std::uint32_t index, std::uint32_t generation) const;
    std::pair<std::uint32_t, State*> allocate();
    Tween handleOf(std::uint32_t index) const;
    // Kills: the handle reads as dead at once, the slot is reused after the
    // step. Nested tweens go with their sequence, without their callbacks.
    void end(std::uint32_t index, bool callOnKill);
    void release(std::uint32_t index);
    void compact();

    State* openSequence(const Tween& sequence);
    void addChild(const Tween& sequence, double at, const Tween& tween, bool shiftOthers);
    // first: ahead of everything else at that time.
    void addCallback(const Tween& sequence, double at, TweenCallback fn, bool first = false);
    void addInterval(const Tween& sequence, double seconds, bool atStart);
    double sequenceEnd(const Tween& sequence) const;
    double sequenceLastStart(const Tween& sequence) const;

    std::vector<std::unique_ptr<State>> slots_;  // states keep their address
    std::vector<std::uint32_t> free_;
    std::vector<std::uint32_t> running_;  // top-level tweens in creation order
    std::vector<std::uint32_t> dead_;     // killed, released after the step
    std::vector<std::uint32_t> releasing_;
    bool dirtyRunning_ = false;  // running_ holds tweens moved into sequences
    bool stepping_ = false;
    std::size_t liveCount_ = 0;
};

}  // namespace keel::platform
