#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/scene/component.h"
#include "sdk_bridge/java_side.h"

namespace keel {

// The publisher SDK's connector, on its persistent scene object. It sets the
// Java side up, passes the scripts' requests to the SDK's bridge object on the
// UI thread, and forwards the answers that the Java side addresses to this
// object's name to the bound Lua table.
class SdkConnector : public platform::Component {
public:
    static constexpr const char* kObjectName = "5a0e9c2f7b3d41e8a6f2c9d07b1e4a36";
    static constexpr const char* kJavaClass = "com.tarnHelper";

    // The receivers, in the order the table's functions are looked up.
    enum Receiver : std::size_t {
        kPaySuccessCallBackWithoutOrderid,
        kPaySuccessCallBack,
        kPayFailedCallBack,
        kPayCallBack,
        kLoginCallBack,
        kSwitchCallBack,
        kGeneralCallBack,
        kReceiverCount
    };
    static std::string_view receiverName(Receiver receiver);

    std::string typeName() const override { return "SdkConnector"; }

    // nil or a dead table unbinds; the handlers are looked up once.
    void Bind(platform::LuaTableRef lua);
    // The cached set-up result, or the set-up's (a Java error reaches the caller).
    std::optional<std::string> Init();
    void Login();
    void Switch();
    void Pay(std::string payinfo, std::string sid, std::string uid, std::string ProductID,
             std::string ProductName, std::string ProductPrice, std::string extend = {});
    void EnterGame(std::string acc, std::string uid, std::string sid, std::string extend = {});
    void LogEvent(std::int32_t type, std::string extend = {});

    // A Java answer: calls the bound table's function of that name with the
    // table and result, when set and live. Unknown names are not ours.
    bool OnMessage(std::string_view method, std::string_view argument) override;

    bool setUp() const { return java_->m_Activity != nullptr; }
    const platform::BoundTable& bound() const { return m_Lua; }

private:
    std::optional<std::string> SDK_Init();
    // A request before set-up makes no Java call.
    void request(std::string_view method, std::vector<platform::JavaValue> args);

    platform::BoundTable m_Lua;
    std::optional<std::string> m_init_result;
    std::shared_ptr<JavaSide> java_ = std::make_shared<JavaSide>();
};

}  // namespace keel
