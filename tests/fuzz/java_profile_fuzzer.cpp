// keel-player's Java profile reader: any text is a profile or a one-line
// reason, and a profile read back from its own JSON is the same profile.

#include "fuzz_support.h"
#include "profile/java_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto profile = keel::player::parseJavaProfile(keel::fuzz::textOf(data, size), &error);
    if (!profile) {
        KEEL_FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
        return 0;
    }
    for (int frames : {profile->login.frames, profile->payment.frames, profile->ad.frames})
        KEEL_FUZZ_CHECK(frames >= 0 && frames <= keel::player::JavaProfile::kMaxFrames);
    const std::string json = profile->toJson();
    const auto again = keel::player::parseJavaProfile(json, &error);
    KEEL_FUZZ_CHECK(again && again->toJson() == json);
    return 0;
}
