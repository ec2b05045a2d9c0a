#include "platform/device/lua/engine_device.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_enum.h"
#include "platform/prefs/preferences.h"
#include "platform/random/random.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Class tables with static variables only; these types have no objects.
struct TimeStatics {};
struct ApplicationStatics {};
struct ScreenStatics {};
struct RandomStatics {};

// What Application tells of the platform it runs on.
// The platform layer stands in for a desktop player on Linux; a phone would
// say Android.
enum class RuntimePlatform { Android, LinuxPlayer };
enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};
enum class LogType { Error, Assert, Warning, Log, Exception };

// The languages a device may be set to; the device model names one.
// clang-format off
constexpr const char* kLanguages[] = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek",
    "Hebrew", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian",
    "Lithuanian", "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian",
    "Slovak", "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese",
    "ChineseSimplified", "ChineseTraditional", "Unknown"};
// clang-format on
constexpr int kLanguageCount = static_cast<int>(std::size(kLanguages));
enum class SystemLanguage : int {};

constexpr std::array kPlatformNames{"Android", "LinuxPlayer"};
constexpr std::array kReachabilityNames{"NotReachable", "ReachableViaCarrierDataNetwork",
                                        "ReachableViaLocalAreaNetwork"};
constexpr std::array kLogTypeNames{"Error", "Assert", "Warning", "Log", "Exception"};

}  // namespace

template <>
struct Enumeration<RuntimePlatform>
    : ListedEnumeration<RuntimePlatform, static_cast<int>(RuntimePlatform::LinuxPlayer) + 1,
                        kPlatformNames> {
    static constexpr const char* kPath = "Engine.RuntimePlatform";
};

template <>
struct Enumeration<NetworkReachability>
    : ListedEnumeration<NetworkReachability,
                        static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork) + 1,
                        kReachabilityNames> {
    static constexpr const char* kPath = "Engine.NetworkReachability";
};

template <>
struct Enumeration<LogType>
    : ListedEnumeration<LogType, static_cast<int>(LogType::Exception) + 1, kLogTypeNames> {
    static constexpr const char* kPath = "Engine.LogType";
};

// A value per listed language: the list is the enumeration.
template <>
struct Enumeration<SystemLanguage> : ListedEnumeration<SystemLanguage, kLanguageCount, kLanguages> {
    static constexpr const char* kPath = "Engine.SystemLanguage";
};

namespace {

// The language the device model names; Unknown for a name not in the list.
SystemLanguage languageOf(const std::string& name) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (name == kLanguages[i])
            return static_cast<SystemLanguage>(i);
    }
    return static_cast<SystemLanguage>(kLanguageCount - 1);
}

struct ApplicationEnums {
    std::shared_ptr<const EnumValues<RuntimePlatform>> platforms;
    std::shared_ptr<const EnumValues<NetworkReachability>> reachability;
    std::shared_ptr<const EnumValues<SystemLanguage>> languages;
};

ApplicationEnums registerApplicationEnums(ClassRegistry& registry) {
    ApplicationEnums enums;
    enums.platforms = registerEnumeration<RuntimePlatform>(registry);
    enums.reachability = registerEnumeration<NetworkReachability>(registry);
    enums.languages = registerEnumeration<SystemLanguage>(registry);
    return enums;
}

FrameClock& clock() {
    return currentWorld().clock();
}

// A number as Lua writes it, with NaN and the infinities spelt alike everywhere.
std::string numberText(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, "%.14g", value);
    return text;
}

// A scale below 0 would run time backwards and NaN would poison every clock
// value after it, so both are refused, as is infinity.
void setTimeScale(double scale) {
    if (!std::isfinite(scale) || scale < 0) {
        throw LuaError("Engine.Time.timeScale expects a finite number of 0 or more, got " +
                       numberText(scale));
    }
    clock().timeScale = scale;
}

// A process exits with a code of 0 to 255; the system keeps only the low byte
// of anything else, so Quit(256) would exit 0 and report success. Any other
// code (fractions, NaN and the infinities too) is logged and exits with 1.
void quit(double code) {
    if (code >= 0 && code <= 255 && code == std::trunc(code)) {
        currentWorld().requestQuit(static_cast<int>(code));
        return;
    }
    logError("Engine.Application.Quit: exit code " + numberText(code) +
             " is outside 0..255; exiting with 1");
    currentWorld().requestQuit(1);
}

void registerTime(ClassRegistry& registry) {
    ClassBinder<TimeStatics>(registry, "Engine.Time")
        .staticReadOnly("deltaTime", [] { return clock().deltaTime; })
        .staticReadOnly("unscaledDeltaTime", [] { return clock().unscaledDeltaTime; })
        .staticReadOnly("time", [] { return clock().time; })
        .staticReadOnly("unscaledTime", [] { return clock().unscaledTime; })
        .staticReadOnly("frameCount", [] { return static_cast<double>(clock().frameCount); })
        .staticReadOnly("fixedDeltaTime", [] { return FrameClock::kFixedDeltaTime; })
        .staticVariable(
            "timeScale", [] { return clock().timeScale; }, &setTimeScale);
}

