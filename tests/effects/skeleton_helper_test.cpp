/*
 * Calls SkeletonHelper mostly from Lua and then reads the C++ components to see what changed. The
 * fixture builds the scene and publishes its skeletons as the globals sa, sb and bare. A test runs
 * a script line, steps the world where time matters, and compares sorting, track, pose or material
 * values. Because sa and sb start from one material, a change leaking from one to the other shows
 * up, while bare draws out the error texts.
 */
#include <memory>
#include <string>
#include <vector>

#include "effects/skeleton_helper.h"
#include "effects_fixture.h"
#include "platform/lua/lua_class.h"
#include "platform/scene/scene_object.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/tween/lua/tween_lua.h"

namespace keel::test {
namespace {

using platform::Material;
using platform::SkeletonAnimation;
using platform::SkeletonRenderer;

// Two skeletons whose renderers share one material, and a third without a
// renderer.
class SkeletonHelperTest : public EffectsFixture {
protected:
    SkeletonHelperTest() {
        platform::ClassBinder<SkeletonAnimation>(vm.classes(), "SkeletonAnimation")
            .base<platform::Component>();
        shared = std::make_shared<Material>("skin");
        // This is the single write that the hit flash test later expects to find counted on the
        // shared material.
        shared->setFloat(SkeletonHelper::kFillPhase, 0);
        for (SkeletonAnimation** skeleton : {&a, &b}) {
            // Both pointers start null, which makes the name test work. In the first pass a is
            // compared with itself and gives "a"; in the second b is still null while a is set,
            // giving "b".
            platform::SceneObject& object = world.createObject(*skeleton == a ? "a" : "b");
            *skeleton = &object.addComponent<SkeletonAnimation>();
            (*skeleton)->setData({{{"idle", 1.0, {}}, {"attack", 0.5, {}}}});
            object.addComponent<SkeletonRenderer>().setSharedMaterials({shared});
        }
        bare = &world.createObject("bare").addComponent<SkeletonAnimation>();
        setGlobal("sa", a);
        setGlobal("sb", b);
        setGlobal("bare", bare);
    }
    // Reads through the renderer rather than through shared, since a flash moves the renderer's
    // value while the shared material stays as it was.
    float fill(SkeletonAnimation& skeleton) {
        return skeleton.renderer()->materials()[0]->getFloat(SkeletonHelper::kFillPhase);
    }

