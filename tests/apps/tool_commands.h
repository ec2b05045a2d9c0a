#pragma once

// Runs the project's two tools as a user would, from a shell.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "support/temp_folder.h"

namespace keel::test {

inline const std::string kPack = std::string(KEEL_BINARY_DIR) + "/apps/pack/keel-pack";
inline const std::string kPlayer = std::string(KEEL_BINARY_DIR) + "/apps/player/keel-player";

struct CommandResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr
};

// Runs a shell command; output is its stdout and stderr, or only its stdout
// with stderrToo false.
inline CommandResult run(const std::string& command, bool stderrToo = true) {
    CommandResult result;
    FILE* pipe = ::popen((command + (stderrToo ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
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

// A path as one shell word (the temp folders hold no single quote).
inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// keel-player's options for a run of at most `frames` frames at 1000 frames a second.
inline std::string fastFrames(int frames) {
    return "--fps 1000 --frames " + std::to_string(frames);
}

// A game in a temp folder: its content source in src/, packed by keel-pack
// into content/ and played by keel-player with its persistent folder in data/.
class PackedGame {
public:
    explicit PackedGame(std::string contentName = "content") : content_(temp_.file(contentName)) {}

    const TempFolder& temp() const { return temp_; }
    // A file of the temp folder: file("content/core") is a packed bundle.
    std::string file(const std::string& name) const { return temp_.file(name); }
    const std::string& content() const { return content_; }
    // Packs into and plays the folder `name` of the temp folder from now on.
    void useContentFolder(const std::string& name) { content_ = temp_.file(name); }

    // text with each "{name}" of names replaced by the quoted path of file(name).
    std::string withFolders(std::string text, std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            const std::string word = std::string("{") + name + "}";
            for (std::size_t at; (at = text.find(word)) != std::string::npos;)
                text.replace(at, word.size(), quoted(file(name)));
        }
        return text;
    }

    // Writes a file of the content source: source("lua/main.lua", "...").
    void source(const std::string& path, const std::string& text) const {
        write(temp_.file("src/" + path), text);
    }

    // keel-pack COMMAND SOURCE OUT, with folders of the temp folder.
    CommandResult pack(const std::string& command, const std::string& sourceName,
                       const std::string& outName) const {
        return run(kPack + " " + command + " " + quoted(temp_.file(sourceName)) + " " +
                   quoted(temp_.file(outName)));
    }
    // keel-pack build src content
    CommandResult pack() const {
        return run(kPack + " build " + quoted(temp_.file("src")) + " " + quoted(content_));
    }

    // keel-player on content/ with data/, after the environment's assignments
    // ("NAME=value ...") and with the given options.
    CommandResult play(const std::string& options = {}, const std::string& environment = {}) const {
        return run((environment.empty() ? "" : environment + " ") + kPlayer + " --content " +
                   quoted(content_) + " --data " + quoted(temp_.file("data")) +
                   (options.empty() ? "" : " " + options));
    }

    // pack(), which must succeed, then play(); what keel-pack said when it failed.
    CommandResult packAndPlay(const std::string& options = {},
                              const std::string& environment = {}) const {
        CommandResult packed = pack();
        EXPECT_EQ(packed.exitCode, 0) << packed.output;
        if (packed.exitCode != 0)
            return packed;
        return play(options, environment);
    }

private:
    TempFolder temp_;
    std::string content_;
};

}  // namespace keel::test
