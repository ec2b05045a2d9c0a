#pragma once

#include <optional>
#include <string>

namespace keel::platform {

// The app's built-in resources: files in the "builtin" folder of the packaged
// folder, looked up by name without extension (".txt", ".json", ".bytes").
class Resources {
public:
    static std::optional<std::string> loadText(const std::string& name);
    static std::string folder();
};

}  // namespace keel::platform
