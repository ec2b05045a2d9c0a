/*
 * Provides the common ground for the SDK bridge tests: a world, a Java environment with scripted
 * classes, a log sink and a replaceable Lua VM. The fakes are built when the bridge instantiates a
 * Java class, so a test sets initAnswer or initError first and reads the recorded calls from
 * sdkObjects or adsObjects afterwards. Posted calls wait until drainOnUiThread runs them. The Lua
 * helpers reach the current VM through scriptVm(), so they keep working after startVm replaces it.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/java_environment.h"
#include "platform/java/scripted_java_object.h"
#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "sdk_bridge/lua_sdk.h"
#include "sdk_bridge/sdk_bridge_lua.h"
#include "sdk_bridge/xx_ads.h"
#include "support/lua_script_helpers.h"

namespace keel::test {

// A world, a Java environment whose SDK classes are scripted fakes, and a VM
// with the bridge's classes. Every object the fakes' classes make is kept.
class SdkFixture : public ::testing::Test, public LuaScriptHelpers {
protected:
    using JavaType = platform::JavaType;
    using JavaValue = platform::JavaValue;
    using Scripted = platform::ScriptedJavaObject;

    SdkFixture() {
        resetStatics();
        // The lambdas capture this and run at each instantiation, not here, so every new object
        // sees the values initAnswer and initError have at that moment.
        java.defineClass(
            {SdkConnector::kJavaClass, [this] { return made(sdkObjects, makeSdk()); }, {}});
        java.defineClass(
            {AdsConnector::kJavaClass, [this] { return made(adsObjects, makeAds()); }, {}});
        startVm();
    }
    ~SdkFixture() override { resetStatics(); }

    // The bridge keeps its objects in statics that outlive a test, so they are cleared at both
    // ends. The destructor body runs before the members are destroyed, so reward_cb is released
    // while vm still exists.
    static void resetStatics() {
        LuaSdk::Active.reset();
        xxAds::g_ads.reset();
        xxAds::reward_cb = {};
        admAds::g_i.reset();
    }

    // A new VM with the bridge's classes (a Lua restart disposes the old one).
    void startVm() {
        // There is no VM on the first call. On a restart the bridge's statics are deliberately
        // left alone, so C++ objects survive while their Lua functions belong to a disposed VM.
        if (vm)
            vm->dispose();
        vm = std::make_unique<platform::LuaVm>();
        platform::registerEngineBaseClasses(vm->classes());
        registerLuaSdk(vm->classes());
        registerSdkConnector(vm->classes());
        registerXxAds(vm->classes());
    }

    // The SDK fake's methods; tq_init answers with initAnswer.
    std::shared_ptr<Scripted> makeSdk() {
        const auto S = JavaType::String;
        auto sdk = std::make_shared<Scripted>(SdkConnector::kJavaClass);
        if (initError.empty()) {
            sdk->answers("tq_init", {JavaType::Object, S, S, S}, initAnswer);
        } else {
            sdk->throws("tq_init", {JavaType::Object, S, S, S}, "java.lang.IllegalStateException",
                        initError);
        }
        sdk->answers("tq_login", {})
            .answers("tq_switch", {})
            .answers("tq_pay", {S, S, S, S, S, S, S})
            .answers("tq_enter", {S, S, S, S})
            .answers("tq_log", {JavaType::Integer, S});
        return sdk;
    }
    // Shares initError with the SDK fake, but its tq_init is given no answer value.
    std::shared_ptr<Scripted> makeAds() {
        const auto S = JavaType::String;
        auto ads = std::make_shared<Scripted>(AdsConnector::kJavaClass);
        if (initError.empty())
            ads->answers("tq_init", {JavaType::Object, S, S, S});
        else
            ads->throws("tq_init", {JavaType::Object, S, S, S}, "java.lang.IllegalStateException",
                        initError);
        ads->answers("tq_show", {S});
        return ads;
    }
    // The list shares ownership with the bridge, so a fake's calls can still be read after the
    // bridge has let go of it.
    static platform::JavaRef made(std::vector<std::shared_ptr<Scripted>>& list,
                                  std::shared_ptr<Scripted> object) {
        list.push_back(object);
        return object;
    }

    // Runs the UI thread's queue on a thread of its own; returns its id.
    std::thread::id drainOnUiThread() {
        // A real second thread makes the recorded thread ids differ from the test's own. Joining
        // it before returning makes drained and the call lists readable without a lock.
        std::thread ui([this] { drained = java.uiThread().runPending(); });
        // Read before join(), because a joined std::thread reports the empty id.
        const std::thread::id id = ui.get_id();
        ui.join();
        return id;
    }

    // Counts root objects only; children are not searched.
    int objectsNamed(const std::string& name) const {
        int count = 0;
        for (platform::SceneObject* root : world.roots())
            count += root->name() == name ? 1 : 0;
        return count;
    }

    platform::LuaVm& scriptVm() override { return *vm; }

    platform::CapturingLogSink log;
    platform::World world;
    platform::JavaEnvironment java;
    JavaValue initAnswer = JavaValue::string(std::string("init ok"));
    std::string initError;  // set: tq_init throws with this message
    std::vector<std::shared_ptr<Scripted>> sdkObjects;
    std::vector<std::shared_ptr<Scripted>> adsObjects;
    platform::UiThreadQueue::Drained drained;
    // Declared last, so it is destroyed first, while world, java and log still exist.
    std::unique_ptr<platform::LuaVm> vm;
};

}  // namespace keel::test
