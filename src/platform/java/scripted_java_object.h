#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/java_object.h"

namespace keel::platform {

// A Java object whose methods tests declare with their answers. Every call of
// a declared method is recorded with its arguments and the thread it ran on,
// before it answers (so a call that throws is recorded too).
class ScriptedJavaObject : public JavaObject {
public:
    struct Call {
        std::string method;
        std::vector<JavaValue> args;
        std::thread::id thread;
    };
    using Answer = std::function<JavaValue(Args)>;

    explicit ScriptedJavaObject(std::string className) : JavaObject(std::move(className)) {}

    // A method that answers with result (void by default).
    ScriptedJavaObject& answers(std::string name, std::vector<JavaType> params,
                                JavaValue result = {});
    // A method that answers through a function; result: its declared type.
    ScriptedJavaObject& answers(std::string name, std::vector<JavaType> params, JavaType result,
                                Answer answer);
    // A method that throws a Java exception of that class.
    ScriptedJavaObject& throws(std::string name, std::vector<JavaType> params,
                               std::string exceptionClass, std::string message = {});

    std::vector<Call> calls() const;
    // The recorded method names in order.
    std::vector<std::string> callNames() const;

private:
    void record(const std::string& name, Args args);

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

}  // namespace keel::platform
