/*
 * Keeps a shader's floats by name with a write count beside each value, and makes the copies
 * renderers own, which count afresh.
 */
#include "platform/render/material.h"

namespace keel::platform {

void Material::setFloat(std::string_view parameter, float value) {
    auto it = floats_.find(parameter);
    // The map's std::less<> lets find take the string_view as it is, so a key string is built only
    // for a new name.
    if (it == floats_.end())
        it = floats_.emplace(std::string(parameter), Parameter{}).first;
    it->second.value = value;
    ++it->second.writes;
}

float Material::getFloat(std::string_view parameter) const {
    const auto it = floats_.find(parameter);
    return it == floats_.end() ? 0.0f : it->second.value;
}

bool Material::hasFloat(std::string_view parameter) const {
    return floats_.find(parameter) != floats_.end();
}

int Material::floatWrites(std::string_view parameter) const {
    const auto it = floats_.find(parameter);
    return it == floats_.end() ? 0 : it->second.writes;
}

std::shared_ptr<Material> Material::instanceCopy() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name_ = name_ + " (Instance)";
    // The copy brought the source's write counts along; the values stay and only the counts
    // restart.
    for (auto& [name, parameter] : copy->floats_)
        parameter.writes = 0;
    return copy;
}

}  // namespace keel::platform
