/*
 * Turns declared answers into methods that record first and respond second. Both answers()
 * overloads and throws() end in defineMethod(), so JavaObject::invoke() finds them like any other
 * method, and each returns the object itself so declarations can be chained. mutex_ guards the
 * recorded calls.
 */
#include "platform/java/scripted_java_object.h"

namespace keel::platform {

ScriptedJavaObject& ScriptedJavaObject::answers(std::string name, std::vector<JavaType> params,
                                                JavaValue result) {
    // Read before result is moved into the lambda: arguments are evaluated in no fixed order, so
    // reading it within the call could come too late.
    const JavaType type = result.type();
    return answers(std::move(name), std::move(params), type,
                   [result = std::move(result)](Args) { return result; });
}

ScriptedJavaObject& ScriptedJavaObject::answers(std::string name, std::vector<JavaType> params,
                                                JavaType result, Answer answer) {
    // name is copied, not moved, because the method table and the lambda both need it.
    defineMethod(name, std::move(params), result,
                 [this, name, answer = std::move(answer)](Args args) {
                     record(name, args);
                     return answer(args);
                 });
    return *this;
}

ScriptedJavaObject& ScriptedJavaObject::throws(std::string name, std::vector<JavaType> params,
                                               std::string exceptionClass, std::string message) {
    // The body always throws, so invoke() never compares a result with Void. The lambda spells out
    // its return type because, without a return statement, it would be deduced as void.
    defineMethod(name, std::move(params), JavaType::Void,
                 [this, name, exceptionClass = std::move(exceptionClass),
                  message = std::move(message)](Args args) -> JavaValue {
                     record(name, args);
                     throw JavaException(exceptionClass, message);
                 });
    return *this;
}

void ScriptedJavaObject::record(const std::string& name, Args args) {
    // The lock ends with this function, so an answer runs unlocked and may itself use calls().
    std::lock_guard lock(mutex_);
    // Args is only a view of the caller's values, so they are copied to outlive the call.
    calls_.push_back({name, {args.begin(), args.end()}, std::this_thread::get_id()});
}

std::vector<ScriptedJavaObject::Call> ScriptedJavaObject::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> ScriptedJavaObject::callNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const Call& call : calls_)
        names.push_back(call.method);
    return names;
}

}  // namespace keel::platform
