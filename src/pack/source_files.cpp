#include "pack/source_files.h"

#include <algorithm>
#include <system_error>

#include "pack/pack_result.h"

namespace keel::pack {

namespace fs = std::filesystem;

bool isHiddenName(const fs::path& name) {
    const std::string text = name.filename().string();
    return !text.empty() && text.front() == '.';
}

std::vector<std::string> listFiles(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec);
    if (ec)
        throw PackFailure("cannot read folder " + folder.string() + ": " + ec.message());
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        if (isHiddenName(it->path())) {
            if (it->is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(folder).generic_string());
    }
    if (ec)
        throw PackFailure("cannot read folder " + folder.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

platform::Bytes readSourceFile(const fs::path& path) {
    std::string error;
    std::optional<platform::Bytes> bytes = platform::readWholeFile(path.string(), &error);
    if (!bytes)
        throw PackFailure(error);
    return std::move(*bytes);
}

}  // namespace keel::pack
