#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events/engine_event.h"
#include "platform/json/json_fwd.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/skeleton/animation_event.h"

namespace keel::platform {

// One animation of a skeleton: its name, its length in seconds and the
// animation events placed in it.
struct SkeletonAnimationClip {
    std::string name;
    double duration = 0.0;
    std::vector<AnimationEvent> events;
};

// A skeleton's animations.
struct SkeletonData {
    std::vector<SkeletonAnimationClip> animations;

    const SkeletonAnimationClip* findAnimation(std::string_view name) const;
};

// An animation playing (or queued) on one track of an animation state.
class TrackEntry : public std::enable_shared_from_this<TrackEntry> {
public:
    TrackEntry(int trackIndex, SkeletonAnimationClip clip, bool loop)
        : loop(loop), trackIndex_(trackIndex), clip_(std::move(clip)) {}

    int trackIndex() const { return trackIndex_; }
    const std::string& animationName() const { return clip_.name; }
    double animationDuration() const { return clip_.duration; }
    const SkeletonAnimationClip& animation() const { return clip_; }
    // Times the animation has reached its end (every loop counts).
    int completions() const { return completions_; }

    bool loop;
    double timeScale = 1.0;
    // Seconds played on this entry, scaled by both time scales.
    double trackTime = 0.0;
    // Queued entries: the previous entry's track time at which this one
    // starts (at its end when 0 or less: its duration plus this delay).
    double delay = 0.0;

private:
    friend class AnimationState;

    int trackIndex_;
    SkeletonAnimationClip clip_;
    std::shared_ptr<TrackEntry> next_;
    int completions_ = 0;
};

// The tracks of a skeleton and what plays on them. Stepped by its skeleton
// component each frame; listeners hear of completions and passed animation
// events after all tracks have been advanced.
class AnimationState : public std::enable_shared_from_this<AnimationState> {
public:
    static constexpr int kMaxTracks = 64;
    // Bound on the loops one update goes through, so a hostile time scale
    // cannot make an update run for ever; further loops are skipped.
    static constexpr int kMaxLoopsPerUpdate = 64;

    explicit AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {}

    // Replaces what the track plays at once. Throws std::invalid_argument for
    // an unknown animation or a track outside 0..kMaxTracks-1.
    std::shared_ptr<TrackEntry> setAnimation(int track, std::string_view name, bool loop);
    // Queues the animation after the last one of the track (plays at once on
    // an empty track). Same errors.
    std::shared_ptr<TrackEntry> addAnimation(int track, std::string_view name, bool loop,
                                             double delay);
    std::shared_ptr<TrackEntry> getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Advances every track by delta seconds times the state's and each
    // entry's time scale.
    void update(double delta);

    double timeScale = 1.0;
    EngineEvent<TrackEntry&> Complete;
    EngineEvent<TrackEntry&, const AnimationEvent&> Event;

    const SkeletonData& data() const { return *data_; }

private:
    std::shared_ptr<TrackEntry> makeEntry(int track, std::string_view name, bool loop) const;
    // A completion (no event) or a passed event, heard after every track has
    // been advanced.
    struct Pending {
        std::shared_ptr<TrackEntry> entry;
        const AnimationEvent* event;
    };
    void advance(TrackEntry& entry, double delta, std::vector<Pending>& out);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<Pending> pendingBuffer_;
};

// Skeleton renderers draw with the render module's materials.
using SkeletonMaterial = Material;

// The mesh renderer of a skeleton: a Renderer (sorting layer and order,
// shared materials and this renderer's own copies) whose scene documents
// hold at most kMaxMaterials materials.
class SkeletonRenderer : public Renderer {
public:
    static constexpr std::size_t kMaxMaterials = 64;

    std::string typeName() const override { return "SkeletonRenderer"; }

    // Renderer's fields, the materials list bounded by kMaxMaterials.
    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();
};

// A skeleton animated by an animation state, stepped on scaled frame time
// times its own time scale (0 pauses it). Animation events passed during a
// step call their operations on this object's components (see
// AnimationEventReceiver). The pose is applied after each step and the mesh
// rebuilt in the late step.
class SkeletonAnimation : public Component {
public:
    static constexpr std::size_t kMaxAnimations = 1024;
    static constexpr std::size_t kMaxEventsPerAnimation = 1024;

    SkeletonAnimation();
    std::string typeName() const override { return "SkeletonAnimation"; }

    // Replaces the animations and clears every track; the state and its
    // listeners stay.
    void setData(SkeletonData data);
    const SkeletonData& data() const { return *data_; }
    AnimationState& state() { return *state_; }
    const std::shared_ptr<AnimationState>& sharedState() const { return state_; }

    // Advances the state by delta seconds (the skeleton's time scale not
    // applied) and applies the pose: update(0) shows a new animation's
    // first pose.
    void updateBy(double delta);
    void rebuildMesh() { ++meshBuilds_; }
    SkeletonRenderer* renderer() const;

    double timeScale = 1.0;
    // Played on track 0 from the skeleton's first activation.
    std::string startingAnimation;
    bool startingLoop = false;

    // What the last applied pose shows: track 0's animation and time.
    const std::string& poseAnimation() const { return poseAnimation_; }
    double poseTime() const { return poseTime_; }
    int meshBuildCount() const { return meshBuilds_; }

    static std::map<std::string, ComponentRegistry::FieldSetter> sceneFields();

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;

private:
    void hookEvents();
    void applyPose();

    std::shared_ptr<SkeletonData> data_;
    std::shared_ptr<AnimationState> state_;
    std::string poseAnimation_;
    double poseTime_ = 0.0;
    int meshBuilds_ = 0;
};

// The animations of a scene document's "animations" field: an array of
// {"name", "duration", "events": [{"time", "function", "string", "int",
// "float"}]}. Throws std::invalid_argument for ill-formed or too large lists.
SkeletonData skeletonDataFromJson(const Json& animations);

}  // namespace keel::platform
