#include "platform/java/java_object.h"

#include <atomic>

namespace keel::platform {
namespace {

// Pre-increment makes the first serial 1, and the atomic keeps serials distinct when several
// threads create objects.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

bool fits(const std::vector<JavaType>& params, JavaObject::Args args) {
    if (params.size() != args.size())
        return false;
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Types must be equal, with no widening: a String argument does not fit an Object
        // parameter. A null is matched by the type it carries.
        if (params[i] != args[i].type())
            return false;
    }
    return true;
}

}  // namespace

JavaObject::JavaObject(std::string className)
    : className_(std::move(className)), serial_(nextSerial()) {}

std::string JavaObject::describe() const {
    return className_ + "@" + std::to_string(serial_);
}

std::string JavaObject::signature(std::string_view method, Args args) {
    std::string text(method);
    text += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i)
            text += ", ";
        text += javaTypeName(args[i].type());
    }
    return text + ')';
}

JavaValue JavaObject::invoke(std::string_view method, Args args) {
    // The first match wins, so a later definition with the same name and parameters is not
    // reached.
    for (const MethodDef& def : methods_) {
        if (def.name != method || !fits(def.params, args))
            continue;
        JavaValue result = def.fn(args);
        if (result.type() != def.result) {
            throw JavaException("java.lang.ClassCastException",
                                className_ + "." + signature(method, args) + " gave " +
                                    std::string(javaTypeName(result.type())) + ", not " +
                                    std::string(javaTypeName(def.result)));
        }
        return result;
    }
    throw JavaException("java.lang.NoSuchMethodError", className_ + "." + signature(method, args));
}

void JavaObject::defineMethod(std::string name, std::vector<JavaType> params, JavaType result,
                              Method fn) {
    methods_.push_back({std::move(name), std::move(params), result, std::move(fn)});
}

JavaRunnable::JavaRunnable(std::function<void()> body)
    : JavaObject("java.lang.Runnable"), body_(std::move(body)) {
    // The captured this stays valid because the function is stored in the object itself, which
    // cannot be copied or moved.
    defineMethod("run", {}, JavaType::Void, [this](Args) {
        run();
        return JavaValue();
    });
}

}  // namespace keel::platform
