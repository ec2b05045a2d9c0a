#include "effects/skeleton_helper.h"

#include <stdexcept>

#include "platform/render/material.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/skeleton/skeleton_animation.h"

namespace keel {

using platform::SkeletonAnimation;
using platform::SkeletonRenderer;

SkeletonRenderer& SkeletonHelper::rendererOf(SkeletonAnimation& skeleton, const char* operation) {
    SkeletonRenderer* renderer = skeleton.renderer();
    if (!renderer)
        throw std::runtime_error(std::string("SkeletonHelper.") + operation + ": '" +
                                 skeleton.sceneObject().name() + "' has no SkeletonRenderer");
    return *renderer;
}

void SkeletonHelper::SetSortLayer(SkeletonAnimation& skeleton, const std::string& layer) {
    rendererOf(skeleton, "SetSortLayer").setSortingLayerName(layer);
}

void SkeletonHelper::SetSortOrder(SkeletonAnimation& skeleton, int order) {
    rendererOf(skeleton, "SetSortOrder").setSortingOrder(order);
}

void SkeletonHelper::Pause(SkeletonAnimation& skeleton) {
    skeleton.timeScale = 0;
}

void SkeletonHelper::Resume(SkeletonAnimation& skeleton) {
    skeleton.timeScale = 1;
}

void SkeletonHelper::Play(SkeletonAnimation& skeleton, const std::string& name, bool loop,
                          bool refresh, int trackIndex) {
    skeleton.state().setAnimation(trackIndex, name, loop);
    if (refresh) {
        skeleton.updateBy(0);
        skeleton.rebuildMesh();
    }
}

platform::Tween SkeletonHelper::CreateHitAni(SkeletonAnimation& skeleton, float duration,
                                             float value) {
    const platform::Handle<SkeletonRenderer> renderer(&rendererOf(skeleton, "CreateHitAni"));
    return platform::TweenEngine::of(skeleton.world())
        .to(value, 0.0f, duration, [renderer](float v) {
            SkeletonRenderer* r = renderer.get();
            if (!r)
                return;
            for (const auto& material : r->materials()) {
                if (material)
                    material->setFloat(kFillPhase, v);
            }
        });
}

}  // namespace keel
