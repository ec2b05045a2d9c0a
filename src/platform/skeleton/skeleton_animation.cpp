/*
 * Plays animation clips on numbered tracks, reports their events and completions, and derives the
 * pose to draw from track 0. Each frame Update scales the frame time, the state advances its
 * tracks, and applyPose reads the result; LateUpdate then rebuilds the mesh. Advancing only
 * collects what was passed; listeners are called once all tracks have moved, and one of them
 * forwards events to the components of the scene object. Clips come from scene JSON, and Awake
 * starts the configured one.
 */
#include "platform/skeleton/skeleton_animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/render/renderer.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {

// The first clip wins when names repeat. The pointer leads into the animations vector, so it holds
// only until that vector changes.
const SkeletonAnimationClip* SkeletonData::findAnimation(std::string_view name) const {
    for (const SkeletonAnimationClip& clip : animations) {
        if (clip.name == name)
            return &clip;
    }
    return nullptr;
}

// ---- animation state ----------------------------------------------------------

std::shared_ptr<TrackEntry> AnimationState::makeEntry(int track, std::string_view name,
                                                      bool loop) const {
    // This check also bounds how far setAnimation and addAnimation can grow the track list.
    if (track < 0 || track >= kMaxTracks)
        throw std::invalid_argument("track index " + std::to_string(track) + " is outside 0.." +
                                    std::to_string(kMaxTracks - 1));
    const SkeletonAnimationClip* clip = data_->findAnimation(name);
    if (!clip)
        throw std::invalid_argument("animation not found: " + std::string(name));
    return std::make_shared<TrackEntry>(track, *clip, loop);
}

std::shared_ptr<TrackEntry> AnimationState::setAnimation(int track, std::string_view name,
                                                         bool loop) {
    // Made first because it may throw: a bad track or name then leaves the playing entry as it
    // was.
    std::shared_ptr<TrackEntry> entry = makeEntry(track, name, loop);
    if (tracks_.size() <= static_cast<std::size_t>(track))
        tracks_.resize(static_cast<std::size_t>(track) + 1);
    // The track lets go of the old entry and, with it, the entries queued behind it; no completion
    // is reported for them.
    tracks_[static_cast<std::size_t>(track)] = entry;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::addAnimation(int track, std::string_view name,
                                                         bool loop, double delay) {
    std::shared_ptr<TrackEntry> entry = makeEntry(track, name, loop);
    entry->delay = delay;
    std::shared_ptr<TrackEntry> last = getCurrent(track);
    // With nothing playing, the entry becomes current at once and its delay goes unused, since
    // update() reads the delay only of a queued entry.
    if (!last) {
        if (tracks_.size() <= static_cast<std::size_t>(track))
            tracks_.resize(static_cast<std::size_t>(track) + 1);
        tracks_[static_cast<std::size_t>(track)] = entry;
        return entry;
    }
    // Walks a copy of the pointer to the end of the queue, so the track's current entry stays in
    // place.
    while (last->next_)
        last = last->next_;
    last->next_ = entry;
    return entry;
}

std::shared_ptr<TrackEntry> AnimationState::getCurrent(int track) const {
    // Asking about an unused or out-of-range track is no error, unlike starting an animation on
    // one.
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size())
        return nullptr;
    return tracks_[static_cast<std::size_t>(track)];
}

void AnimationState::clearTrack(int track) {
    // Empties the slot but keeps it, so the other tracks keep their numbers. The queue behind the
    // entry goes too.
    if (track >= 0 && static_cast<std::size_t>(track) < tracks_.size())
        tracks_[static_cast<std::size_t>(track)].reset();
}

void AnimationState::clearTracks() {
    tracks_.clear();
}

void AnimationState::advance(TrackEntry& entry, double delta, std::vector<Pending>& out) {
    const double before = entry.trackTime;
    const double after = before + delta;
    // Stored before any listener runs, so listeners see the time after the step.
    entry.trackTime = after;
    const double duration = entry.clip_.duration;
    const std::shared_ptr<TrackEntry> self = entry.shared_from_this();
    // Passed events: those whose time lies in [before, after), each loop over.
    auto passEvents = [&](double from, double to, double offset) {
        for (const AnimationEvent& event : entry.clip_.events) {
            const double at = offset + event.time;
            if (at >= from && at < to)
                out.push_back(Pending{self, &event});
        }
    };
    // A looping clip of zero length is handled here as well, which keeps the divisions below from
    // dividing by 0.
    if (!entry.loop || duration <= 0.0) {
        passEvents(before, after, 0.0);
        // The time goes on growing past the end, so the counter is what limits this to one
        // completion. With a duration of 1, a step from 0.9 to 1.1 reports it and a step from 1.1
        // to 1.3 does not.
        if (entry.completions_ == 0 && after >= duration) {
            entry.completions_ = 1;
            out.push_back(Pending{self, nullptr});
        }
        return;
    }
    // With a duration of 1, a step from 0.9 to 2.1 gives loops 0 and 2: an event at 0.5 is passed
    // once, at 1.5, and two completions follow.
    const double firstLoop = std::floor(before / duration);
    const double lastLoop = std::floor(after / duration);
    // The loop before too: an event placed at the very end of the animation
    // lies at the start of the next loop.
    int loops = 0;
    // The cap bounds the work when a long step meets a very short clip; loops past it report no
    // events, though the track time still moves by the full step.
    for (double loop = std::max(0.0, firstLoop - 1.0);
         loop <= lastLoop && loops < kMaxLoopsPerUpdate; ++loop, ++loops)
        passEvents(before, after, loop * duration);
    // Capped while still a double, so a huge quotient never reaches the conversion to int.
    // Completions are queued after all events of the same step.
    const double ends = std::min(lastLoop - firstLoop, static_cast<double>(kMaxLoopsPerUpdate));
    for (int i = 0; i < static_cast<int>(ends); ++i) {
        ++entry.completions_;
        out.push_back(Pending{self, nullptr});
    }
}

