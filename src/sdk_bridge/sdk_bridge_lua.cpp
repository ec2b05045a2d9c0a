#include "sdk_bridge/sdk_bridge_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "sdk_bridge/lua_sdk.h"
#include "sdk_bridge/sdk_connector.h"

namespace keel {

void registerLuaSdk(platform::ClassRegistry& registry) {
    platform::ClassBinder<LuaSdk>(registry, "LuaSdk")
        .constructor(platform::construct<LuaSdk>())
        .staticFunction("Create", &LuaSdk::Create)
        .variable("m_channel", &LuaSdk::m_channel)
        .variable("m_name", &LuaSdk::m_name)
        .variable("m_luaData", &LuaSdk::m_luaData)
        .variable("m_connector", &LuaSdk::m_connector)
        .staticVariable("Active", &LuaSdk::Active);
}

void registerSdkConnector(platform::ClassRegistry& registry) {
    platform::ClassBinder<SdkConnector>(registry, "SdkConnector").base<platform::Component>();
}

}  // namespace keel
