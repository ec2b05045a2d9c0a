#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/lua/lua_class.h"

namespace keel::platform {

// Adds members to a class that is already registered in the VM: the engine's
// base classes are registered by the binding layer, and this module gives
// them members whose types (transforms, vectors) only it knows. Same
// conventions as ClassBinder.
template <class T>
class ClassExtension {
public:
    // Throws std::logic_error when T is not registered.
    explicit ClassExtension(ClassRegistry& registry)
        : registry_(registry), cls_(registeredClass(registry)) {}

    template <class G>
    ClassExtension& readOnly(std::string_view name, G get) {
        registry_.addVariable(cls_, false, name, detail::makeGetter<T>(std::move(get)), nullptr);
        return *this;
    }

private:
    static ClassInfo& registeredClass(ClassRegistry& registry) {
        const ClassInfo* cls = registry.find(typeid(T));
        if (!cls)
            throw std::logic_error("a class to extend is not registered");
        // The registry owns its classes as mutable objects; find() only hands
        // them out read-only.
        return const_cast<ClassInfo&>(*cls);
    }

    ClassRegistry& registry_;
    ClassInfo& cls_;
};

}  // namespace keel::platform