void AnimationState::update(double delta) {
    // Time only moves forward here; a NaN, infinite or negative step changes nothing.
    if (!std::isfinite(delta) || delta < 0.0)
        return;
    // The kept buffer, so a frame allocates nothing; a listener that updates
    // the state again meanwhile gets a fresh one.
    std::vector<Pending> pending;
    pending.swap(pendingBuffer_);
    // No listener runs inside this loop, so none can resize tracks_ while it is being walked.
    for (std::shared_ptr<TrackEntry>& slot : tracks_) {
        if (!slot)
            continue;
        const std::shared_ptr<TrackEntry> entry = slot;
        const double scaled = delta * timeScale * entry->timeScale;
        if (std::isfinite(scaled) && scaled >= 0.0)
            advance(*entry, scaled, pending);
        // A positive delay counts from the start of the current entry; otherwise it is added to
        // the clip's duration. For a 2 s clip, delay 0.5 starts the next at 0.5, 0 at 2 and -0.5
        // at 1.5. A looping entry hands over by the same rule, as its track time keeps counting
        // across loops. The next entry first advances on the following update.
        if (std::shared_ptr<TrackEntry> next = entry->next_) {
            const double startAt =
                next->delay > 0.0 ? next->delay : entry->clip_.duration + next->delay;
            if (entry->trackTime >= startAt)
                slot = next;
        }
    }
    // Each Pending shares ownership of its entry, so a listener may clear or replace tracks while
    // the rest are still being reported.
    for (const Pending& p : pending) {
        if (p.event)
            Event.invoke(*p.entry, *p.event);
        else
            Complete.invoke(*p.entry);
    }
    // Clearing releases the entries but keeps the capacity for the next frame. A buffer left
    // behind by a nested update is swapped out and freed.
    pending.clear();
    pendingBuffer_.swap(pending);
}

// ---- renderer -------------------------------------------------------------------

std::map<std::string, ComponentRegistry::FieldSetter> SkeletonRenderer::sceneFields() {
    auto fields = Renderer::sceneFields();
    // The base setter is copied into the closure before its map slot is replaced, so the new
    // setter can check the size first and then pass the value on.
    fields["materials"] = [readMaterials = fields.at("materials")](
                              Component& renderer, const Json& value, const BuildContext& context) {
        if (!value.is_array() || value.size() > kMaxMaterials)
            throw std::invalid_argument("materials: an array of at most " +
                                        std::to_string(kMaxMaterials) + " expected");
        readMaterials(renderer, value, context);
    };
    return fields;
}

// ---- skeleton component ------------------------------------------------------

SkeletonAnimation::SkeletonAnimation()
    : data_(std::make_shared<SkeletonData>()), state_(std::make_shared<AnimationState>(data_)) {
    hookEvents();
}

void SkeletonAnimation::hookEvents() {
    // A handle instead of a plain pointer, because the state is shared and may outlive the
    // component; events that arrive after that are dropped.
    Handle<SkeletonAnimation> self(this);
    state_->Event.addListener([self](TrackEntry&, const AnimationEvent& event) {
        if (SkeletonAnimation* skeleton = self.get(); skeleton && !skeleton->isDestroying())
            sendAnimationEvent(skeleton->sceneObject(), event);
    });
}

void SkeletonAnimation::setData(SkeletonData data) {
    *data_ = std::move(data);
    // Stops entries that were started from the replaced clips. The pose keeps its old name and
    // time until the next applyPose().
    state_->clearTracks();
}

SkeletonRenderer* SkeletonAnimation::renderer() const {
    return sceneObject().getComponent<SkeletonRenderer>();
}

void SkeletonAnimation::updateBy(double delta) {
    // Runs before the pose is read, so an animation that a listener starts on track 0 already
    // shows in this update.
    state_->update(delta);
    applyPose();
}

void SkeletonAnimation::applyPose() {
    if (std::shared_ptr<TrackEntry> entry = state_->getCurrent(0)) {
        poseAnimation_ = entry->animationName();
        const double duration = entry->animationDuration();
        // Looping wraps and non-looping holds the end: for a 2 s clip at track time 5, the pose
        // time is 1 or 2.
        poseTime_ = entry->loop && duration > 0.0 ? std::fmod(entry->trackTime, duration)
                                                  : std::min(entry->trackTime, duration);
    } else {
        poseAnimation_.clear();
        poseTime_ = 0.0;
    }
}

