#include "profile/option_file.h"

#include <filesystem>

#include "platform/fs/files.h"

namespace keel::player {
namespace {

std::nullopt_t fail(std::string* error, std::string reason) {
    if (error)
        *error = std::move(reason);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> readOptionFile(const std::string& path, std::string* error) {
    // file_size fails for anything but a regular file (a folder, /dev/zero, a
    // pipe), so nothing of unknown length is ever read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return fail(error, "cannot be read: " + ec.message());
    if (size > kMaxOptionFileBytes)
        return fail(error, "is larger than " + std::to_string(kMaxOptionFileBytes) + " bytes");
    auto bytes = platform::readWholeFile(path);
    if (!bytes)
        return fail(error, "cannot be read");
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace keel::player
