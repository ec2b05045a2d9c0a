/*
 * Launches a projectile carrying MyMoveEffect at a target 500 units along x and checks its flight,
 * its end and what it leaves behind. The test class's constructor makes a stage and a target,
 * make() builds the projectile under the stage, and fly() sends it off, so make() has to come
 * first. Muzzle effects, hit effects and detached trails become children of the stage, where
 * onStage() finds them by name. The Lua tests drive the same objects through script globals.
 */
#include <string>
#include <vector>

#include "effects/my_move_effect.h"
#include "effects/my_move_target.h"
#include "effects_fixture.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world_pose.h"

namespace keel::test {
namespace {

using platform::Handle;
using platform::ParticleRenderer;
using platform::ParticleSystem;
using platform::SceneObject;
using platform::Vec3;

// A projectile with a trail child (its particle system lasts 1 s, each
// particle 0.5 s), a muzzle effect of 0.5 s and a hit effect of 0.25 s.
constexpr const char* kProjectile = R"({"name": "shot",
    "components": [
        {"type": "MyMoveEffect", "fields": {
            "scale": [2, 3, 4], "trails": ["trail"],
            "muzzlePrefab": {"name": "muzzle", "components": [
                {"type": "ParticleSystem", "fields": {"duration": 0.5}},
                {"type": "ParticleRenderer", "fields": {"sortingOrder": 2}}]},
            "hitPrefab": {"name": "hit", "components": [
                {"type": "ParticleSystem", "fields": {"duration": 0.25}}]}}},
        {"type": "ParticleRenderer"}],
    "children": [
        {"name": "trail", "components": [
            {"type": "ParticleSystem", "fields": {"duration": 1, "startLifetime": 0.5}},
            {"type": "ParticleRenderer", "fields": {"sortingOrder": 1}}]},
        {"name": "off", "active": false, "components": [
            {"type": "ParticleRenderer", "fields": {"sortingOrder": 5}}]}]})";

class MyMoveEffectTest : public EffectsFixture {
protected:
    // Stage and target are separate objects, so a test can destroy the stage, shot included, and
    // still have the target.
    MyMoveEffectTest() {
        stage = &world.createObject("stage");
        SceneObject& aim = world.createObject("target");
        aim.transform().localPosition = {500, 0, 0};
        target = &aim.addComponent<MyMoveTarget>();
    }

    MyMoveEffect& make(const char* document = kProjectile) {
        SceneObject* object = build(document);
        EXPECT_NE(object, nullptr);
        object->setParent(stage);
        shot = object;
        return *object->getComponent<MyMoveEffect>();
    }
    // Children of the stage with that name.
    std::vector<SceneObject*> onStage(const std::string& name) const {
        std::vector<SceneObject*> found;
        // Looks at direct children only, so a trail still attached to the projectile is not
        // counted; that is how the tests tell a detached trail from an attached one.
        for (SceneObject* child : stage->children()) {
            if (child->name() == name)
                found.push_back(child);
        }
        return found;
    }
    // The path of the edge cases: from the origin to (500, 0, 0) in 1.25 s,
    // 50 units per 0.125 s frame.
    platform::Tween fly(MyMoveEffect& effect, float delay = MyMoveEffect::kNoDelay) {
        return effect.Launch({0, 0, 0}, *target, {{500, 0, 0}}, 1.25f, delay, counter("done"));
    }

    SceneObject* stage = nullptr;
    SceneObject* shot = nullptr;
    MyMoveTarget* target = nullptr;
};

TEST_F(MyMoveEffectTest, ThePlainLaunchPlacesTurnsScalesAndSpawnsTheMuzzle) {
    MyMoveEffect& effect = make();
    // The start is local to the stage: (20, -10, 0) under a stage at y = 10 lies at world y = 0,
    // level with the target, so the shot must face exactly along x. Taken as a world position it
    // would tilt upwards.
    stage->transform().localPosition = {0, 10, 0};
    effect.Launch({20, -10, 0}, *target, counter("done"));
    EXPECT_EQ(shot->transform().localPosition, (Vec3{20, -10, 0}));
    const Vec3 forward = platform::forwardOf(*shot);
    EXPECT_NEAR(forward.x, 1, 1e-6);
    EXPECT_NEAR(forward.y, 0, 1e-6);
    // The three numbers of scale serve three objects, scaled evenly on their axes: 2 for the
    // projectile, 3 for the muzzle effect and 4 for the hit effect.
    EXPECT_EQ(shot->transform().localScale, (Vec3{2, 2, 2}));
    const auto muzzles = onStage("muzzle");
    ASSERT_EQ(muzzles.size(), 1u);
    EXPECT_EQ(muzzles[0]->transform().localPosition, (Vec3{20, -10, 0}));
    EXPECT_NEAR(platform::forwardOf(*muzzles[0]).x, 1, 1e-6);
    EXPECT_EQ(muzzles[0]->transform().localScale, (Vec3{3, 3, 3}));
    EXPECT_EQ(frameGone(*muzzles[0], 0.125), 4) << "after its 0.5 s";
    EXPECT_TRUE(Handle<SceneObject>(shot)) << "a plain launch stands still";
    EXPECT_EQ(number("return done"), 0);
}

