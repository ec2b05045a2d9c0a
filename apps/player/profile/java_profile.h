#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keel::player {

// How keel-player's desktop stand-ins of the SDK and ads classes behave, read
// from the JSON file given with --java-profile. Every key is optional; a key
// left out keeps its default below.
struct JavaProfile {
    static constexpr int kMaxFrames = 100000;

    std::string deviceId = "keel-sandbox-device";              // the telephony service's answer
    std::string initResult = R"({"code":0,"msg":"sandbox"})";  // what "tq_init" returns
    struct Login {
        std::string account = "sandbox-player";
        std::string uid = "10001";
        int frames = 10;  // frames from the request to its answer
    } login;
    struct Payment {
        bool succeed = true;
        int frames = 10;
    } payment;
    struct Ad {
        bool rewarded = true;
        int frames = 10;
    } ad;

    // The profile as JSON with every key.
    std::string toJson() const;
};

// Parses a profile. On failure returns nullopt and a one-line reason.
std::optional<JavaProfile> parseJavaProfile(std::string_view text, std::string* error);
// Reads and parses the file; an empty path gives the default profile. The
// reason names the file.
std::optional<JavaProfile> loadJavaProfile(const std::string& path, std::string* error);

}  // namespace keel::player
