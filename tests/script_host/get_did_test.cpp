#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/java/java_environment.h"
#include "platform/java/scripted_java_object.h"
#include "platform/lua/lua_fixture.h"
#include "script_host/lua_utils_lua.h"

namespace keel {
namespace {

using platform::JavaType;
using platform::JavaValue;

// LuaUtils.GetDid asks the activity's telephony service on every call.
class GetDidTest : public platform::testing::LuaFixture {
protected:
    GetDidTest() {
        registerLuaUtils(vm.classes());
        platform::Device::current().deviceId = "engine-id";
    }
    ~GetDidTest() override { platform::Device::current() = platform::Device{}; }

    std::shared_ptr<platform::ScriptedJavaObject> addTelephony() {
        auto telephony =
            std::make_shared<platform::ScriptedJavaObject>("android.telephony.TelephonyManager");
        java.activity().addSystemService("phone", telephony);
        return telephony;
    }

    platform::JavaEnvironment java;
};

TEST_F(GetDidTest, AnswersTheTelephonyServicesIdOnEveryCall) {
    auto telephony = addTelephony();
    telephony->answers("getDeviceId", {}, JavaValue::string(std::string("imei-1")));
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "imei-1");
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "imei-1");
    EXPECT_EQ(telephony->callNames(), (std::vector<std::string>{"getDeviceId", "getDeviceId"}));
    EXPECT_EQ(java.heldClassRefs(), 0);
}

TEST_F(GetDidTest, ANullIdIsNil) {
    addTelephony()->answers("getDeviceId", {}, JavaValue::null(JavaType::String));
    EXPECT_EQ(value("LuaUtils.GetDid()"), "nil");
}

TEST_F(GetDidTest, AnyJavaFailureGivesTheEnginesIdentifier) {
    // No telephony service: getSystemService answers null.
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "engine-id");

    addTelephony()->throws("getDeviceId", {}, "java.lang.SecurityException", "no permission");
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "engine-id");

    java.setCurrentActivity(nullptr);
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "engine-id");

    java.defineClass({platform::JavaEnvironment::kContextClass, nullptr, {}});
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "engine-id");
    EXPECT_EQ(java.heldClassRefs(), 0);
}

}  // namespace
}  // namespace keel