// The flight ends at the path's last point; the target gives its radius.
TEST_F(MyMoveEffectTest, ArrivalWithinTheTargetsRadius) {
    struct Case {
        float radius;
        int frameGone;  // 0.125 s frames
        int hits;
        float hitX;
    } const cases[] = {
        {100, 8, 1, 400},  // first update with x >= 400
        {0, 10, 1, 500},   // only on the last point, on the final update
        {-1, 10, 0, 0},    // never within: the path's end destroys it, no hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        MyMoveEffect& effect = make();
        target->SetRadius(c.radius);
        fly(effect);
        EXPECT_EQ(frameGone(*shot, 0.125), c.frameGone);
        // The callback reports the end of the flight, not a hit: it also runs in the case with
        // radius -1.
        EXPECT_EQ(number("return done"), 1);
        const auto hits = onStage("hit");
        ASSERT_EQ(static_cast<int>(hits.size()), c.hits);
        const auto trails = onStage("trail");
        EXPECT_EQ(trails.size(), c.hits == 1 ? 1u : 0u) << "trails detached on arrival only";
        if (c.hits == 1) {
            // The hit effect stands where the shot was on arrival, at 500 - 100 = 400 for a radius
            // of 100, not at the path's end.
            EXPECT_EQ(hits[0]->position().x, c.hitX);
            EXPECT_EQ(hits[0]->transform().localScale, (Vec3{4, 4, 4}));
            const Vec3 up = platform::upOf(*hits[0]);
            EXPECT_NEAR(up.x, -1, 1e-5) << "up turned onto the reverse of the flight";
            EXPECT_FALSE(trails[0]->getComponent<ParticleSystem>()->isEmitting());
        }
        // Longer than the 1.5 s of a detached trail and the 0.25 s of a hit effect, so the next
        // case starts with neither on the stage.
        world.step(2);  // the spawned copies have gone
        EXPECT_TRUE(onStage("hit").empty());
        EXPECT_TRUE(onStage("trail").empty());
    }
}

TEST_F(MyMoveEffectTest, DetachedTrailsLiveTheirDurationPlusTheirParticlesLifetime) {
    MyMoveEffect& effect = make();
    fly(effect);
    effect.OnReached();
    world.step(0.125);
    const auto trails = onStage("trail");
    ASSERT_EQ(trails.size(), 1u);
    // Duration 1 plus lifetime 0.5 makes 12 frames of 0.125 s, of which the step above took one.
    EXPECT_EQ(frameGone(*trails[0], 0.125), 11) << "1.5 s after the arrival";
}

TEST_F(MyMoveEffectTest, ADestroyedTargetKeepsItsLastRadius) {
    MyMoveEffect& effect = make();
    target->SetRadius(100);
    fly(effect);
    world.step(0.125);
    world.destroy(target->sceneObject());
    EXPECT_EQ(frameGone(*shot, 0.125), 7) << "frame 8 in all, at x = 400";
    ASSERT_EQ(onStage("hit").size(), 1u);
    EXPECT_EQ(onStage("hit")[0]->position().x, 400);
}

TEST_F(MyMoveEffectTest, OnReachedTwiceHitsOnce) {
    MyMoveEffect& effect = make();
    effect.Launch({0, 0, 0}, *target, counter("done"));
    effect.OnReached();
    effect.OnReached();
    world.step(0.125);
    EXPECT_EQ(onStage("hit").size(), 1u);
    EXPECT_EQ(onStage("trail").size(), 1u);
    EXPECT_EQ(number("return done"), 1);
}

TEST_F(MyMoveEffectTest, DestroyedFromOutsideInFlight) {
    MyMoveEffect& effect = make();
    const platform::Tween tween = fly(effect);
    world.step(0.125);
    world.step(0.125);
    world.destroy(*shot);
    world.step(0.125);
    EXPECT_FALSE(tween) << "killed";
    // Twelve frames make 1.5 s, past the 1.25 s of the flight, so a hit or a second callback still
    // pending would show.
    for (int i = 0; i < 12; ++i)
        world.step(0.125);
    EXPECT_EQ(number("return done"), 1);
    EXPECT_TRUE(onStage("hit").empty());
    EXPECT_TRUE(onStage("trail").empty());
}

