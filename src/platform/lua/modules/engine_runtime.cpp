#include <cmath>
#include <cstdio>
#include <string>

#include "platform/device/device.h"
#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/engine_module_parts.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Class tables with static variables only; these types have no objects.
struct TimeStatics {};
struct ApplicationStatics {};
struct ScreenStatics {};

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

void registerApplication(ClassRegistry& registry) {
    ClassBinder<ApplicationStatics>(registry, "Engine.Application")
        .staticFunction("Quit", overloads([] { currentWorld().requestQuit(0); }, &quit))
        .staticReadOnly("version", [] { return Device::current().appVersion; })
        .staticReadOnly("persistentFolder", [] { return AppFolders::current().persistent; })
        .staticReadOnly("packagedFolder", [] { return AppFolders::current().packaged; })
        .staticReadOnly("dataFolder", [] { return AppFolders::current().data; })
        .staticReadOnly("platform", [] { return std::string("Linux"); });
}

void registerScreen(ClassRegistry& registry) {
    ClassBinder<ScreenStatics>(registry, "Engine.Screen")
        .staticReadOnly("width", [] { return Device::current().screenWidth; })
        .staticReadOnly("height", [] { return Device::current().screenHeight; })
        .staticReadOnly("dpi", [] { return Device::current().dpi; })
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
    registerPreferences(registry);
}

}  // namespace keel::platform
