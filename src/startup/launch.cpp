#include "startup/launch.h"

#include "bundles/ab_manager.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "startup/game_mgr.h"
#include "startup/scene_pictures.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using platform::ComponentRegistry;
using platform::Json;

// null: no picture; otherwise the asset name as text.
ComponentRegistry::FieldSetter pictureName(std::string Launch::PictureNames::*name) {
    return ComponentRegistry::field<Launch>([name](Launch& launch, const Json& value) {
        launch.pictureNames.*name = value.is_null() ? std::string() : platform::textField(value);
    });
}

}  // namespace

// The first scene is a build scene, made before any bundle can be loaded; its
// pictures come from the start-scene bundle, which the boot makes resident and
// has loaded before the game manager can take them.
std::map<std::string, ComponentRegistry::FieldSetter> Launch::sceneFields() {
    return {{"bg", pictureName(&PictureNames::bg)},
            {"logo", pictureName(&PictureNames::logo)},
            {"special", pictureName(&PictureNames::special)}};
}

Launch* Launch::alive() {
    Launch* launch = Active.get();
    return launch && !launch->isDestroying() ? launch : nullptr;
}

void Launch::Awake() {
    if (Launch* other = alive(); other && other != this) {
        world().destroy(sceneObject());
        return;
    }
    Active = this;
    world().keepAcrossSceneLoads(sceneObject());
}

void Launch::Start() {
    if (Active.get() != this)
        return;
    world().startTask(*this, boot());
}

platform::Task Launch::boot() {
    co_await platform::NextFrame{};
    co_await ResMgr::Init();
    ABManager* manager = ABManager::Active.get();
    if (!manager) {
        platform::logError("boot stopped: no bundle manager");
        co_return;
    }
    ABLifeTable life{{kStartBundle, 1}};
    manager->SetABLife(&life, true);
    while (!ABManager::Active || !ABManager::Active->IsPreloadDone())
        co_await platform::NextFrame{};
    takePictures();
    auto load = platform::SceneManager::shared().loadSceneAsync(world(), kStartScene,
                                                                platform::SceneLoadMode::Single);
    co_await platform::WaitFor(std::shared_ptr<const platform::AsyncOperation>(load));
    // The game manager of the start scene starts the scripts; without one
    // the game would sit still without a word.
    if (load->isDone() && !load->failed() && !GameMgr::Active)
        platform::logError(std::string("the start scene ") + kStartScene +
                           " has no GameMgr: nothing starts the scripts");
}

void Launch::takePictures() {
    const PictureNames& names = pictureNames;
    if (names.bg.empty() && names.logo.empty() && names.special.empty())
        return;
    platform::AssetBundle* bundle = nullptr;
    if (ABManager* manager = ABManager::Active.get())
        bundle = manager->GetABSync(kStartBundle).get();
    auto take = [bundle](const std::string& name, platform::Handle<platform::Object>& picture,
                         std::string_view field) {
        if (!name.empty())
            picture = spriteNamed(bundle, name, field);
    };
    take(names.bg, bg, "Launch.bg");
    take(names.logo, logo, "Launch.logo");
    take(names.special, special, "Launch.special");
}

}  // namespace keel
