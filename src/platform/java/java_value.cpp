/*
 * Builds and reads the typed values and errors of the bridge. The factories start from null(),
 * which sets the type and leaves the variant at monostate, then store a payload if there is one.
 * The accessors test the type first and null second, so a null of the wrong type is still a bad
 * cast.
 */
#include "platform/java/java_value.h"

#include "platform/java/java_object.h"

namespace keel::platform {

std::string_view javaTypeName(JavaType type) {
    switch (type) {
        case JavaType::Void:
            return "void";
        case JavaType::Object:
            return "java.lang.Object";
        case JavaType::String:
            return "java.lang.String";
        case JavaType::Integer:
            return "java.lang.Integer";
    }
    return "?";
}

// The base is initialised before exceptionClass_, so the text is built before the string is moved
// from. An empty message leaves the class name alone, without a colon.
JavaException::JavaException(std::string exceptionClass, const std::string& message)
    : std::runtime_error(message.empty() ? exceptionClass : exceptionClass + ": " + message),
      exceptionClass_(std::move(exceptionClass)) {}

JavaValue JavaValue::null(JavaType type) {
    JavaValue v;
    v.type_ = type;
    return v;
}

JavaValue JavaValue::object(JavaRef object) {
    JavaValue v = null(JavaType::Object);
    // An empty JavaRef is not stored: isNull() would then answer false and describe() would
    // dereference a null pointer.
    if (object)
        v.value_ = std::move(object);
    return v;
}

JavaValue JavaValue::string(std::string text) {
    JavaValue v = null(JavaType::String);
    v.value_ = std::move(text);
    return v;
}

JavaValue JavaValue::string(std::optional<std::string> text) {
    // Moving out *text gives a std::string, which selects the other overload, so this does not
    // call itself.
    return text ? string(std::move(*text)) : null(JavaType::String);
}

JavaValue JavaValue::integer(std::int32_t value) {
    JavaValue v = null(JavaType::Integer);
    v.value_ = value;
    return v;
}

namespace {

[[noreturn]] void badCast(JavaType from, JavaType to) {
    throw JavaException(
        "java.lang.ClassCastException",
        std::string(javaTypeName(from)) + " cannot be cast to " + std::string(javaTypeName(to)));
}

}  // namespace

JavaRef JavaValue::asObject() const {
    if (type_ != JavaType::Object)
        badCast(type_, JavaType::Object);
    return isNull() ? nullptr : std::get<JavaRef>(value_);
}

std::optional<std::string> JavaValue::asString() const {
    if (type_ != JavaType::String)
        badCast(type_, JavaType::String);
    if (isNull())
        return std::nullopt;
    return std::get<std::string>(value_);
}

std::int32_t JavaValue::asInteger() const {
    if (type_ != JavaType::Integer)
        badCast(type_, JavaType::Integer);
    // A plain int32 has no spare value to stand for null, unlike the pointer and the optional
    // above.
    if (isNull())
        throw JavaException("java.lang.NullPointerException", "unboxing a null Integer");
    return std::get<std::int32_t>(value_);
}

std::string JavaValue::describe() const {
    // Void holds monostate as well, so it must be caught before isNull() would report it as
    // "null".
    if (type_ == JavaType::Void)
        return "void";
    if (isNull())
        return "null";
    switch (type_) {
        case JavaType::String:
            return "\"" + std::get<std::string>(value_) + "\"";
        case JavaType::Integer:
            return std::to_string(std::get<std::int32_t>(value_));
        // Only a non-null Object gets here, so the JavaRef can be dereferenced.
        default:
            return std::get<JavaRef>(value_)->describe();
    }
}

}  // namespace keel::platform
