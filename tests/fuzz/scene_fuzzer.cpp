// Scene builder: a JSON text read with the bounded parser, built as a scene and
// instantiated as a template into a fresh world with the platform's component
// types, stepped for two frames and torn down. The same text also goes through
// the scene manager's build-scene load, which reads it itself.

#include "bundles/bundle_components.h"
#include "effects/effect_components.h"
#include "fuzz_support.h"
#include "platform/fx/fx_components.h"
#include "platform/json/json_limits.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/skeleton/skeleton_components.h"
#include "platform/ui/ui_components.h"
#include "sound/sound_components.h"

using namespace keel::platform;

namespace {

constexpr double kFrame = 0.125;

void buildAndStep(const Json& doc) {
    World world;
    SceneBuilder builder(world);
    const std::vector<SceneObject*> roots = builder.buildScene(doc);
    SceneObject* copy = builder.instantiate(doc);
    if (copy && !roots.empty())
        builder.instantiate(doc, roots.front());
    world.step(kFrame);
    for (SceneObject* root : world.roots())
        world.destroy(*root);
    world.step(kFrame);
    KEEL_FUZZ_CHECK(world.objectCount() == 0);
}

void loadAsBuildScene(std::string_view text) {
    World world;
    SceneManager::shared().setBuildScenes({std::string(text)});
    SceneManager::shared().loadScene(world, 0, SceneLoadMode::Single);
    world.step(kFrame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto& registry = ComponentRegistry::shared();
    registerUiComponents(registry);
    keel::registerBundleComponents();
    registerFxComponents();
    keel::registerEffectComponents();
    registerSkeletonComponents();
    keel::registerSoundComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = keel::fuzz::textOf(data, size);
    if (const std::optional<Json> doc = parseJsonBounded(text))
        buildAndStep(*doc);
    loadAsBuildScene(text);
    return 0;
}