// The platform layer stands in for a desktop player on Linux, reached over
// the local network; the language is the device model's.
void registerApplication(ClassRegistry& registry) {
    const ApplicationEnums enums = registerApplicationEnums(registry);
    ClassBinder<ApplicationStatics>(registry, "Engine.Application")
        .staticFunction("Quit", overloads([] { currentWorld().requestQuit(0); },
                                          [](double code) { quit(code); }))
        .staticReadOnly("version", [] { return Device::current().appVersion; })
        .staticReadOnly("persistentFolder", [] { return AppFolders::current().persistent; })
        .staticReadOnly("packagedFolder", [] { return AppFolders::current().packaged; })
        .staticReadOnly("dataFolder", [] { return AppFolders::current().data; })
        .staticReadOnly("platform",
                        [p = enums.platforms] { return p->of(RuntimePlatform::LinuxPlayer); })
        .staticReadOnly("internetReachability",
                        [r = enums.reachability] {
                            return r->of(NetworkReachability::ReachableViaLocalAreaNetwork);
                        })
        .staticReadOnly("systemLanguage", [l = enums.languages] {
            return l->of(languageOf(Device::current().systemLanguage));
        });
}

void registerScreen(ClassRegistry& registry) {
    ClassBinder<ScreenStatics>(registry, "Engine.Screen")
        .staticReadOnly("width", [] { return Device::current().screenWidth; })
        .staticReadOnly("height", [] { return Device::current().screenHeight; })
        .staticReadOnly("dpi", [] { return Device::current().dpi; })
        .staticReadOnly("currentResolution",
                        [] { return std::make_shared<Resolution>(currentResolution()); })
        // A phone has one resolution: the display's.
        .staticReadOnly(
            "resolutions",
            [] { return std::vector{std::make_shared<Resolution>(currentResolution())}; })
        .staticVariable(
            "sleepTimeout", [] { return Device::current().sleepTimeout; },
            [](int timeout) { Device::current().sleepTimeout = timeout; });
}

// Calls tostring on the value on top of the stack.
int callToString(lua_State* L, void*) {
    lua_getglobal(L, "tostring");
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// A value as the log writes it: texts as they are, anything else through
// tostring, as print does.
std::string logText(LuaAny value) {
    lua_State* L = value.L;
    if (value.type() == LUA_TSTRING)
        return std::string(detail::stringAt(L, value.index));
    StackGuard guard(L);
    lua_pushvalue(L, value.index);
    if (protectedRun(L, callToString, nullptr, 1, 1) != 0)
        throw LuaError(popErrorText(L));
    if (lua_type(L, -1) != LUA_TSTRING)
        throw LuaError("'tostring' must return a string to be logged");
    return std::string(detail::stringAt(L, -1));
}

void registerDebug(ClassRegistry& registry) {
    LibraryBinder(registry, "Engine.Debug")
        .function("Log", [](LuaAny value) { logInfo(logText(value)); })
        .function("LogError", [](LuaAny value) { logError(logText(value)); });
}

// Engine.LogType names the kinds of log message; the engine log itself has
// info and error lines only, and nothing takes a LogType yet.
void registerLogType(ClassRegistry& registry) {
    registerEnumeration<LogType>(registry);
}

// Range with two whole numbers: an integer from min up to but not including
// max (min when the range is empty); otherwise a number from min up to max.
// The integer form must come first: every whole number is a number too.
bool isWhole(double value) {
    return std::isfinite(value) && value == std::trunc(value);
}

double randomRange(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max))
        throw LuaError("Engine.Random.Range expects finite numbers, got " + numberText(min) +
                       " and " + numberText(max));
    if (isWhole(min) && isWhole(max))
        return Random::shared().range(toInt32(min), toInt32(max));
    return Random::shared().range(static_cast<float>(min), static_cast<float>(max));
}

void registerRandom(ClassRegistry& registry) {
    ClassBinder<RandomStatics>(registry, "Engine.Random")
        .staticFunction<&randomRange>("Range")
        .staticFunction("InitState",
                        [](int seed) { Random::shared().seed(static_cast<std::uint32_t>(seed)); })
        .staticReadOnly("value", [] { return Random::shared().value(); });
}

void registerPreferences(ClassRegistry& registry) {
    LibraryBinder(registry, "Engine.Preferences")
        .function(
            "GetInt",
            overloads([](const std::string& key) { return Preferences::shared().getInt(key); },
                      [](const std::string& key, int defaultValue) {
                          return Preferences::shared().getInt(key, defaultValue);
                      }))
        .function("SetInt", [](const std::string& key,
                               int value) { Preferences::shared().setInt(key, value); })
        .function("HasKey",
                  [](const std::string& key) { return Preferences::shared().hasKey(key); })
        .function("DeleteAll", [] { Preferences::shared().deleteAll(); })
        .function("Save", [] { return Preferences::shared().save(); });
}

}  // namespace

void registerEngineRuntime(ClassRegistry& registry) {
    registerTime(registry);
    registerApplication(registry);
    registerScreen(registry);
    registerDebug(registry);
    registerLogType(registry);
    registerPreferences(registry);
    registerRandom(registry);
}

}  // namespace keel::platform
