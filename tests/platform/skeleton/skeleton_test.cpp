/*
 * Plays a small set of two animations on an object in a World and checks how scaled step time
 * moves the tracks, when completions and animation events are reported, and when pose and mesh
 * follow. The fixture sets up the object, its SkeletonAnimation and a Complete listener; a test
 * then sets an animation, steps the world and compares exact results. The last tests build
 * components from JSON fields through ComponentRegistry, where a bad field is logged and the
 * component is still made with its default.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/skeleton/skeleton_animation.h"

namespace keel::platform {
namespace {

// An animation-event receiver with the operations "Hit" (text) and
// "Count" (integer).
class EventRecorder : public Component, public AnimationEventReceiver {
public:
    // Returns false for a name it does not know and records nothing then, so the caller can tell
    // that the event was not taken.
    bool receiveAnimationEvent(const AnimationEvent& event) override {
        if (event.functionName == "Hit")
            got.push_back("Hit:" + event.stringParameter);
        else if (event.functionName == "Count")
            got.push_back("Count:" + std::to_string(event.intParameter));
        else
            return false;
        return true;
    }
    std::vector<std::string> got;
};

// "idle" lasts 1 second without events; "attack" lasts 0.5 with Hit at its middle and Count
// exactly at its end, which lets tests probe the loop boundary. The times are sums of powers of
// two, so steps of 0.25 add up without rounding and can be compared with EXPECT_EQ.
SkeletonData twoAnimations() {
    SkeletonData data;
    data.animations.push_back({"idle", 1.0, {}});
    AnimationEvent hit;
    hit.time = 0.25;
    hit.functionName = "Hit";
    hit.stringParameter = "swing";
    AnimationEvent count;
    count.time = 0.5;
    count.functionName = "Count";
    count.intParameter = 7;
    data.animations.push_back({"attack", 0.5, {hit, count}});
    return data;
}

class SkeletonTest : public ::testing::Test {
protected:
    // The data has to be set before a test plays anything, because setAnimation refuses names it
    // cannot find. Completions are kept as name@track, such as "attack@1".
    SkeletonTest() {
        skeleton.setData(twoAnimations());
        skeleton.state().Complete.addListener([this](TrackEntry& entry) {
            completed.push_back(entry.animationName() + "@" + std::to_string(entry.trackIndex()));
        });
    }

    // The order of these members matters: the object is created from the world and the skeleton
    // from the object, and members are initialised in the order they are declared.
    World world;
    SceneObject& object = world.createObject("hero");
    SkeletonAnimation& skeleton = object.addComponent<SkeletonAnimation>();
    std::vector<std::string> completed;
};

TEST_F(SkeletonTest, ListsItsAnimationsWithTheirDurations) {
    ASSERT_EQ(skeleton.data().animations.size(), 2u);
    EXPECT_EQ(skeleton.data().findAnimation("attack")->duration, 0.5);
    EXPECT_EQ(skeleton.data().findAnimation("run"), nullptr);
}

TEST_F(SkeletonTest, AnAnimationPlayedOnceCompletesOnceWithItsTrackEntry) {
    auto entry = skeleton.state().setAnimation(1, "attack", false);
    EXPECT_EQ(entry->trackIndex(), 1);
    EXPECT_FALSE(entry->loop);
    world.step(0.25);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(entry->trackTime, 0.25);
    // The track time reaches 0.5, the length of "attack"; reaching the end is enough to complete,
    // it need not be passed.
    world.step(0.25);
    EXPECT_EQ(completed, std::vector<std::string>{"attack@1"});
    world.step(0.5);
    EXPECT_EQ(completed.size(), 1u) << "a finished entry does not complete again";
    EXPECT_EQ(skeleton.state().getCurrent(1), entry) << "it stays on its track";
}

TEST_F(SkeletonTest, ALoopingAnimationCompletesEveryLoop) {
    auto entry = skeleton.state().setAnimation(0, "attack", true);
    // Six steps of 0.25 make 1.5 seconds, which is three loops of 0.5.
    for (int i = 0; i < 6; ++i)
        world.step(0.25);
    EXPECT_EQ(completed, (std::vector<std::string>{"attack@0", "attack@0", "attack@0"}));
    EXPECT_EQ(entry->completions(), 3);
    EXPECT_EQ(skeleton.poseAnimation(), "attack");
    // At the exact end of a loop the pose time wraps to 0, the start of the next loop, and does
    // not stay at 0.5.
    EXPECT_EQ(skeleton.poseTime(), 0.0);
}

TEST_F(SkeletonTest, StepsOnScaledTimeTimesEveryTimeScale) {
    auto entry = skeleton.state().setAnimation(0, "idle", false);
    world.clock().timeScale = 0.5;
    skeleton.timeScale = 2.0;
    skeleton.state().timeScale = 0.5;
    entry->timeScale = 0.5;
    world.step(0.5);  // 0.5 * 0.5 * 2 * 0.5 * 0.5
    EXPECT_EQ(entry->trackTime, 0.125);

    skeleton.timeScale = 0.0;  // paused
    world.step(0.5);
    EXPECT_EQ(entry->trackTime, 0.125);
    skeleton.timeScale = 1.0;  // resumed
    world.step(0.5);
    // With the skeleton's scale at 1 the step adds 0.5 * 0.5 * 1 * 0.5 * 0.5 = 0.0625 to the 0.125
    // kept through the pause.
    EXPECT_EQ(entry->trackTime, 0.1875);
}

TEST_F(SkeletonTest, SetAnimationReplacesTheTrackAtOnceAndAddAnimationQueues) {
    skeleton.state().setAnimation(0, "attack", false);
    // The last argument is the delay; with 0 the queued entry waits for the end of "attack" at
    // 0.5, so it is not yet current after the first step.
    auto queued = skeleton.state().addAnimation(0, "idle", true, 0.0);
    world.step(0.25);
    EXPECT_EQ(skeleton.state().getCurrent(0)->animationName(), "attack");
    world.step(0.25);
    EXPECT_EQ(skeleton.state().getCurrent(0), queued) << "starts at the end of the one before";
    // Here "idle" has only just begun, yet it is replaced without another step.
    skeleton.state().setAnimation(0, "attack", true);
    EXPECT_EQ(skeleton.state().getCurrent(0)->animationName(), "attack");
    skeleton.state().clearTrack(0);
    EXPECT_EQ(skeleton.state().getCurrent(0), nullptr);
}

TEST_F(SkeletonTest, UnknownAnimationsAndTracksAreRefused) {
    EXPECT_THROW(skeleton.state().setAnimation(0, "run", false), std::invalid_argument);
    EXPECT_THROW(skeleton.state().setAnimation(-1, "idle", false), std::invalid_argument);
    // Tracks are numbered from 0, so kMaxTracks is the first index beyond the range.
    EXPECT_THROW(skeleton.state().addAnimation(AnimationState::kMaxTracks, "idle", false, 0),
                 std::invalid_argument);
    // A refused call must not leave a track behind, even where the track index was fine and only
    // the name was unknown.
    EXPECT_EQ(skeleton.state().trackCount(), 0);
}

TEST_F(SkeletonTest, AHugeTimeScaleRunsABoundedNumberOfLoops) {
    skeleton.state().setAnimation(0, "attack", true);
    // The step becomes 0.25 * 1e12 = 2.5e11 seconds, or 5e11 loops of "attack". Without the cap
    // per update, the listener would be called for each of them and the step would hardly end.
    skeleton.timeScale = 1e12;
    world.step(0.25);
    EXPECT_EQ(completed.size(), static_cast<std::size_t>(AnimationState::kMaxLoopsPerUpdate));
}

TEST_F(SkeletonTest, ZeroTimeUpdateShowsTheFirstPoseAndTheMeshIsRebuiltInTheLateStep) {
    // A step builds the mesh once even with no animation set, which gives the count to compare
    // with below.
    world.step(0.25);
    const int builds = skeleton.meshBuildCount();
    EXPECT_EQ(builds, 1);
    skeleton.state().setAnimation(0, "attack", false);
    // Setting an animation does not touch the pose; it changes with the next update, so code that
    // needs the first pose at once has to update by 0 and then rebuild.
    EXPECT_EQ(skeleton.poseAnimation(), "");
    skeleton.updateBy(0.0);
    skeleton.rebuildMesh();
    EXPECT_EQ(skeleton.poseAnimation(), "attack");
    EXPECT_EQ(skeleton.meshBuildCount(), builds + 1);
}

TEST_F(SkeletonTest, PassedAnimationEventsCallTheirOperationOnTheObjectsComponents) {
    auto& recorder = object.addComponent<EventRecorder>();
    skeleton.state().setAnimation(0, "attack", true);
    world.step(0.25);
    EXPECT_TRUE(recorder.got.empty()) << "the event at 0.25 is passed once time goes beyond it";
    // The time is now 0.5: Hit at 0.25 has been passed, while Count at 0.5 has only been reached
    // and waits for the next step.
    world.step(0.25);
    EXPECT_EQ(recorder.got, std::vector<std::string>{"Hit:swing"});
    world.step(0.25);  // the loop's end (0.5) is the next loop's start
    EXPECT_EQ(recorder.got, (std::vector<std::string>{"Hit:swing", "Count:7"}));
}

TEST_F(SkeletonTest, AnAnimationEventNobodyReceivesIsLogged) {
    // The sink has to exist before the step that logs.
    CapturingLogSink log;
    skeleton.state().setAnimation(0, "attack", false);
    // 0.375 lies between Hit at 0.25 and Count at 0.5, so only Hit is due. The object has no
    // component that receives events.
    world.step(0.375);
    EXPECT_TRUE(log.contains("animation event 'Hit' on 'hero' has no receiver"));
}

TEST_F(SkeletonTest, ACompletionListenerMayReplaceTheAnimation) {
    // The track is replaced from inside the report of its own completion, so the update has to
    // cope with its current entry changing under it. The fixture's listener still sees "attack"
    // once, and "idle" becomes current within the same step.
    skeleton.state().Complete.addListener(
        [this](TrackEntry&) { skeleton.state().setAnimation(0, "idle", true); });
    skeleton.state().setAnimation(0, "attack", false);
    world.step(0.5);
    EXPECT_EQ(skeleton.state().getCurrent(0)->animationName(), "idle");
    EXPECT_EQ(completed, std::vector<std::string>{"attack@0"});
}

TEST(SkeletonRendererTest, SortsThroughItsRendererAndCopiesSharedMaterialsPerRenderer) {
    World world;
    SceneObject& a = world.createObject("a");
    SceneObject& b = world.createObject("b");
    auto& skeletonA = a.addComponent<SkeletonAnimation>();
    auto& rendererA = a.addComponent<SkeletonRenderer>();
    auto& rendererB = b.addComponent<SkeletonRenderer>();
    // The animation was added before the renderer and still finds it, so the order in which the
    // two are added does not matter here.
    EXPECT_EQ(skeletonA.renderer(), &rendererA);
    rendererA.setSortingLayerName("Front");
    rendererA.setSortingOrder(3);
    EXPECT_EQ(skeletonA.renderer()->sortingLayerName(), "Front");

    auto shared = std::make_shared<SkeletonMaterial>("skin");
    shared->setFloat("_FillPhase", 0.0f);
    rendererA.setSharedMaterials({shared});
    rendererB.setSharedMaterials({shared});
    rendererA.materials()[0]->setFloat("_FillPhase", 0.4f);
    EXPECT_EQ(rendererA.materials()[0]->getFloat("_FillPhase"), 0.4f) << "the same copy each time";
    // B makes its copy only now, after A's was changed; it still gets 0 because A wrote to its own
    // copy and not to the shared material.
    EXPECT_EQ(rendererB.materials()[0]->getFloat("_FillPhase"), 0.0f);
    EXPECT_EQ(shared->getFloat("_FillPhase"), 0.0f);
}

TEST(SkeletonDocumentTest, ScenesHoldSkeletonsWithTheirAnimationsAsFields) {
    ComponentRegistry registry;
    registry.add<SkeletonAnimation>("SkeletonAnimation", SkeletonAnimation::sceneFields());
    const Json fields = Json::parse(R"({
        "animations": [{"name": "idle", "duration": 1.5},
                       {"name": "attack", "duration": 0.5,
                        "events": [{"time": 0.25, "function": "OnEventInt", "int": 4}]}],
        "animationName": "idle", "loop": true, "timeScale": 2})");
    auto made = registry.make("SkeletonAnimation", fields);
    // The raw pointer is taken before ownership moves to the object below; the component itself
    // stays where it is, so the pointer can be used afterwards.
    auto* skeleton = dynamic_cast<SkeletonAnimation*>(made.get());
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->data().animations.size(), 2u);
    EXPECT_EQ(skeleton->data().animations[1].events[0].intParameter, 4);
    EXPECT_EQ(skeleton->timeScale, 2.0);
    World world;
    SceneObject& object = world.createObject("s");
    object.addComponent(std::move(made));
    // The animation named in the fields is already current on track 0 once the component is
    // attached, with no world step needed.
    EXPECT_EQ(skeleton->state().getCurrent(0)->animationName(), "idle");
    EXPECT_TRUE(skeleton->state().getCurrent(0)->loop);
}

TEST(SkeletonDocumentTest, HostileAnimationListsAreRefusedAsFields) {
    CapturingLogSink log;
    for (const char* animations :
         {R"({"animations": 5})", R"({"animations": [{"name": "a", "duration": -1}]})",
          R"({"animations": [{"name": "a"}]})",
          R"({"animations": [{"name": "a", "duration": 1, "events": [{"time": 1e999}]}]})",
          R"({"timeScale": -2})"}) {
        SCOPED_TRACE(animations);
        ComponentRegistry registry;
        registry.add<SkeletonAnimation>("SkeletonAnimation", SkeletonAnimation::sceneFields());
        // The last argument turns parse exceptions off: 1e999 is beyond a double, and the row
        // should reach make() instead of ending the test with a throw.
        auto made = registry.make("SkeletonAnimation", Json::parse(animations, nullptr, false));
        ASSERT_NE(made, nullptr);
        auto& skeleton = static_cast<SkeletonAnimation&>(*made);
        // One bad entry refuses the whole list; no half-read animations are kept.
        EXPECT_TRUE(skeleton.data().animations.empty());
        EXPECT_EQ(skeleton.timeScale, 1.0);
    }
    EXPECT_FALSE(log.errors().empty());
}

// Each bad field is one error line in the readers' words, and the field keeps
// its default; numbers no field can hold never reach a conversion.
TEST(SkeletonDocumentTest, BadFieldValuesAreLoggedAndLeaveTheDefaults) {
    struct Row {
        const char* type;
        // A std::string because some rows are put together at run time from the helpers below.
        std::string fields;
        std::string error;
    };
    std::string manyMaterials = "[";
    // The loop runs up to and including the limit, so the array holds one material too many: 65
    // where the error text names at most 64.
    for (std::size_t i = 0; i <= SkeletonRenderer::kMaxMaterials; ++i)
        manyMaterials += i == 0 ? "{}" : ",{}";
    manyMaterials += "]";
    const auto renderer = [](const char* field, const char* reason) {
        return std::string("field '") + field + "' of 'SkeletonRenderer' not set: " + reason;
    };
    const auto animation = [](const char* field, const char* reason) {
        return std::string("field '") + field + "' of 'SkeletonAnimation' not set: " + reason;
    };
    // Wraps one event in an animation that is valid otherwise, so the event is the only thing that
    // can be refused.
    const auto animations = [](const std::string& events) {
        return R"({"animations": [{"name": "a", "duration": 1, "events": [)" + events + "]}]}";
    };
    // Several rows sit just past a limit: 2147483648 and -2147483649 are one beyond the 32-bit
    // range, and 3.5e38 is a little above the largest float, about 3.4e38. The 1e308 rows fit a
    // double but not the narrower field, so the range must be checked before converting; in C++
    // such a conversion is undefined. For integer fields 1e308 counts as not being an integer,
    // while a whole number that is too large gets the 32-bit message.
    const Row rows[] = {
        {"SkeletonRenderer", R"({"sortingOrder": 1e308})",
         renderer("sortingOrder", "an integer is needed")},
        {"SkeletonRenderer", R"({"sortingOrder": -1e308})",
         renderer("sortingOrder", "an integer is needed")},
        {"SkeletonRenderer", R"({"sortingOrder": 2147483648})",
         renderer("sortingOrder", "the integer is beyond 32 bits")},
        {"SkeletonRenderer", R"({"sortingOrder": "3"})",
         renderer("sortingOrder", "an integer is needed")},
        {"SkeletonRenderer", R"({"sortingLayerName": 5})",
         renderer("sortingLayerName", "a text is needed")},
        {"SkeletonRenderer", R"({"sortingLayerName": null})",
         renderer("sortingLayerName", "a text is needed")},
        {"SkeletonRenderer", R"({"materials": [{"floats": {"_FillPhase": 1e308}}]})",
         renderer("materials", "the number is beyond a float")},
        {"SkeletonRenderer", R"({"materials": [{"floats": {"_FillPhase": 3.5e38}}]})",
         renderer("materials", "the number is beyond a float")},
        {"SkeletonRenderer", R"({"materials": [{"floats": {"_FillPhase": "x"}}]})",
         renderer("materials", "a number is needed")},
        {"SkeletonRenderer", R"({"materials": [{"floats": [1]}]})",
         renderer("materials", "\"floats\" must be a JSON object")},
        {"SkeletonRenderer", R"({"materials": [{"name": 7}]})",
         renderer("materials", "a text is needed")},
        {"SkeletonRenderer", R"({"materials": [3]})",
         renderer("materials", "a material must be a JSON object")},
        {"SkeletonRenderer", R"({"materials": {"name": "m"}})",
         renderer("materials", "materials: an array of at most 64 expected")},
        {"SkeletonRenderer", R"({"materials": )" + manyMaterials + "}",
         renderer("materials", "materials: an array of at most 64 expected")},
        {"SkeletonAnimation", R"({"loop": 1})", animation("loop", "true or false is needed")},
        {"SkeletonAnimation", R"({"animationName": ["idle"]})",
         animation("animationName", "a text is needed")},
        {"SkeletonAnimation", R"({"timeScale": "fast"})",
         animation("timeScale", "timeScale must be a finite number of 0 or more")},
        {"SkeletonAnimation", R"({"timeScale": -1e308})",
         animation("timeScale", "timeScale must be a finite number of 0 or more")},
        {"SkeletonAnimation", R"({"animations": [3]})",
         animation("animations", "an animation must be a JSON object")},
        {"SkeletonAnimation", R"({"animations": [{"duration": 1}]})",
         animation("animations", "an animation has no \"name\"")},
        {"SkeletonAnimation", R"({"animations": [{"name": 1, "duration": 1}]})",
         animation("animations", "a text is needed")},
        {"SkeletonAnimation", animations(R"({"time": 0, "function": "F", "int": 1e308})"),
         animation("animations", "an integer is needed")},
        {"SkeletonAnimation", animations(R"({"time": 0, "function": "F", "int": -2147483649})"),
         animation("animations", "the integer is beyond 32 bits")},
        {"SkeletonAnimation", animations(R"({"time": 0, "function": "F", "float": -1e308})"),
         animation("animations", "the number is beyond a float")},
        {"SkeletonAnimation", animations(R"({"time": 0, "function": "F", "string": false})"),
         animation("animations", "a text is needed")},
        {"SkeletonAnimation", animations(R"({"time": "0", "function": "F"})"),
         animation("animations", "an event's time must be a finite number of 0 or more")},
        {"SkeletonAnimation", animations(R"({"time": 0})"),
         animation("animations", "an event has no \"function\"")},
    };
    ComponentRegistry registry;
    registry.add<SkeletonRenderer>("SkeletonRenderer", SkeletonRenderer::sceneFields());
    registry.add<SkeletonAnimation>("SkeletonAnimation", SkeletonAnimation::sceneFields());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields);
        // A new sink for each row, so the list compared below holds the errors of this row alone.
        CapturingLogSink log;
        auto made = registry.make(row.type, Json::parse(row.fields));
        ASSERT_NE(made, nullptr);
        // Comparing the whole list also fails on a second error line, not just on a wrong or
        // absent one.
        EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
        // The table uses just two types, so whatever is not a SkeletonRenderer is a
        // SkeletonAnimation and the static_cast below holds. A row with a third type would need
        // its own branch here.
        if (auto* r = dynamic_cast<SkeletonRenderer*>(made.get())) {
            EXPECT_EQ(r->sortingOrder(), 0);
            EXPECT_EQ(r->sortingLayerName(), "Default");
            EXPECT_TRUE(r->sharedMaterials().empty());
        } else {
            auto& s = static_cast<SkeletonAnimation&>(*made);
            EXPECT_TRUE(s.data().animations.empty());
            EXPECT_EQ(s.timeScale, 1.0);
            EXPECT_EQ(s.startingAnimation, "");
            EXPECT_FALSE(s.startingLoop);
        }
    }
}

}  // namespace
}  // namespace keel::platform
