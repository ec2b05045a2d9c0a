/*
 * Shows ads for scripts and reports to a Lua function whether the reward was earned. The first
 * show creates the provider, which builds a scene object with a connector and sets the Java side
 * up. The answer comes back by the object's name through OnMessage, TQCallBack and do_AdsCallBack,
 * which uses up the single pending function in reward_cb.
 */
#include "sdk_bridge/xx_ads.h"

#include <stdexcept>

#include "platform/lua/lua_value.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel {

using platform::JavaValue;

// ---- front -----------------------------------------------------------------

void xxAds::show(std::string str1, std::string str2, std::string other,
                 platform::LuaFunctionRef cb) {
    if (!g_ads)
        create();
    // Stored before the request, so the answer finds this call's function. There is one slot:
    // another show before the answer replaces the function waiting in it.
    reward_cb = std::move(cb);
    g_ads->do_show(str1, str2, other);
}

void xxAds::create() {
    if (m_type == 1) {
        // Both statics are set only after the constructor returns. If it throws, they stay as they
        // were, and TQCallBack ignores a message that arrives while g_i is empty.
        auto provider = std::make_shared<admAds>();
        admAds::g_i = provider;
        g_ads = std::move(provider);
    }
}

// ---- provider --------------------------------------------------------------

admAds::admAds() {
    platform::World* world = platform::World::current();
    if (!world)
        throw std::runtime_error("admAds: no world to hold the ads connector");
    platform::SceneObject& object = world->createObject(AdsConnector::kObjectName);
    AdsConnector& connector = object.addComponent<AdsConnector>();
    m_connector = &connector;
    world->keepAcrossSceneLoads(object);
    try {
        connector.do_init();
    } catch (...) {
        // No orphan: the next show starts again with a new object.
        world->destroy(object);
        throw;
    }
}

void admAds::do_show(const std::string&, const std::string&, const std::string&) {
    // The handle yields null once the component is gone, and the request is then dropped. The
    // three texts are not passed on.
    if (AdsConnector* connector = m_connector.get())
        connector->do_show();
}

void admAds::do_AdsCallBack(std::string_view result) {
    // Taken before the call, so that a show made inside the function keeps
    // its own pending function.
    platform::LuaFunctionRef cb = std::move(reward_cb);
    reward_cb = {};
    if (!cb.alive())
        return;
    // The answer "0" gives true; "1" or an empty text gives false.
    cb.callOrLog(result == "0", std::string());
}

// ---- connector -------------------------------------------------------------

void AdsConnector::do_init() {
    if (java_->m_Activity)
        return;
    platform::JavaEnvironment& java = platform::JavaEnvironment::current();
    // The method name sent here must equal the one OnMessage compares with, or the answers would
    // be refused.
    JavaSetUp made = setUpJava(java, kJavaClass, {sceneObject().name(), "TQCallBack", "tq"});
    java_->java = &java;
    java_->m_sdkobj = std::move(made.sdkobj);
    java_->m_Activity = std::move(made.activity);
}

void AdsConnector::do_show() {
    if (!setUp())
        return;
    postToUiThread(java_, "tq_show", {JavaValue::string(std::string("tq"))});
}

void AdsConnector::TQCallBack(std::string_view result) {
    if (admAds::g_i)
        admAds::g_i->do_AdsCallBack(result);
}

bool AdsConnector::OnMessage(std::string_view method, std::string_view argument) {
    if (method != "TQCallBack")
        return false;
    TQCallBack(argument);
    return true;
}

}  // namespace keel
