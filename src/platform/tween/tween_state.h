#pragma once

// The tween engine's own types, shared by its source files (stepper, engine,
// handles, sequences). Not for use outside src/platform/tween/.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/tween/text_steps.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {
namespace tween_detail {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

inline double sanitizedSeconds(double seconds) {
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

}  // namespace tween_detail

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
    std::uint32_t parent = tween_detail::kNone;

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
    tween_detail::TargetKind targetKind = tween_detail::TargetKind::None;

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
    std::vector<tween_detail::SequenceItem> items;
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

    static bool targetGone(const State& s);
    static tween_detail::Position positionAt(const State& s, double t);
    static bool backward(const State& s, std::int64_t loop);
    bool call(std::uint32_t index, TweenCallback State::*which);
    bool start(std::uint32_t index);
    bool write(std::uint32_t index, const tween_detail::Position& p);
    static void writePath(State& s, double eased, double extra);
    bool childTo(std::uint32_t seq, std::uint32_t child, double u, bool callbacks);
    bool movePass(std::uint32_t seq, double from, double to);
    void beginPass(std::uint32_t seq, std::int64_t pass);
    bool moveSequence(std::uint32_t seq, const tween_detail::Position& p);
    void goTo(std::uint32_t index, double t);
    void advance(std::uint32_t index, double dt);
    void finish(std::uint32_t index);
};

}  // namespace keel::platform
