/*
 * Carries requests from scripts to the SDK's Java object and brings its answers back as calls on a
 * bound Lua table. Init must succeed first: it fills the shared JavaSide, and setUp() tests that
 * state before a request is posted. Requests return no result; answers arrive later through
 * OnMessage, which finds the handler by name.
 */
#include "sdk_bridge/sdk_connector.h"

#include <array>

#include "platform/scene/scene_object.h"

namespace keel {
namespace {

using platform::JavaValue;

// The order must follow the Receiver enum: Bind looks the functions up in this order, and the enum
// value or loop index then selects the slot. LoginCallBack, for example, is slot 4 in both. A
// missing name would still compile and leave an empty entry at the end.
constexpr std::array<std::string_view, SdkConnector::kReceiverCount> kReceiverNames = {
    "PaySuccessCallBackWithoutOrderid",
    "PaySuccessCallBack",
    "PayFailedCallBack",
    "PayCallBack",
    "LoginCallBack",
    "SwitchCallBack",
    "GeneralCallBack"};

JavaValue text(std::string value) {
    return JavaValue::string(std::move(value));
}

}  // namespace

std::string_view SdkConnector::receiverName(Receiver receiver) {
    return kReceiverNames[receiver];
}

void SdkConnector::Bind(platform::LuaTableRef lua) {
    if (!lua.alive()) {
        m_Lua.clear();
        return;
    }
    // Every lookup runs before the old binding is replaced.
    platform::BoundTable bound(lua, std::span(kReceiverNames.data(), kReceiverNames.size()));
    m_Lua = std::move(bound);
}

std::optional<std::string> SdkConnector::Init() {
    if (m_init_result)
        return m_init_result;
    // An exception leaves m_init_result unset, so a later Init tries again. A set-up that succeeds
    // without a text is not cached either; the next Init then gets the empty string from
    // SDK_Init's early return and caches that.
    std::optional<std::string> result = SDK_Init();
    m_init_result = result;
    return result;
}

std::optional<std::string> SdkConnector::SDK_Init() {
    if (java_->m_Activity)
        return std::string();
    platform::JavaEnvironment& java = platform::JavaEnvironment::current();
    JavaSetUp made = setUpJava(java, kJavaClass,
                               {sceneObject().name(), receiverName(kPaySuccessCallBack),
                                receiverName(kPayFailedCallBack)});
    std::optional<std::string> result = made.initResult.asString();
    // Kept only now that "tq_init" has answered: a failed set-up leaves the
    // connector as it was, and the next Init tries again.
    java_->java = &java;
    java_->m_sdkobj = std::move(made.sdkobj);
    // setUp() tests m_Activity, so it is filled last, when the other two members are in place.
    java_->m_Activity = std::move(made.activity);
    return result;
}

void SdkConnector::request(std::string_view method, std::vector<JavaValue> args) {
    if (!setUp())
        return;
    postToUiThread(java_, method, std::move(args));
}

void SdkConnector::Login() {
    request("tq_login", {});
}

void SdkConnector::Switch() {
    request("tq_switch", {});
}

void SdkConnector::Pay(std::string payinfo, std::string sid, std::string uid, std::string ProductID,
                       std::string ProductName, std::string ProductPrice, std::string extend) {
    // Unlike the other requests, which are dropped silently before set-up, a payment gets an
    // answer.
    if (!setUp()) {
        // Reported before Pay returns; an error of the scripts' function
        // reaches the script that paid.
        const platform::BoundTable bound = m_Lua;  // the handler may bind another table
        bound.callOrThrow(kPayFailedCallBack, std::string());
        return;
    }
    request("tq_pay", {text(std::move(payinfo)), text(std::move(sid)), text(std::move(uid)),
                       text(std::move(ProductID)), text(std::move(ProductName)),
                       text(std::move(ProductPrice)), text(std::move(extend))});
}

void SdkConnector::EnterGame(std::string acc, std::string uid, std::string sid,
                             std::string extend) {
    // The order here is uid before sid, whereas tq_pay takes sid before uid.
    request("tq_enter", {text(std::move(acc)), text(std::move(uid)), text(std::move(sid)),
                         text(std::move(extend))});
}

void SdkConnector::LogEvent(std::int32_t type, std::string extend) {
    request("tq_log", {JavaValue::integer(type), text(std::move(extend))});
}

bool SdkConnector::OnMessage(std::string_view method, std::string_view argument) {
    // Names must match in full. A known name returns true whether or not the table has a function
    // for it, since true only says that the message was addressed to this connector.
    for (std::size_t i = 0; i < kReceiverNames.size(); ++i) {
        if (kReceiverNames[i] != method)
            continue;
        // Copied first: the handler may bind another table.
        const platform::BoundTable bound = m_Lua;
        bound.callOrLog(i, std::string(argument));
        return true;
    }
    return false;
}

}  // namespace keel
