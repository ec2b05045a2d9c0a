#pragma once

// Enumerations for scripts. An enumeration is a class table with one
// read-only static per value (Tween.Ease.OutQuad, Engine.LogType.Error);
// each value is one object for the VM's life, so values compare equal, also
// raw, and tostring gives the value's name. A parameter of type
// const EnumValue<E>& takes only values of that enumeration, never plain
// numbers.

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/lua/lua_class.h"

namespace keel::platform {

template <class E>
struct EnumValue {
    E value;
    const char* name;
};

// The value objects of one enumeration in one VM, for members that give one.
template <class E>
class EnumValues {
public:
    explicit EnumValues(std::vector<std::shared_ptr<EnumValue<E>>> values)
        : values_(std::move(values)) {}

    // Throws std::logic_error for a value that was not registered.
    std::shared_ptr<EnumValue<E>> of(E value) const {
        for (const auto& each : values_) {
            if (each->value == value)
                return each;
        }
        throw std::logic_error("enumeration value not registered");
    }

private:
    std::vector<std::shared_ptr<EnumValue<E>>> values_;
};

// Registers the class table at path with the values in order.
template <class E>
std::shared_ptr<const EnumValues<E>> registerEnum(
    ClassRegistry& registry, std::string_view path,
    const std::vector<std::pair<E, const char*>>& values) {
    ClassBinder<EnumValue<E>> binder(registry, path);
    binder.toText([](const EnumValue<E>& v) { return std::string(v.name); });
    std::vector<std::shared_ptr<EnumValue<E>>> objects;
    for (const auto& [value, name] : values) {
        auto object = std::make_shared<EnumValue<E>>(EnumValue<E>{value, name});
        binder.staticReadOnly(name, [object] { return object; });
        objects.push_back(std::move(object));
    }
    return std::make_shared<const EnumValues<E>>(std::move(objects));
}

}  // namespace keel::platform