TEST_F(MyMoveEffectTest, ADelayedFlightStandsAtItsStartFirst) {
    MyMoveEffect& effect = make();
    // 550 units in 1.375 s is again 50 per frame. The delay of 0.5 s fills four frames at -50, and
    // the fifth and sixth reach 0 and 50.
    effect.Launch({-50, 0, 0}, *target, {{500, 0, 0}}, 1.375f, 0.5f);
    std::vector<float> xs;
    for (int i = 0; i < 6; ++i) {
        world.step(0.125);
        xs.push_back(shot->transform().localPosition.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{-50, -50, -50, -50, 0, 50}));
}

TEST_F(MyMoveEffectTest, TheSortedLaunchReachesEveryActiveParticleRenderer) {
    MyMoveEffect& effect = make();
    effect.Launch({0, 0, 0}, 7, *target, {{500, 0, 0}}, 1.25f);
    EXPECT_EQ(shot->getComponent<ParticleRenderer>()->sortingOrder(), 7);
    EXPECT_EQ(shot->findChild("trail")->getComponent<ParticleRenderer>()->sortingOrder(), 7);
    EXPECT_EQ(shot->findChild("off")->getComponent<ParticleRenderer>()->sortingOrder(), 5);
    EXPECT_EQ(onStage("muzzle")[0]->getComponent<ParticleRenderer>()->sortingOrder(), 2)
        << "the muzzle keeps its template's sorting";
}

// Only the last launch flies and reports its end.
TEST_F(MyMoveEffectTest, ASecondLaunchReplacesTheFirst) {
    MyMoveEffect& effect = make();
    const platform::Tween first = fly(effect);
    world.step(0.125);
    const platform::Tween second =
        effect.Launch({0, 0, 0}, *target, {{0, 500, 0}}, 1.25f, -1, counter("second"));
    EXPECT_FALSE(first);
    // The target stands at (500, 0, 0) but the path ends at (0, 500, 0): a hit there with radius 0
    // shows that arrival is measured to the path's last point, not to the target. Frame 10 instead
    // of 8 shows that a radius set after the launch still counts.
    target->SetRadius(0);
    EXPECT_EQ(frameGone(*shot, 0.125), 10);
    EXPECT_EQ(onStage("hit")[0]->position(), (Vec3{0, 500, 0}));
    EXPECT_EQ(number("return done"), 0) << "released uncalled";
    EXPECT_EQ(number("return second"), 1);
}

TEST_F(MyMoveEffectTest, APathWithoutPointsFailsAfterThePlainLaunch) {
    MyMoveEffect& effect = make();
    EXPECT_THROW(effect.Launch({5, 0, 0}, *target, {}, 1.0f), std::invalid_argument);
    // The exception does not undo the plain launch that came before it: the projectile is placed
    // and its muzzle effect is out, but there is no tween.
    EXPECT_EQ(shot->transform().localPosition, (Vec3{5, 0, 0}));
    EXPECT_EQ(onStage("muzzle").size(), 1u);
    EXPECT_FALSE(effect.tw);
}

// Spawned copies without a particle system go at once and say so; empty
// slots spawn nothing; the flight goes on either way.
TEST_F(MyMoveEffectTest, MissingAndBrokenTemplatesNeverStopTheFlight) {
    MyMoveEffect& effect = make(R"({"components": [{"type": "MyMoveEffect", "fields": {
        "muzzlePrefab": {"name": "bare"}, "hitPrefab": null}}]})");
    fly(effect);
    // The target keeps its default radius, which ends the flight at x = 400, in frame 8.
    EXPECT_EQ(frameGone(*shot, 0.125), 8);
    EXPECT_EQ(number("return done"), 1);
    EXPECT_TRUE(onStage("bare").empty());
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "effect 'bare' has no particle system on its root or first child"}));
}

TEST_F(MyMoveEffectTest, TrailPathsThatNameNothingAreReportedAndSkipped) {
    MyMoveEffect& effect = make(R"({"components": [{"type": "MyMoveEffect", "fields": {
        "trails": ["nobody", "plain"], "hitPrefab": "missing"}}],
        "children": [{"name": "plain"}]})");
    // A path that finds nothing keeps its slot as an empty handle, so the size is still 2.
    ASSERT_EQ(effect.trails.size(), 2u);
    EXPECT_FALSE(effect.trails[0]);
    effect.Launch({0, 0, 0}, *target, counter("done"));
    effect.OnReached();
    world.step(0.125);
    EXPECT_EQ(onStage("plain").size(), 1u) << "a trail without a particle system is only moved";
    // The whole list is compared, so the order counts: hitPrefab is reported before trails
    // although the document names trails first.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "MyMoveEffect.hitPrefab: no bundle to take the template 'missing' from",
                  "MyMoveEffect.trails: no object at 'nobody'"}));
    EXPECT_EQ(number("return done"), 1);
}

