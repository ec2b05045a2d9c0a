/*
 * Checks an EngineEvent whose listeners come and go while it runs, and removal by id, by key and
 * all at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/engine_event.h"

namespace keel::platform {
namespace {

TEST(EngineEventTest, ListenersChangedWhileTheEventRunsTakeEffectSafely) {
    EngineEvent<std::string> event;
    std::vector<std::string> got;
    EngineEvent<std::string>::ListenerId first = 0;
    int key = 0;
    first = event.addListener([&](const std::string& v) {
        got.push_back("first " + v);
        event.removeListener(first);
        event.addListener([&](const std::string& w) { got.push_back("added " + w); });
    });
    event.addListener([&](const std::string& v) { got.push_back("keyed " + v); }, &key);
    event.invoke("a");
    event.invoke("b");
    // The first listener hears "a", removes itself and adds another, which is not called before
    // "b". The keyed one hears both, ahead of the added one because it was registered earlier.
    EXPECT_EQ(got, (std::vector<std::string>{"first a", "keyed a", "keyed b", "added b"}));
    EXPECT_TRUE(event.removeListenerByKey(&key));
    EXPECT_FALSE(event.removeListenerByKey(&key));
    EXPECT_EQ(event.listenerCount(), 1u);
    event.removeAllListeners();
    event.invoke("c");
    EXPECT_EQ(got.size(), 4u);
}

}  // namespace
}  // namespace keel::platform
