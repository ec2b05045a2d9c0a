#pragma once

// Runs the project's two tools as a user would, from a shell.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace keel::test {

inline const std::string kPack = std::string(KEEL_BINARY_DIR) + "/apps/pack/keel-pack";
inline const std::string kPlayer = std::string(KEEL_BINARY_DIR) + "/apps/player/keel-player";

struct CommandResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

inline CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace keel::test