    std::shared_ptr<Material> shared;
    SkeletonAnimation* a = nullptr;
    SkeletonAnimation* b = nullptr;
    SkeletonAnimation* bare = nullptr;
};

TEST_F(SkeletonHelperTest, SortingGoesToTheSkeletonsRenderer) {
    // Lua passes 7.9 as a fraction and the order is cut to 7, not rounded to 8.
    run("SkeletonHelper.SetSortLayer(sa, 'Front') SkeletonHelper.SetSortOrder(sa, 7.9)");
    EXPECT_EQ(a->renderer()->sortingLayerName(), "Front");
    EXPECT_EQ(a->renderer()->sortingOrder(), 7);
    EXPECT_EQ(b->renderer()->sortingOrder(), 0);
    EXPECT_EQ(errorOf("SkeletonHelper.SetSortOrder(bare, 1)"),
              "SkeletonHelper.SetSortOrder: 'bare' has no SkeletonRenderer");
    EXPECT_EQ(errorOf("SkeletonHelper.SetSortLayer(bare, 'x')"),
              "SkeletonHelper.SetSortLayer: 'bare' has no SkeletonRenderer");
}

TEST_F(SkeletonHelperTest, ResumeAlwaysGoesBackToOne) {
    // Starting from 2 rather than 1 separates a reset to 1 from a restore of the speed before the
    // pause.
    a->timeScale = 2;
    run("SkeletonHelper.Pause(sa)");
    EXPECT_EQ(a->timeScale, 0);
    run("SkeletonHelper.Resume(sa)");
    EXPECT_EQ(a->timeScale, 1);
}

TEST_F(SkeletonHelperTest, PlayWithAndWithoutRefresh) {
    // After the animation name the script arguments are loop, refresh and track, the last three
    // optional. A track of 2.5 lands on track 2, and a refresh costs one mesh build on track 0 and
    // track 1 alike.
    struct Case {
        const char* call;
        int track;
        bool loop;
        const char* pose;  // the pose shown before the next frame
        int meshBuilds;
    } const cases[] = {
        {"SkeletonHelper.Play(sa, 'attack')", 0, false, "", 0},
        {"SkeletonHelper.Play(sa, 'attack', true)", 0, true, "", 0},
        {"SkeletonHelper.Play(sa, 'attack', true, true)", 0, true, "attack", 1},
        {"SkeletonHelper.Play(sa, 'idle', false, false, 2.5)", 2, false, "", 0},
        {"SkeletonHelper.Play(sa, 'idle', true, true, 1)", 1, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Clears what the previous row left playing. The build count is taken after the
        // zero-length update, so a build made by this reset isn't charged to the call.
        a->state().clearTracks();
        a->updateBy(0);
        const int builds = a->meshBuildCount();
        run(c.call);
        const auto entry = a->state().getCurrent(c.track);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->loop, c.loop);
        EXPECT_EQ(entry->trackTime, 0.0);
        EXPECT_EQ(a->poseAnimation(), c.pose);
        EXPECT_EQ(a->meshBuildCount() - builds, c.meshBuilds);
    }
    // Without refresh the new pose shows from the next update on.
    run("SkeletonHelper.Play(sa, 'attack')");
    world.step(0.25);
    EXPECT_EQ(a->poseAnimation(), "attack");
    EXPECT_EQ(a->poseTime(), 0.25);
    EXPECT_NE(errorOf("SkeletonHelper.Play(sa, 'nothing')").find("animation not found: nothing"),
              std::string::npos);
    EXPECT_EQ(errorOf("SkeletonHelper.Play(sa)"),
              "invalid arguments to method: SkeletonHelper.Play");
}

// Out-quadratic from 0.4 to 0 over 0.25 s in 0.125 s frames: 0.4 - 0.4 * 0.75, then 0.
TEST_F(SkeletonHelperTest, AHitFlashChangesOnlyThatSkeleton) {
    run("tw = SkeletonHelper.CreateHitAni(sa, 0.25)");
    EXPECT_EQ(value("type(tw)"), "userdata");
    std::vector<float> steps;
    // The 0.25 s tween is over after two frames; the third shows that the value stays at 0 before
    // the tween is asked whether it is active.
    for (int i = 0; i < 3; ++i) {
        world.step(0.125);
        steps.push_back(fill(*a));
        EXPECT_EQ(fill(*b), 0.0f);
    }
    EXPECT_EQ(steps, (std::vector<float>{0.1f, 0, 0}));
    EXPECT_EQ(shared->floatWrites(SkeletonHelper::kFillPhase), 1) << "only the first set";
    EXPECT_FALSE(truth("tw:IsActive()"));

    // The third argument is the starting fill. Halfway through, out-quadratic has covered 1 - 0.5
    // * 0.5 = 0.75, so 1 - 1 * 0.75 leaves 0.25.
    run("tw = SkeletonHelper.CreateHitAni(sb, 0.25, 1)");
    world.step(0.125);
    EXPECT_EQ(fill(*b), 0.25f);
    EXPECT_EQ(fill(*a), 0.0f);
    EXPECT_EQ(errorOf("SkeletonHelper.CreateHitAni(bare, 1)"),
              "SkeletonHelper.CreateHitAni: 'bare' has no SkeletonRenderer");
}

TEST_F(SkeletonHelperTest, AFlashWhoseRendererWentStepsNothing) {
    const platform::Tween tween = SkeletonHelper::CreateHitAni(*a, 0.5f);
    // The renderer goes before the tween's first step. The nine steps that follow cover 1.125 s,
    // well past the 0.5 s duration, so the tween must have ended without logging an error.
    world.destroy(*a->renderer());
    world.step(0.125);
    for (int i = 0; i < 8; ++i)
        world.step(0.125);
    EXPECT_FALSE(tween);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SkeletonHelperTest, NewGivesAnObject) {
    EXPECT_EQ(value("type(SkeletonHelper.New())"), "userdata");
}

}  // namespace
}  // namespace keel::test
