#pragma once

#include <string>

namespace keel::platform {

// The app's three folders: packaged assets (read-only), persistent data and data.
// Paths are UTF-8 texts without a trailing "/".
struct AppFolders {
    std::string packaged;
    std::string persistent;
    std::string data;

    static AppFolders& current();
};

}  // namespace keel::platform
