#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/lua/lua_ref.h"
#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "sdk_bridge/java_side.h"

namespace keel {

// The scripts' ads front and the base of ads providers. Its statics hold the
// provider, the provider type and the pending reward function.
class xxAds {
public:
    virtual ~xxAds() = default;

    static inline std::shared_ptr<xxAds> g_ads;  // none until the first show
    static inline std::int32_t m_type = 1;       // no operation changes it
    static inline platform::LuaFunctionRef reward_cb;

    static std::int32_t type() { return m_type; }
    // Makes the provider at the first call (a Java error reaches the caller,
    // and then nothing is kept), then shows an ad; cb is called once with
    // the result.
    static void show(std::string str1, std::string str2, std::string other,
                     platform::LuaFunctionRef cb);
    static void create();

    virtual void do_show(const std::string& str1, const std::string& str2,
                         const std::string& other) = 0;
};

class AdsConnector;

// The provider: the ads connector on a persistent scene object of its own.
class admAds : public xxAds {
public:
    // The provider made last; set once its set-up has succeeded.
    static inline std::shared_ptr<admAds> g_i;

    // Creates the connector's scene object and sets the ads SDK up; on a Java
    // error the object is destroyed again and the error passed on.
    admAds();

    void do_show(const std::string& str1, const std::string& str2,
                 const std::string& other) override;
    // "0" is a reward earned; any other text is not.
    void do_AdsCallBack(std::string_view result);

    platform::Handle<AdsConnector> m_connector;
};

// Talks to the ads SDK's Java bridge object and receives its result message.
class AdsConnector : public platform::Component {
public:
    static constexpr const char* kObjectName = "admAds tqConnector";
    static constexpr const char* kJavaClass = "com.tarnAds";

    std::string typeName() const override { return "AdsConnector"; }

    void do_init();
    void do_show();
    void TQCallBack(std::string_view result);

    bool OnMessage(std::string_view method, std::string_view argument) override;

    bool setUp() const { return java_->m_Activity != nullptr; }

private:
    std::shared_ptr<JavaSide> java_ = std::make_shared<JavaSide>();
};

}  // namespace keel
