/*
 * Binds a light to scripts: colour goes straight to the field, while intensity goes through the
 * light's getter and checked setter.
 */
#include "platform/render/lua/render_lua.h"

#include <stdexcept>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/modules/value_types.h"
#include "platform/render/light.h"

namespace keel::platform {
namespace {

void setIntensity(Light& light, float intensity) {
    try {
        light.setIntensity(intensity);
    } catch (const std::invalid_argument& e) {
        // The property name in front tells the script which assignment failed. The light throws
        // before storing, so its old intensity remains.
        throw LuaError(std::string("Engine.Light.intensity: ") + e.what());
    }
}

}  // namespace

void registerEngineLight(ClassRegistry& registry) {
    ClassBinder<Light>(registry, "Engine.Light")
        .base<Component>()
        .variable<&Light::color>("color")
        .variable(
            "intensity", [](Light& l) { return l.intensity(); }, &setIntensity);
}

}  // namespace keel::platform
