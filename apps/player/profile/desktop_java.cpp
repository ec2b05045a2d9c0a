#include "profile/desktop_java.h"

#include <memory>
#include <utility>

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::player {
namespace {

using platform::JavaEvent;
using platform::JavaObject;
using platform::JavaType;
using platform::JavaValue;

constexpr const char* kSdkClass = "com.tarnHelper";
constexpr const char* kAdsClass = "com.tarnAds";

std::string jsonText(const platform::Json& doc) {
    return doc.dump(-1, ' ', false, platform::Json::error_handler_t::replace);
}

// Where a Java side sends its answers: the scene object and receivers named
// at "tq_init". Empty until then.
struct AnswerAddress {
    std::string object;
    std::string success;
    std::string failure;
};

AnswerAddress addressOf(JavaObject::Args args) {
    return {args[1].asString().value_or(""), args[2].asString().value_or(""),
            args[3].asString().value_or("")};
}

// The publisher SDK as its sandbox: sign-in with the test account, payments
// that succeed or fail as configured.
class SandboxSdk : public JavaObject {
public:
    SandboxSdk(DesktopJava& desktop, const JavaProfile& profile)
        : JavaObject(kSdkClass), desktop_(desktop), profile_(profile) {
        const auto S = JavaType::String;
        defineMethod("tq_init", {JavaType::Object, S, S, S}, S, [this](Args args) {
            address_ = addressOf(args);
            return JavaValue::string(profile_.initResult);
        });
        defineMethod("tq_login", {}, JavaType::Void, [this](Args) {
            answer(profile_.login.frames, "LoginCallBack", accountText());
            return JavaValue();
        });
        defineMethod("tq_switch", {}, JavaType::Void, [this](Args) {
            answer(profile_.login.frames, "SwitchCallBack", accountText());
            return JavaValue();
        });
        defineMethod("tq_pay", {S, S, S, S, S, S, S}, JavaType::Void, [this](Args) {
            ++orders_;
            if (profile_.payment.succeed) {
                answer(profile_.payment.frames, address_.success,
                       jsonText({{"result", "success"},
                                 {"order", "sandbox-order-" + std::to_string(orders_)}}));
            } else {
                answer(profile_.payment.frames, address_.failure,
                       jsonText({{"result", "failed"}, {"reason", "declined by the sandbox"}}));
            }
            return JavaValue();
        });
        defineMethod("tq_enter", {S, S, S, S}, JavaType::Void, [](Args) { return JavaValue(); });
        defineMethod("tq_log", {JavaType::Integer, S}, JavaType::Void,
                     [](Args) { return JavaValue(); });
    }

private:
    std::string accountText() const {
        return jsonText({{"account", profile_.login.account},
                         {"uid", profile_.login.uid},
                         {"token", "sandbox-token"}});
    }
    // Before "tq_init" the sandbox knows no one to answer.
    void answer(int frames, const std::string& method, std::string text) {
        if (!address_.object.empty() && !method.empty())
            desktop_.answerLater(frames, address_.object, method, std::move(text));
    }

    DesktopJava& desktop_;
    const JavaProfile& profile_;
    AnswerAddress address_;
    int orders_ = 0;
};

// The ads SDK as its sandbox: every ad ends rewarded or not, as configured.
class SandboxAds : public JavaObject {
public:
    SandboxAds(DesktopJava& desktop, const JavaProfile& profile)
        : JavaObject(kAdsClass), desktop_(desktop), profile_(profile) {
        const auto S = JavaType::String;
        defineMethod("tq_init", {JavaType::Object, S, S, S}, JavaType::Void, [this](Args args) {
            address_ = addressOf(args);
            return JavaValue();
        });
        defineMethod("tq_show", {S}, JavaType::Void, [this](Args) {
            if (!address_.object.empty()) {
                desktop_.answerLater(profile_.ad.frames, address_.object, address_.success,
                                     profile_.ad.rewarded ? "0" : "1");
            }
            return JavaValue();
        });
    }

private:
    DesktopJava& desktop_;
    const JavaProfile& profile_;
    AnswerAddress address_;  // success: the receiver named at "tq_init"
};

class SandboxTelephony : public JavaObject {
public:
    explicit SandboxTelephony(std::string deviceId)
        : JavaObject("android.telephony.TelephonyManager") {
        defineMethod("getDeviceId", {}, JavaType::String,
                     [id = std::move(deviceId)](Args) { return JavaValue::string(id); });
    }
};

bool withholdsArguments(const JavaEvent& event) {
    return event.kind == JavaEvent::Kind::Call && event.member == "tq_pay" &&
           event.target.starts_with(std::string(kSdkClass) + "@");
}

std::string argumentList(const JavaEvent& event) {
    if (withholdsArguments(event))
        return std::to_string(event.args.size()) + " arguments withheld";
    std::string text;
    for (std::size_t i = 0; i < event.args.size(); ++i)
        text += (i ? ", " : "") + platform::logValue(event.args[i].describe());
    return text;
}

}  // namespace

DesktopJava::DesktopJava(platform::JavaEnvironment& java, JavaProfile profile)
    : java_(java), profile_(std::move(profile)) {
    java_.defineClass(
        {kSdkClass, [this] { return std::make_shared<SandboxSdk>(*this, profile_); }, {}});
    java_.defineClass(
        {kAdsClass, [this] { return std::make_shared<SandboxAds>(*this, profile_); }, {}});
    java_.activity().addSystemService(platform::JavaEnvironment::kTelephonyService,
                                      std::make_shared<SandboxTelephony>(profile_.deviceId));
    java_.setObserver([](const JavaEvent& event) { platform::logInfo(describe(event)); });
}

DesktopJava::~DesktopJava() {
    java_.setObserver(nullptr);
}

// Scripts name the classes, members and arguments, and the Java side writes
// the answers and errors: each is an outside value of the line.
std::string DesktopJava::describe(const JavaEvent& event) {
    using platform::logValue;
    std::string line = "java: ";
    const std::string target = logValue(event.target);
    const std::string member = logValue(event.member);
    switch (event.kind) {
        case JavaEvent::Kind::StaticField:
            line += target + "." + member;
            break;
        case JavaEvent::Kind::NewObject:
            line += "new " + target + "()";
            break;
        case JavaEvent::Kind::Call:
            line += target + "." + member + "(" + argumentList(event) + ")";
            break;
        case JavaEvent::Kind::Message:
            return line + "answer " + member + " to '" + target + "': " +
                   logValue(event.args.empty() ? std::string()
                                               : event.args[0].asString().value_or(""));
    }
    if (!event.error.empty())
        return line + " threw " + logValue(event.error);
    if (event.result.type() != JavaType::Void)
        line += " -> " + logValue(event.result.describe());
    return line;
}

void DesktopJava::answerLater(int framesLater, std::string object, std::string method,
                              std::string text) {
    std::lock_guard lock(mutex_);
    answers_.push_back({framesLater, std::move(object), std::move(method), std::move(text)});
}

void DesktopJava::afterFrame() {
    for (const std::string& error : java_.uiThread().runPending().errors)
        platform::logError("java: a UI-thread call failed: " + platform::logValue(error));
    std::vector<Answer> due;
    {
        std::lock_guard lock(mutex_);
        for (auto it = answers_.begin(); it != answers_.end();) {
            if (it->framesLeft-- > 0) {
                ++it;
                continue;
            }
            due.push_back(std::move(*it));
            it = answers_.erase(it);
        }
    }
    for (Answer& answer : due)
        java_.sendMessage(std::move(answer.object), std::move(answer.method),
                          std::move(answer.text));
}

}  // namespace keel::player
