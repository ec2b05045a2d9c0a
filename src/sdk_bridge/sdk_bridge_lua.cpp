/*
 * Exposes the SDK bridge to Lua: a channel record that scripts can build and fill in, a connector
 * component that carries their requests, and a table of ads functions. Each function fills the
 * registry it is handed and keeps no state of its own, so what scripts can reach is exactly what
 * is listed here.
 */
#include "sdk_bridge/sdk_bridge_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "sdk_bridge/lua_sdk.h"
#include "sdk_bridge/sdk_connector.h"
#include "sdk_bridge/xx_ads.h"

namespace keel {

using platform::overloads;

// LuaSdk has no base class here, unlike SdkConnector. Its four m_ fields are bound by member
// pointer with no accessor in between, while Active belongs to the class and is one value for all
// records.
void registerLuaSdk(platform::ClassRegistry& registry) {
    platform::ClassBinder<LuaSdk>(registry, "LuaSdk")
        .constructor(platform::construct<LuaSdk>())
        .staticFunction<&LuaSdk::Create>("Create")
        .variable("m_channel", &LuaSdk::m_channel)
        .variable("m_name", &LuaSdk::m_name)
        .variable("m_luaData", &LuaSdk::m_luaData)
        .variable("m_connector", &LuaSdk::m_connector)
        .staticVariable("Active", &LuaSdk::Active);
}

void registerSdkConnector(platform::ClassRegistry& registry) {
    using S = std::string;
    platform::ClassBinder<SdkConnector>(registry, "SdkConnector")
        .base<platform::Component>()
        .method<&SdkConnector::Bind>("Bind")
        .method<&SdkConnector::Init>("Init")
        .method<&SdkConnector::Login>("Login")
        .method<&SdkConnector::Switch>("Switch")
        .method("Pay",
                overloads(
                    [](SdkConnector& c, S payinfo, S sid, S uid, S id, S name, S price) {
                        // A member function pointer carries no default arguments, so each argument
                        // count has its own lambda. Six values come here and Pay supplies an empty
                        // extend; seven take the next form.
                        c.Pay(std::move(payinfo), std::move(sid), std::move(uid), std::move(id),
                              std::move(name), std::move(price));
                    },
                    [](SdkConnector& c, S payinfo, S sid, S uid, S id, S name, S price, S extend) {
                        c.Pay(std::move(payinfo), std::move(sid), std::move(uid), std::move(id),
                              std::move(name), std::move(price), std::move(extend));
                    }))
        .method("EnterGame", overloads(
                                 [](SdkConnector& c, S acc, S uid, S sid) {
                                     c.EnterGame(std::move(acc), std::move(uid), std::move(sid));
                                 },
                                 [](SdkConnector& c, S acc, S uid, S sid, S extend) {
                                     c.EnterGame(std::move(acc), std::move(uid), std::move(sid),
                                                 std::move(extend));
                                 }))
        .method("LogEvent", overloads([](SdkConnector& c, std::int32_t type) { c.LogEvent(type); },
                                      [](SdkConnector& c, std::int32_t type, S extend) {
                                          c.LogEvent(type, std::move(extend));
                                      }));
}

// Only type and show are offered to scripts. create is left out because show runs it itself while
// there is no provider.
void registerXxAds(platform::ClassRegistry& registry) {
    platform::LibraryBinder(registry, "xxAds")
        .function<&xxAds::type>("type")
        .function<&xxAds::show>("show");
}

}  // namespace keel
