/*
 * Runs scene objects that carry a MyEffect in frames of fixed length and checks in which one they
 * disappear. String helpers splice JSON fragments into a document, build() turns it into an
 * object, and frameGone() steps the world and gives the frame in which the object went, counted
 * from that call. Steps taken earlier in a test are therefore not part of the expected number. End
 * callbacks are Lua functions whose count is read back through number().
 */
#include <functional>
#include <string>

#include "effects/my_effect.h"
#include "effects_fixture.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/scene_object.h"

namespace keel::test {
namespace {

using platform::Handle;
using platform::SceneObject;

// Particle systems that stop after the frames given (0.25 s frames): a
// non-looping one of duration 1 and lifetime 0.5 stops in the LateUpdate of
// frame 6, so the effect sees it in the Update of frame 7.
constexpr const char* kShortBurst =
    R"({"type": "ParticleSystem", "fields": {"duration": 1, "startLifetime": 0.5, "loop": false}})";
constexpr const char* kLongBurst =
    R"({"type": "ParticleSystem", "fields": {"duration": 2, "startLifetime": 0.5, "loop": false}})";
constexpr const char* kEndless = R"({"type": "ParticleSystem", "fields": {"loop": true}})";
// Through 0.25 of its state per 0.25 s frame: past 0.95 after frame 4, seen in frame 5.
constexpr const char* kPopAnimator =
    R"({"type": "Animator", "fields": {"layers": ["pop"], "states": [{"name": "pop", "length": 1}]}})";

// The text of fields goes in unescaped, so it must be a complete JSON object; the default {}
// leaves the effect's own defaults in force.
std::string effect(const std::string& fields = "{}") {
    return R"({"type": "MyEffect", "fields": )" + fields + "}";
}

// components is a comma-separated list without brackets, while children brings its own. The list
// goes in as given, which lets a test put the animator before or after the effect.
std::string tree(const std::string& components, const std::string& children = "[]") {
    return R"({"name": "effect", "components": [)" + components + R"(], "children": )" + children +
           "}";
}

std::string child(const std::string& components, bool active = true) {
    return R"({"name": "part", "active": )" + std::string(active ? "true" : "false") +
           R"(, "components": [)" + components + "]}";
}

class MyEffectTest : public EffectsFixture {};

TEST_F(MyEffectTest, DestroyFrameTable) {
    struct Case {
        const char* name;
        std::string document;
        double dt;
        int frame;  // 0: still there after 40 frames
        // At 0.5 a frame of 0.5 s counts as 0.25 s, so a time of 2 takes 8 frames instead of 4.
        double timeScale = 1;
    };
    const Case cases[] = {
        {"a time of 2 in frames of 0.5 s: 2.0 >= 2 on the 4th", tree(effect(R"({"m_time": 2})")),
         0.5, 4},
        {"a time of 1 in frames of 0.125 s", tree(effect(R"({"m_time": 1})")), 0.125, 8},
        {"a time on scaled time", tree(effect(R"({"m_time": 2})")), 0.5, 8, 0.5},
        {"nothing to watch: the first frame", tree(effect()), 0.25, 1},
        {"an animator past 0.95", tree(effect() + "," + kPopAnimator), 0.25, 5},
        {"an animator made before the effect", tree(std::string(kPopAnimator) + "," + effect()),
         0.25, 5},
        {"an animator wins over particle systems",
         tree(effect() + "," + kPopAnimator + "," + kEndless), 0.25, 5},
        {"particle systems stopped", tree(effect() + "," + kShortBurst), 0.25, 7},
        {"the longest particle system decides",
         tree(effect() + "," + kShortBurst, "[" + child(kLongBurst) + "]"), 0.25, 11},
        {"inactive descendants are not watched",
         tree(effect() + "," + kShortBurst, "[" + child(kEndless, false) + "]"), 0.25, 7},
        {"a time with particle systems: the time",
         tree(effect(R"({"m_time": 1})") + "," + kEndless), 0.25, 4},
        {"a time of 0 watches the particle systems",
         tree(effect(R"({"m_time": 0})") + "," + kShortBurst), 0.25, 7},
        {"no self-destruction", tree(effect(R"({"m_autoDestroy": false, "m_time": 1})")), 0.25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.clock().timeScale = c.timeScale;
        SceneObject* object = build(c.document);
        ASSERT_NE(object, nullptr);
        object->getComponent<MyEffect>()->SetCallback(counter("gone"));
        EXPECT_EQ(frameGone(*object, c.dt), c.frame);
        // Expected to be 1 in case after case, not a running total, so counter() has to start the
        // count afresh.
        EXPECT_EQ(number("return gone"), c.frame == 0 ? 0 : 1) << "the callback, once";
        // An object that outlived its frames is removed by hand, after the count has been read, so
        // a callback from this destruction does not disturb the check.
        if (c.frame == 0)
            world.destroy(*object);
        world.step(0.25);
        world.clock().timeScale = 1;
    }
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MyEffectTest, FirstFrameAppliesTheScaleAndLaterCallsDoNot) {
    // With self-destruction on and nothing to watch, the object would go in the first frame,
    // before its scale could be read.
    SceneObject* object = build(tree(effect(R"({"m_autoDestroy": false})")));
    EXPECT_EQ(object->transform().localScale, (platform::Vec3{1, 1, 1}));
    auto* fx = object->getComponent<MyEffect>();
    EXPECT_EQ(fx->m_scale, (platform::Vec3{100, 100, 100}));
    // Replaces the default of 100 in time for the first frame, which hands m_scale to the
    // transform.
    fx->SetScale({2, 3, 4});
    world.step(0.25);
    EXPECT_EQ(object->transform().localScale, (platform::Vec3{2, 3, 4}));
    fx->SetScale({5, 5, 5});
    world.step(0.25);
    EXPECT_EQ(object->transform().localScale, (platform::Vec3{2, 3, 4}));
}

TEST_F(MyEffectTest, SetTimeAfterTheFirstFrameCountsFromTheFirstFrameItApplies) {
    SceneObject* object = build(tree(effect() + "," + kEndless));
    auto* fx = object->getComponent<MyEffect>();
    for (int i = 0; i < 3; ++i)
        world.step(0.5);
    fx->SetTime(1);
    world.step(0.5);
    // One frame of 0.5 s, not the 2 s since the object was built: m_dt starts with the first frame
    // that has a time.
    EXPECT_EQ(fx->m_dt, 0.5f);
    fx->SetTime(1);  // again: m_dt goes on
    // 0.5 + 0.5 reaches the time of 1 in the next frame; a restart of m_dt would need two.
    EXPECT_EQ(frameGone(*object, 0.5), 1);
}

TEST_F(MyEffectTest, SetTimeTurnsSelfDestructionOn) {
    SceneObject* object = build(tree(effect(R"({"m_autoDestroy": false})")));
    auto* fx = object->getComponent<MyEffect>();
    world.step(0.5);
    fx->SetTime(1);
    EXPECT_TRUE(fx->m_autoDestroy);
    EXPECT_EQ(frameGone(*object, 0.5), 2);
}

// The lookups were skipped on the first frame (no self-destruction then); a
// time of 0 set later reaches the watching rules, which make them.
TEST_F(MyEffectTest, ALateTimeOfZeroWatchesWhatIsThereThen) {
    SceneObject* object = build(tree(effect(R"({"m_autoDestroy": false})") + "," + kShortBurst));
    auto* fx = object->getComponent<MyEffect>();
    world.step(0.25);
    EXPECT_TRUE(fx->_pses.empty());
    // The stop in frame 6 is seen in frame 7, and one frame has already run, so six are left.
    fx->SetTime(0);
    // Stopped in frame 6, counted from the first.
    EXPECT_EQ(frameGone(*object, 0.25), 6);
}

TEST_F(MyEffectTest, AParticleSystemThatHasGoneCountsAsStopped) {
    SceneObject* object = build(tree(effect(), "[" + child(kEndless) + "]"));
    world.step(0.25);
    ASSERT_EQ(object->getComponent<MyEffect>()->_pses.size(), 1u);
    world.step(0.25);
    // The endless system would hold the effect for good, so an end after this shows that a
    // vanished system no longer counts.
    world.destroy(*object->findChild("part"));
    EXPECT_EQ(frameGone(*object, 0.25), 2) << "the frame after the one its system went in";
}

TEST_F(MyEffectTest, AnAnimatorThatHasGoneLeavesTheEmptyParticleList) {
    // With an animator there in the first frame the particle systems are not collected, so the
    // endless one does not hold the effect once the animator is gone.
    SceneObject* object = build(tree(effect() + "," + kPopAnimator + "," + kEndless));
    world.step(0.25);
    world.destroy(*object->getComponent<platform::Animator>());
    EXPECT_EQ(frameGone(*object, 0.25), 2);
}

TEST_F(MyEffectTest, SetAniPercentMovesTheThresholdOfRunningEffects) {
    SceneObject* object = build(tree(effect() + "," + kPopAnimator));
    // A handle turns false when its object goes, where a plain pointer would dangle after
    // frameGone().
    const Handle<SceneObject> other(build(tree(effect() + "," + kPopAnimator)));
    world.step(0.25);
    MyEffect::SetAniPercent(0.5);
    // Past 0.5 after frame 3 (0.75), seen in frame 4.
    EXPECT_EQ(frameGone(*object, 0.25), 3);
    EXPECT_FALSE(other);
    EXPECT_EQ(MyEffect::CheckAniPercent, 0.5f);
}

TEST_F(MyEffectTest, DestroyedWithItsParentTheCallbackRunsOnce) {
    SceneObject& parent = world.createObject("parent");
    SceneObject* object = platform::SceneBuilder(world).instantiate(
        platform::Json::parse(tree(effect(R"({"m_autoDestroy": false})"))), &parent);
    object->getComponent<MyEffect>()->SetCallback(counter("gone"));
    world.step(0.25);
    world.destroy(parent);
    world.destroy(*object);
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(number("return gone"), 1);
}

TEST_F(MyEffectTest, ACallbackOfADisposedVmIsSkipped) {
    SceneObject* object = build(tree(effect()));
    auto* fx = object->getComponent<MyEffect>();
    {
        platform::LuaVm other;
        lua_State* L = other.state();
        // The chunk returns a function, so loading and calling it leaves that function on top of
        // the stack for fromStack().
        luaL_loadstring(L, "return function() error('never') end");
        lua_call(L, 0, 1);
        fx->SetCallback(platform::LuaFunctionRef::fromStack(L, -1));
        lua_pop(L, 1);
    }
    // The second VM has closed with the block above, while the effect still has the callback that
    // came from it.
    EXPECT_EQ(frameGone(*object, 0.25), 1);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(MyEffectTest, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
    SceneObject* object = build(tree(effect()));
    SceneObject* next = build(tree(effect()));
    run("function fails() error('from the callback') end");
    lua_State* L = vm.state();
    lua_getglobal(L, "fails");
    object->getComponent<MyEffect>()->SetCallback(platform::LuaFunctionRef::fromStack(L, -1));
    lua_pop(L, 1);
    next->getComponent<MyEffect>()->SetCallback(counter("gone"));
    // Neither effect has anything to watch, so both go in this one frame, and the failing callback
    // must not keep the other from running.
    world.step(0.25);
    EXPECT_EQ(number("return gone"), 1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("from the callback"), std::string::npos);
}

}  // namespace
}  // namespace keel::test
