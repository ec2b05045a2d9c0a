/*
 * Finds a built-in resource by trying three extensions in a fixed order, so "x.txt" hides
 * "x.json".
 */
#include "platform/fs/resources.h"

#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"

namespace keel::platform {

std::string Resources::folder() {
    return AppFolders::current().packaged + "/builtin";
}

std::optional<std::string> Resources::loadText(const std::string& name) {
    // Any ".." refuses the name before a path is built, even inside a word as in "a..b".
    if (name.empty() || name.find("..") != std::string::npos)
        return std::nullopt;
    for (const char* extension : {".txt", ".json", ".bytes"}) {
        if (auto bytes = readWholeFile(folder() + "/" + name + extension)) {
            return std::string(bytes->begin(), bytes->end());
        }
    }
    return std::nullopt;
}

}  // namespace keel::platform
