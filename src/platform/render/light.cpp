/*
 * Checks a light's intensity and supplies the setters for its scene fields. The intensity field
 * goes through the same check as a call from code, so a bad scene value throws too.
 */
#include "platform/render/light.h"

#include <cmath>
#include <stdexcept>

#include "platform/scene/field_values.h"

namespace keel::platform {

void Light::setIntensity(float intensity) {
    // NaN < 0 is false, so the sign test alone would let NaN through.
    if (!std::isfinite(intensity) || intensity < 0)
        throw std::invalid_argument("a light's intensity is a finite number of 0 or more");
    intensity_ = intensity;
}

std::map<std::string, ComponentRegistry::FieldSetter> Light::sceneFields() {
    using Registry = ComponentRegistry;
    return {
        {"color",
         Registry::field<Light>([](Light& l, const Json& value) { l.color = colorField(value); })},
        {"intensity", Registry::field<Light>(
                          [](Light& l, const Json& value) { l.setIntensity(floatField(value)); })},
    };
}

}  // namespace keel::platform
