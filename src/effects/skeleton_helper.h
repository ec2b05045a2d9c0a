#pragma once

#include <string>

#include "platform/tween/tween_engine.h"

namespace keel::platform {
class SkeletonAnimation;
class SkeletonRenderer;
}  // namespace keel::platform

namespace keel {

// Small stateless operations on skeletons for the scripts. The renderer is
// the skeleton object's SkeletonRenderer, looked up at each call; the calls
// that need one throw std::runtime_error when there is none.
class SkeletonHelper {
public:
    // The float material parameter the hit flash drives; 0 at rest.
    static constexpr const char* kFillPhase = "_FillPhase";
    static constexpr float kDefaultHitValue = 0.4f;

    static void SetSortLayer(platform::SkeletonAnimation& skeleton, const std::string& layer);
    static void SetSortOrder(platform::SkeletonAnimation& skeleton, int order);
    static void Pause(platform::SkeletonAnimation& skeleton);
    // Always to 1, whatever the time scale was before the pause.
    static void Resume(platform::SkeletonAnimation& skeleton);
    // Replaces what the track plays; with refresh the new animation's first
    // pose is applied and the mesh rebuilt at once, not in the next frame.
    static void Play(platform::SkeletonAnimation& skeleton, const std::string& name,
                     bool loop = false, bool refresh = false, int trackIndex = 0);
    // A float tween from value down to 0 over duration seconds, default
    // settings, setting kFillPhase on every material of the renderer's own
    // instances (read afresh at each step), so skeletons that share a
    // material do not flash together. Steps after the renderer has gone do
    // nothing.
    static platform::Tween CreateHitAni(platform::SkeletonAnimation& skeleton, float duration,
                                        float value = kDefaultHitValue);

private:
    static platform::SkeletonRenderer& rendererOf(platform::SkeletonAnimation& skeleton,
                                                  const char* operation);
};

}  // namespace keel
