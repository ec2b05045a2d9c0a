#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace keel::platform {

// A material: a name, the shader it is drawn with and the shader's named
// float parameters. Renderers hold materials by shared pointer: one material
// may be shared by many renderers (a template's material, say), and a
// renderer's own instance is a copy made for it alone (see Renderer).
// Parameters that were never set read as 0, as a shader's default would.
class Material {
public:
    Material(std::string name, std::string shader = {})
        : name_(std::move(name)), shader_(std::move(shader)) {}

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& shader() const { return shader_; }

    void setFloat(std::string_view parameter, float value);
    float getFloat(std::string_view parameter) const;
    bool hasFloat(std::string_view parameter) const;
    // How many times the parameter was set, for tests that follow a fade step by step.
    int floatWrites(std::string_view parameter) const;

    // A copy named "<name> (Instance)", parameters included.
    std::shared_ptr<Material> instanceCopy() const;

private:
    struct Parameter {
        float value = 0;
        int writes = 0;
    };

    std::string name_;
    std::string shader_;
    std::map<std::string, Parameter, std::less<>> floats_;
};

}  // namespace keel::platform
