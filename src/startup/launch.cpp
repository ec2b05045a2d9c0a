#include "startup/launch.h"

#include "bundles/ab_manager.h"
#include "platform/log/log.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "storage/res_mgr.h"

namespace keel {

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
    auto load = platform::SceneManager::shared().loadSceneAsync(world(), kStartScene,
                                                                platform::SceneLoadMode::Single);
    co_await platform::WaitFor(std::shared_ptr<const platform::AsyncOperation>(load));
}

}  // namespace keel
