#include "sdk_bridge/lua_sdk.h"

#include "platform/scene/world.h"

namespace keel {

void LuaSdk::Create() {
    if (Active)
        return;
    Active = std::make_shared<LuaSdk>();
    Active->Init();
}

void LuaSdk::Init() {
    m_channel = 8004;
    m_name = "kp";
    platform::World* world = platform::World::current();
    if (!world)
        return;
    platform::SceneObject& object = world->createObject(SdkConnector::kObjectName);
    m_connector = &object.addComponent<SdkConnector>();
    world->keepAcrossSceneLoads(object);
}

}  // namespace keel
