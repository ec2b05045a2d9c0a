#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/temp_folder.h"

namespace keel::testing {

// The shared temp folder with the reads and byte writes these tests use.
class TempFiles : public keel::test::TempFolder {
public:
    std::string at(std::string_view relative) const { return file(relative); }

    using keel::test::TempFolder::write;
    std::string write(std::string_view relative, const std::vector<std::uint8_t>& content) const {
        return write(relative, std::string_view(reinterpret_cast<const char*>(content.data()),
                                                content.size()));
    }
    std::string read(std::string_view relative) const {
        std::ifstream in(file(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool exists(std::string_view relative) const {
        std::error_code ec;
        return std::filesystem::exists(file(relative), ec);
    }
};

}  // namespace keel::testing