void SkeletonAnimation::Awake() {
    if (startingAnimation.empty())
        return;
    // The name comes from scene data and may match no clip; the error is logged and the component
    // carries on with no animation playing.
    try {
        state_->setAnimation(0, startingAnimation, startingLoop);
    } catch (const std::exception& e) {
        logError("SkeletonAnimation on '" + logValue(sceneObject().name()) +
                 "': " + logValue(e.what()));
    }
}

void SkeletonAnimation::Update() {
    // This scale multiplies with those of the state and the entry: a 0.1 s frame at 2, 0.5 and 1
    // moves the track by 0.1 s.
    updateBy(world().clock().deltaTime * timeScale);
}

void SkeletonAnimation::LateUpdate() {
    // Built after every Update, stepped task and tween of the frame, so the mesh shows the pose
    // they leave.
    rebuildMesh();
}

namespace {

// A finite number of 0 or more; what names the value in the reason.
double finiteTime(const Json& value, const char* what) {
    try {
        return secondsField(value);
    } catch (const std::invalid_argument&) {
        // Replaces the reader's message with one that names the offending value.
        throw std::invalid_argument(std::string(what) + " must be a finite number of 0 or more");
    }
}

// A member that must be there, of what must be a JSON object.
const Json& member(const Json& object, const char* key, const char* what) {
    if (!object.is_object())
        throw std::invalid_argument(std::string(what) + " must be a JSON object");
    const auto it = object.find(key);
    if (it == object.end())
        throw std::invalid_argument(std::string(what) + " has no \"" + key + "\"");
    // Refers into the given object, so it is valid only while that JSON value lives.
    return *it;
}

// A member that may be left out, read with a scene-field reader.
template <typename Read, typename T>
T optionalMember(const Json& object, const char* key, Read read, T fallback) {
    // Relies on the caller having checked that this is an object. A member that is present but of
    // the wrong kind goes to the reader; the fallback covers only absence.
    const auto it = object.find(key);
    return it == object.end() ? fallback : read(*it);
}

AnimationEvent eventFromJson(const Json& e) {
    AnimationEvent event;
    // Reading the required members first also proves that e is an object, as the optional reads
    // below need. objectParameter is not read and keeps its default.
    event.time = finiteTime(member(e, "time", "an event"), "an event's time");
    event.functionName = textField(member(e, "function", "an event"));
    event.stringParameter = optionalMember(e, "string", textField, std::string());
    event.intParameter = optionalMember(e, "int", intField, 0);
    event.floatParameter = optionalMember(e, "float", floatField, 0.0f);
    return event;
}

}  // namespace

std::map<std::string, ComponentRegistry::FieldSetter> SkeletonAnimation::sceneFields() {
    using Registry = ComponentRegistry;
    // The name and loop setters only store values; playback starts in Awake, so these fields may
    // be set in any order before it.
    return {
        {"animations",
         Registry::field<SkeletonAnimation>([](SkeletonAnimation& s, const Json& value) {
             s.setData(skeletonDataFromJson(value));
         })},
        {"animationName",
         Registry::field<SkeletonAnimation>([](SkeletonAnimation& s, const Json& value) {
             s.startingAnimation = textField(value);
         })},
        {"loop", Registry::field<SkeletonAnimation>([](SkeletonAnimation& s, const Json& value) {
             s.startingLoop = boolField(value);
         })},
        {"timeScale",
         Registry::field<SkeletonAnimation>([](SkeletonAnimation& s, const Json& value) {
             s.timeScale = finiteTime(value, "timeScale");
         })},
    };
}

// Builds the whole result before returning, so a bad entry throws before setData is reached and
// the component keeps its former clips.
SkeletonData skeletonDataFromJson(const Json& animations) {
    if (!animations.is_array() || animations.size() > SkeletonAnimation::kMaxAnimations)
        throw std::invalid_argument("animations: an array of at most " +
                                    std::to_string(SkeletonAnimation::kMaxAnimations) +
                                    " expected");
    SkeletonData data;
    for (const Json& a : animations) {
        SkeletonAnimationClip clip;
        clip.name = textField(member(a, "name", "an animation"));
        clip.duration =
            finiteTime(member(a, "duration", "an animation"), "an animation's duration");
        // Events may be left out, giving a clip with none; the member() calls above have already
        // established that a is an object.
        if (const auto found = a.find("events"); found != a.end()) {
            const Json& events = *found;
            if (!events.is_array() || events.size() > SkeletonAnimation::kMaxEventsPerAnimation)
                throw std::invalid_argument(
                    "events: an array of at most " +
                    std::to_string(SkeletonAnimation::kMaxEventsPerAnimation) + " expected");
            for (const Json& e : events)
                clip.events.push_back(eventFromJson(e));
        }
        data.animations.push_back(std::move(clip));
    }
    return data;
}

}  // namespace keel::platform
