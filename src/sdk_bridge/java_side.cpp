#include "sdk_bridge/java_side.h"

#include <string>

namespace keel {

using platform::JavaValue;

JavaSetUp setUpJava(platform::JavaEnvironment& java, std::string_view sdkClass,
                    const std::vector<std::string_view>& initTexts) {
    JavaSetUp made;
    const platform::JavaClassRef player = java.findClass(platform::JavaEnvironment::kPlayerClass);
    made.activity = java.getStatic(player, "currentActivity").asObject();
    made.sdkobj = java.newObject(sdkClass);
    std::vector<JavaValue> args{JavaValue::object(made.activity)};
    for (std::string_view text : initTexts)
        args.push_back(JavaValue::string(std::string(text)));
    made.initResult = java.call(made.sdkobj, "tq_init", std::move(args));
    return made;
}

void postToUiThread(const std::shared_ptr<JavaSide>& side, std::string_view method,
                    std::vector<JavaValue> args) {
    platform::JavaEnvironment& java = *side->java;
    // The runnable waits in the queue of the environment that holds the
    // activity, so that environment outlives it.
    auto runnable = std::make_shared<platform::JavaRunnable>(
        [&java, side, method = std::string(method), args = std::move(args)] {
            if (side->m_sdkobj)
                java.call(side->m_sdkobj, method, args);
        });
    java.call(side->m_Activity, "runOnUiThread", {JavaValue::object(std::move(runnable))});
}

}  // namespace keel
