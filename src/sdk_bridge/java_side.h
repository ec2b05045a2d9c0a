#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/java/java_environment.h"

namespace keel {

// The Java objects a connector keeps once its set-up has succeeded: the
// activity and the SDK's bridge object, with the environment they live in.
// Shared with the runnables the connector posts, which read the bridge object
// when they run on the UI thread; all are written once, before any runnable
// is posted.
struct JavaSide {
    platform::JavaEnvironment* java = nullptr;
    platform::JavaRef m_Activity;
    platform::JavaRef m_sdkobj;
};

// What a set-up made, kept only when every step succeeded.
struct JavaSetUp {
    platform::JavaRef activity;
    platform::JavaRef sdkobj;
    platform::JavaValue initResult;
};

// The set-up shared by both connectors: the current activity from the
// engine's player class (held only for these steps), a new bridge object of
// sdkClass, and its "tq_init" call with the activity followed by initTexts.
// A Java error comes out as JavaException after the class is released.
JavaSetUp setUpJava(platform::JavaEnvironment& java, std::string_view sdkClass,
                    const std::vector<std::string_view>& initTexts);

// Posts one call to the UI thread through the activity's "runOnUiThread":
// on the UI thread, method(args) is called on the bridge object read then
// (nothing when there is none). side: set up.
void postToUiThread(const std::shared_ptr<JavaSide>& side, std::string_view method,
                    std::vector<platform::JavaValue> args);

}  // namespace keel