class MyMoveEffectLuaTest : public MyMoveEffectTest {
protected:
    MyMoveEffectLuaTest() {
        // The base class has already made the target and the stage that make() needs. A Lua test
        // works on this one projectile throughout.
        setGlobal("fx", &make());
        setGlobal("target", target);
        run("V = Engine.Vector3.New path = {V(500, 0, 0)} hits = 0");
    }
};

TEST_F(MyMoveEffectLuaTest, LaunchFormsByCountAndSecondArgument) {
    struct Case {
        const char* call;
        const char* result;  // count and type of the results
        // The projectile is shared by the cases, so a launch without an order shows the one set
        // before: the sixth case still reads 4, which 4.9 was cut to.
        int order;           // sorting order of the projectile's renderer after it
    } const cases[] = {
        {"fx:Launch(V(0, 0, 0), target, function() hits = hits + 1 end)", "0:nil", 0},
        {"fx:Launch(V(0, 0, 0), target, path, 1.25)", "1:userdata", 0},
        {"fx:Launch(V(0, 0, 0), target, path, 1.25, 0.5)", "1:userdata", 0},
        {"fx:Launch(V(0, 0, 0), 3, target, path, 1.25)", "1:userdata", 3},
        {"fx:Launch(V(0, 0, 0), 4.9, target, path, 1.25, 0.5)", "1:userdata", 4},
        {"fx:Launch(V(0, 0, 0), target, path, 1.25, -1, function() hits = hits + 1 end)",
         "1:userdata", 4},
        {"fx:Launch(V(0, 0, 0), 6, target, path, 1.25, -1, nil)", "1:userdata", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // select('#', ...) tells no result from a single nil, and the inner parentheses turn an
        // empty list into nil so that type() has an argument.
        EXPECT_EQ(value(std::string("(function(...) return select('#', ...) .. ':' .. "
                                    "type((...)) end)(") +
                        c.call + ")"),
                  c.result);
        EXPECT_EQ(shot->getComponent<ParticleRenderer>()->sortingOrder(), c.order);
    }
    // Seven arguments fit only the form with a sorting order in second place; here the target
    // stands there.
    EXPECT_EQ(errorOf("fx:Launch(V(0, 0, 0), target, path, 1, 0, nil, 1)"),
              "invalid arguments to method: MyMoveEffect.Launch");
    EXPECT_EQ(errorOf("fx:Launch(V(0, 0, 0), target)"),
              "invalid arguments to method: MyMoveEffect.Launch");
    EXPECT_NE(errorOf("fx:Launch(V(0, 0, 0), target, {}, 1)").find("the path has no points"),
              std::string::npos);
}

TEST_F(MyMoveEffectLuaTest, TheScriptsHearOfTheEndAndMayChainTheTween) {
    run("tw = fx:Launch(V(0, 0, 0), target, path, 1.25, -1, function() hits = hits + 1 end) "
        "tw:SetDelay(0.25)");
    EXPECT_TRUE(truth("tw:IsActive()"));
    // The delay of 0.25 s, chained after the launch, adds two frames to the eight of an undelayed
    // flight.
    EXPECT_EQ(frameGone(*shot, 0.125), 10) << "two frames later";
    EXPECT_EQ(number("return hits"), 1);
    EXPECT_FALSE(truth("tw:IsActive()"));
    // A second name for the same script object, which outlives the destroyed component and must
    // raise an error when used.
    run("other = fx");
    EXPECT_NE(errorOf("other:OnReached()").find("destroyed"), std::string::npos);
}

TEST_F(MyMoveEffectLuaTest, AnEndCallbackMayDestroyTheShotAndItsStage) {
    setGlobal("shot", shot);
    setGlobal("stage", stage);
    const Handle<SceneObject> stageHandle(stage);
    run("fx:Launch(V(0, 0, 0), target, path, 1.25, -1, function() "
        "  hits = hits + 1 "
        "  Engine.SceneObject.Destroy(shot) "
        "  Engine.SceneObject.Destroy(stage) "
        "end)");
    // The callback destroys the shot during its own arrival, and the stage that holds it; the
    // exact frame does not matter here, just that the shot goes.
    EXPECT_NE(frameGone(*shot, 0.125), 0);
    EXPECT_FALSE(stageHandle) << "in the same pass";
    EXPECT_EQ(number("return hits"), 1);
    EXPECT_EQ(world.find("target"), &target->sceneObject());
}

}  // namespace
}  // namespace keel::test
