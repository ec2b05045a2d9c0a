/*
 * Builds a VideoPlayer through a component registry from JSON fields of the wrong kind, and checks
 * that the component is still made, keeps its defaults and logs one exact error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/video/video_player.h"

namespace keel::platform {
namespace {

// A scene field of the wrong kind is logged with the reader's reason and the
// field keeps its value.
TEST(VideoPlayerFields, ValuesOfTheWrongKindAreRefusedWithAReason) {
    // A registry local to the test, so the type is registered here and not in the shared one.
    ComponentRegistry registry;
    registry.add<VideoPlayer>("VideoPlayer", VideoPlayer::sceneFields());
    const struct {
        const char* fields;
        const char* error;
    } cases[] = {
        {R"({"clip": 5})", "field 'clip' of 'VideoPlayer' not set: a text is needed"},
        {R"({"clip": ["intro"]})", "field 'clip' of 'VideoPlayer' not set: a text is needed"},
        {R"({"isLooping": 1})",
         "field 'isLooping' of 'VideoPlayer' not set: true or false is needed"},
        {R"({"playOnAwake": "yes"})",
         "field 'playOnAwake' of 'VideoPlayer' not set: true or false is needed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        // A new sink for each case keeps the errors of earlier rows out of the comparison below.
        CapturingLogSink log;
        const auto component = registry.make("VideoPlayer", Json::parse(c.fields));
        ASSERT_NE(component, nullptr);
        const auto& player = static_cast<const VideoPlayer&>(*component);
        // All three fields are checked in every row, so a refused value may not spill into a
        // neighbouring field either.
        EXPECT_FALSE(player.clip.has_value());
        EXPECT_FALSE(player.isLooping);
        EXPECT_FALSE(player.playOnAwake);
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
    }
}

}  // namespace
}  // namespace keel::platform
