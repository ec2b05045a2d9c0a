#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/java/java_environment.h"
#include "profile/java_profile.h"

namespace keel::player {

// keel-player's Java side on the desktop: stand-ins of the publisher SDK
// ("com.tarnHelper"), the ads SDK ("com.tarnAds") and the telephony service
// that behave like a sandbox SDK as the profile says, answering each request
// a number of frames later. Every Java call and answer is written as an info
// line; the arguments of a payment never are.
class DesktopJava {
public:
    DesktopJava(platform::JavaEnvironment& java, JavaProfile profile);
    ~DesktopJava();
    DesktopJava(const DesktopJava&) = delete;
    DesktopJava& operator=(const DesktopJava&) = delete;

    // Once a frame, on the main thread: runs the UI thread's runnables, then
    // sends the answers that are due.
    void afterFrame();

    // An answer sent framesLater calls of afterFrame from now (0: this one).
    void answerLater(int framesLater, std::string object, std::string method, std::string text);

    // The log line of one crossing of the bridge.
    static std::string describe(const platform::JavaEvent& event);

private:
    struct Answer {
        int framesLeft;
        std::string object;
        std::string method;
        std::string text;
    };

    platform::JavaEnvironment& java_;
    JavaProfile profile_;
    std::mutex mutex_;
    std::vector<Answer> answers_;
};

}  // namespace keel::player
