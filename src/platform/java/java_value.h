#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace keel::platform {

class JavaObject;
using JavaRef = std::shared_ptr<JavaObject>;

// The Java types that cross the bridge: objects, strings and boxed Integers.
// Void is the result type of a method that returns nothing.
enum class JavaType { Void, Object, String, Integer };

// Java's name of the type ("java.lang.String", ...).
std::string_view javaTypeName(JavaType type);

// A Java error (an exception thrown on the Java side, or a class, field or
// method that does not exist) as a C++ exception. Its text is the Java
// exception's class and message, the way Java prints them.
class JavaException : public std::runtime_error {
public:
    JavaException(std::string exceptionClass, const std::string& message);

    const std::string& exceptionClass() const { return exceptionClass_; }

private:
    std::string exceptionClass_;
};

// One value passed to or returned by a Java method: it carries its declared
// type, so a null still has one (a null String is not a null Integer).
class JavaValue {
public:
    JavaValue() = default;  // void: no value

    static JavaValue null(JavaType type);
    static JavaValue object(JavaRef object);
    static JavaValue string(std::string text);
    static JavaValue string(std::optional<std::string> text);
    static JavaValue integer(std::int32_t value);  // a java.lang.Integer

    JavaType type() const { return type_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

    // The value as that type; a value of another type throws
    // java.lang.ClassCastException. Null gives a null object or nullopt.
    JavaRef asObject() const;
    std::optional<std::string> asString() const;
    // Null throws java.lang.NullPointerException (unboxing).
    std::int32_t asInteger() const;

    // A short text for logs: "null", "\"text\"", "3", "com.example.Thing@2".
    std::string describe() const;

private:
    JavaType type_ = JavaType::Void;
    std::variant<std::monostate, JavaRef, std::string, std::int32_t> value_;
};

}  // namespace keel::platform
