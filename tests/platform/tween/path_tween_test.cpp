/*
 * Flies a scene object along paths and checks where it stands after given frames. The tests start
 * a path through the fixture's engine, advance the shared world with fly() or frames(), then read
 * the object's local position or rotation back. Most flights use linear easing and binary
 * fractions of a second, so that positions can be compared exactly; the curved path and the
 * rotations need tolerances. The last test calls the rotation helpers directly, without a world.
 */
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/scene/rotation.h"
#include "platform/scene/scene_object.h"
#include "tween_fixture.h"

namespace keel::platform {
namespace {

using Points = std::vector<Vec3>;

class PathTweenTest : public testing::TweenFixture {
protected:
    PathOptions linearEase() {
        PathOptions options;
        options.resolution = 10;
        return options;
    }

    // Positions after each of count frames of dt.
    Points fly(int count, double dt) {
        // Every position is read after its world step, so the starting point is not in the result
        // and the first entry already includes dt of travel.
        Points seen;
        for (int i = 0; i < count; ++i) {
            world.step(dt);
            seen.push_back(object.transform().localPosition);
        }
        return seen;
    }

    // The fixture base is constructed before this member, so world already exists here. Several
    // tests rely on the object starting at the origin.
    SceneObject& object = world.createObject("projectile");
};

// One frame covers 500 * 0.125 = 62.5, which a float holds exactly, so EXPECT_EQ needs no
// tolerance. The eighth frame reaches 1.0 s and also ends the tween.
TEST_F(PathTweenTest, AStraightPathIsTravelledExactlyLinearlyToItsLastPoint) {
    Tween tween = engine.localPath(object, {{500, 0, 0}}, 1.0).setEase(Ease::Linear);
    Points expected;
    for (int i = 1; i <= 8; ++i)
        expected.push_back({62.5f * static_cast<float>(i), 0, 0});
    EXPECT_EQ(fly(8, 0.125), expected);
    EXPECT_FALSE(tween.alive());
}

// Progress is measured by length, not by segment. The path is 400 long, so a quarter of the time
// covers 100, just reaching the first point; equal time per segment would give 50 there.
TEST_F(PathTweenTest, UnevenPointsOnALineKeepOneSpeed) {
    object.transform().localPosition = {0, 0, 0};
    engine.localPath(object, {{100, 0, 0}, {400, 0, 0}}, 1.0).setEase(Ease::Linear);
    EXPECT_EQ(fly(4, 0.25), (Points{{100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}}));
}

// The legs are 40 and 30 long, 70 together, so a frame covers 8.75. The fifth frame stands at
// 43.75, which is 3.75 into the second leg: the corner costs no time and loses no distance.
TEST_F(PathTweenTest, ALinearPathInThreeDimensions) {
    object.transform().localPosition = {0, 0, 0};
    PathOptions options;
    options.type = PathType::Linear;
    engine.localPath(object, {{0, 0, 40}, {0, 30, 40}}, 1.0, options).setEase(Ease::Linear);
    EXPECT_EQ(fly(7, 0.125), (Points{{0, 0, 8.75f},
                                     {0, 0, 17.5f},
                                     {0, 0, 26.25f},
                                     {0, 0, 35},
                                     {0, 3.75f, 40},
                                     {0, 12.5f, 40},
                                     {0, 21.25f, 40}}));
}

// A curve can only be near constant speed, so each of the 64 steps may differ from the mean by 2
// percent. The path closes on its starting point, and that last position must still be exact.
TEST_F(PathTweenTest, ACurvedPathAtConstantSpeed) {
    const Points corners{{100, 0, 0}, {100, 100, 50}, {0, 100, 0}, {0, 0, 0}};
    PathOptions options;
    options.resolution = 40;
    engine.localPath(object, corners, 1.0, options).setEase(Ease::Linear);
    Points seen = fly(64, 1.0 / 64);
    std::vector<double> steps;
    Vec3 last{0, 0, 0};
    for (const Vec3& p : seen) {
        steps.push_back((p - last).length());
        last = p;
    }
    double mean = 0;
    for (double s : steps)
        mean += s;
    mean /= static_cast<double>(steps.size());
    for (double s : steps)
        EXPECT_NEAR(s, mean, mean * 0.02);
    EXPECT_EQ(seen.back(), (Vec3{0, 0, 0}));
    // It passes through the corners (well within a step of each).
    for (const Vec3& corner : corners) {
        double nearest = 1e9;
        for (const Vec3& p : seen)
            nearest = std::min(nearest, static_cast<double>((p - corner).length()));
        EXPECT_LT(nearest, mean);
    }
}

// The start point is taken when the delay ends, not when the tween is made. Two frames of 0.25 use
// up the 0.5 s delay with nothing left over, so the flight's first update stands at the new
// position. That update counts too, which makes three; the frame spent waiting adds none.
TEST_F(PathTweenTest, DelayStandsStillAndThePathStartsWhereTheObjectThenIs) {
    object.transform().localPosition = {7, 7, 7};
    int updates = 0;
    engine.localPath(object, {{100, 0, 0}}, 1.0).setEase(Ease::Linear).setDelay(0.5).onUpdate([&] {
        ++updates;
    });
    frames(1, 0.25);
    EXPECT_EQ(object.transform().localPosition, (Vec3{7, 7, 7}));
    object.transform().localPosition = {0, 0, 0};
    // The delay runs out in the second frame: the flight starts from here.
    EXPECT_EQ(fly(3, 0.25), (Points{{0, 0, 0}, {25, 0, 0}, {50, 0, 0}}));
    EXPECT_EQ(updates, 3);
}

TEST_F(PathTweenTest, OrientsAlongThePathWithLookAhead) {
    PathOptions options;
    options.lookAhead = 0.01f;
    engine.localPath(object, {{100, 0, 0}}, 1.0, options).setEase(Ease::Linear);
    frames(1, 0.25);
    const Quat r = object.transform().localRotation;  // +z turned onto +x: 90 degrees about y
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(r.z, 0, 1e-6);
    EXPECT_NEAR(r.w, std::sqrt(0.5), 1e-6);
    frames(3, 0.25);  // at the end it keeps the last stretch's direction
    EXPECT_NEAR(object.transform().localRotation.y, std::sqrt(0.5), 1e-6);

    // The next path starts from wherever the object is, so position and rotation are both reset.
    // Travel along +z needs no turn, hence the identity rotation with w = 1.
    object.transform().localPosition = {0, 0, 0};
    object.transform().localRotation = {};
    engine.localPath(object, {{0, 0, 100}}, 1.0, options);
    frames(1, 0.25);
    EXPECT_NEAR(object.transform().localRotation.w, 1, 1e-6);
}

TEST_F(PathTweenTest, NoOrientationWithoutLookAhead) {
    engine.localPath(object, {{100, 0, 0}}, 1.0);
    frames(2, 0.25);
    EXPECT_EQ(object.transform().localRotation, Quat{});
}

// The fourth frame reaches 0.5 s and runs both callbacks. onUpdate must already see the exact end
// point there, so code that follows the object by updates does not miss the arrival.
TEST_F(PathTweenTest, TheLastUpdateStandsOnTheLastPointBeforeCompletion) {
    std::vector<Vec3> atUpdate;
    Vec3 atComplete;
    Tween tween = engine.localPath(object, {{30, 0, 0}, {170, 10, 3}}, 0.5);
    tween.setEase(Ease::Linear)
        .onUpdate([&] { atUpdate.push_back(object.transform().localPosition); })
        .onComplete([&] { atComplete = object.transform().localPosition; });
    frames(4, 0.125);
    ASSERT_EQ(atUpdate.size(), 4u);
    EXPECT_EQ(atUpdate.back(), (Vec3{170, 10, 3}));
    EXPECT_EQ(atComplete, (Vec3{170, 10, 3}));
}

// A quarter of the way is 25, and the object stays there: a plain kill neither jumps to the end
// nor calls onComplete.
TEST_F(PathTweenTest, KillWithoutCompletingStopsWhereItIs) {
    int completed = 0;
    Tween tween =
        engine.localPath(object, {{100, 0, 0}}, 1.0).setEase(Ease::Linear).onComplete([&] {
            ++completed;
        });
    frames(1, 0.25);
    tween.kill();
    frames(4, 0.25);
    EXPECT_EQ(object.transform().localPosition, (Vec3{25, 0, 0}));
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(engine.isTweening(&object));
}

// The single call is the update of the first frame. Once the object is destroyed the tween dies
// without a further update or a completion, so callbacks cannot touch an object that is gone.
TEST_F(PathTweenTest, ADestroyedObjectEndsItsPathSilently) {
    int calls = 0;
    Tween tween =
        engine.localPath(object, {{100, 0, 0}}, 1.0).onUpdate([&] { ++calls; }).onComplete([&] {
            ++calls;
        });
    frames(1, 0.25);
    world.destroy(object);
    frames(4, 0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(tween.alive());
}

// The second loop is shifted by the distance of the first, so it runs from 10 to 20 instead of
// going back to 0.
TEST_F(PathTweenTest, IncrementalLoopsCarryOn) {
    engine.localPath(object, {{10, 0, 0}}, 1.0)
        .setEase(Ease::Linear)
        .setLoops(2, LoopType::Incremental);
    EXPECT_EQ(fly(4, 0.5), (Points{{5, 0, 0}, {10, 0, 0}, {15, 0, 0}, {20, 0, 0}}));
}

// The refusal comes before anything is registered, so no half-made tween stays in the engine.
TEST_F(PathTweenTest, APathWithoutPointsIsRefused) {
    EXPECT_THROW(engine.localPath(object, {}, 1.0), std::invalid_argument);
    EXPECT_EQ(engine.liveCount(), 0u);
}

// Taken literally, 1 << 30 asks for over a billion samples. The path must still be built in
// bounded work and end on its last point.
TEST_F(PathTweenTest, AHugeResolutionIsBounded) {
    PathOptions options;
    options.resolution = 1 << 30;
    engine.localPath(object, {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, 0.5, options);
    frames(2, 0.25);
    EXPECT_EQ(object.transform().localPosition, (Vec3{3, 0, 0}));
}

// Half a turn may come out with either sign of y, as q and -q are the same rotation, hence the
// abs. Looking along the up axis leaves the roll open, so that case checks just for unit length.
// The side-scroller mode turns +x onto the direction, here 90 degrees about z, while the top-down
// mode finds no heading in {0, 5, 0} and returns false.
TEST(LookRotationTest, TurnsZOntoForward) {
    const Quat q = lookRotation({0, 0, -1});  // half a turn about y
    EXPECT_NEAR(std::abs(q.y), 1, 1e-6);
    const Quat up = lookRotation({0, 1, 0});  // along the up axis: still a rotation
    EXPECT_NEAR(up.x * up.x + up.y * up.y + up.z * up.z + up.w * up.w, 1, 1e-6);
    Quat side;
    ASSERT_TRUE(orientAlong({0, 5, 0}, PathMode::Sidescroller2D, side));
    EXPECT_NEAR(side.z, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(side.w, std::sqrt(0.5), 1e-6);
    Quat flat;
    EXPECT_FALSE(orientAlong({0, 5, 0}, PathMode::TopDown2D, flat));
}

}  // namespace
}  // namespace keel::platform
