#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_value.h"

namespace keel::platform {

// A Java object of the in-process bridge: a C++ stand-in for a class of the
// Android app. Its methods are declared by name, parameter types and result
// type, and found the way Java finds them: by name and the argument types.
class JavaObject {
public:
    using Args = std::span<const JavaValue>;
    using Method = std::function<JavaValue(Args)>;

    explicit JavaObject(std::string className);
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& className() const { return className_; }
    // "com.example.Thing@2": the class and a number unique in the process.
    std::string describe() const;

    // Calls the method whose name and parameter types match the arguments;
    // throws java.lang.NoSuchMethodError when none does, or whatever the
    // method throws. A stand-in that answers with another type than it
    // declared throws java.lang.ClassCastException.
    JavaValue invoke(std::string_view method, Args args);

    // "name(java.lang.String, java.lang.Integer)"
    static std::string signature(std::string_view method, Args args);

protected:
    void defineMethod(std::string name, std::vector<JavaType> params, JavaType result, Method fn);

private:
    struct MethodDef {
        std::string name;
        std::vector<JavaType> params;
        JavaType result;
        Method fn;
    };

    std::string className_;
    std::uint64_t serial_;
    std::vector<MethodDef> methods_;
};

// A java.lang.Runnable whose run() runs a C++ function.
class JavaRunnable : public JavaObject {
public:
    explicit JavaRunnable(std::function<void()> body);

    void run() { body_(); }

private:
    std::function<void()> body_;
};

}  // namespace keel::platform
