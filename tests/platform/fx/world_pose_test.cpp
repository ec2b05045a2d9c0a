/*
 * Checks the conversion between local and world poses for objects in a parent chain. The fixture
 * gives the parent an offset, a quarter turn and a scale of 2, so leaving out one of the steps, or
 * taking them in the wrong order, changes the numbers. Going up, a local point is scaled, then
 * rotated, then moved; setting a world value undoes these steps in reverse. The later tests cover
 * a zero scale, reparenting in both directions and a parent that is refused.
 */
#include <gtest/gtest.h>

#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

namespace keel::platform {
namespace {

void expectNear(const Vec3& actual, const Vec3& expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void expectSameRotation(const Quat& actual, const Quat& expected) {
    // The tolerance is a hundredth of a degree.
    EXPECT_NEAR(angleBetween(actual, expected), 0.0f, 1e-2f);
}

// parent at (10, 0, 0), turned 90 about y, scaled 2.
class WorldPoseTest : public ::testing::Test {
protected:
    WorldPoseTest() {
        parent.transform().localPosition = {10, 0, 0};
        parent.transform().localRotation = fromEuler({0, 90, 0});
        parent.transform().localScale = {2, 2, 2};
    }

    // Members are initialized in the order they are declared: the world has to exist before the
    // objects made in it, and the parent before the child that is attached to it.
    World world;
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
};

TEST_F(WorldPoseTest, ChildPoseGoesThroughTheParentsScaleRotationAndPosition) {
    child.transform().localPosition = {1, 0, 0};
    child.transform().localRotation = fromEuler({0, 90, 0});
    // (10, 0, 0) + yaw90 * (2, 0, 0); yaw 90 takes x to -z.
    expectNear(worldPosition(child), {10, 0, -2});
    expectNear(child.position(), {10, 0, -2});
    // Yaws about the same axis add up: 90 + 90 = 180, which also turns forward to -z and right to
    // -x below.
    expectSameRotation(worldRotation(child), fromEuler({0, 180, 0}));
    expectNear(forwardOf(child), {0, 0, -1});
    expectNear(upOf(child), {0, 1, 0});
    expectNear(rightOf(child), {-1, 0, 0});
    EXPECT_EQ(lossyScale(child), (Vec3{2, 2, 2}));
    // A point one unit ahead of the child, in its space.
    expectNear(transformPoint(child, {0, 0, 1}), {10, 0, -4});
    expectNear(inverseTransformPoint(child, {10, 0, -4}), {0, 0, 1});
}

TEST_F(WorldPoseTest, ScalesCompoundDownAChain) {
    // Without the rotation the chain runs along x, and the small whole numbers allow exact
    // comparison.
    parent.transform().localRotation = {};
    child.transform().localPosition = {1, 0, 0};
    child.transform().localScale = {3, 3, 3};
    SceneObject& grandchild = world.createObject("grandchild", &child);
    grandchild.transform().localPosition = {1, 0, 0};
    // 10 + 2 * (1 + 3 * 1).
    EXPECT_EQ(worldPosition(grandchild), (Vec3{18, 0, 0}));
    EXPECT_EQ(grandchild.position(), (Vec3{18, 0, 0}));
    EXPECT_EQ(lossyScale(grandchild), (Vec3{6, 6, 6}));
    // The child sits at 10 + 2 * 1 = 12 and the scales compound to 6, so the local position is (21
    // - 12) / 6 = 1.5 and 6 / 6 = 1.
    grandchild.setPosition({21, 6, 0});
    EXPECT_EQ(grandchild.transform().localPosition, (Vec3{1.5f, 1, 0}));
}

TEST_F(WorldPoseTest, SettingWorldValuesSetsTheLocalOnes) {
    setWorldPosition(child, {10, 0, -2});
    expectNear(child.transform().localPosition, {1, 0, 0});
    setWorldRotation(child, fromEuler({0, 180, 0}));
    expectSameRotation(child.transform().localRotation, fromEuler({0, 90, 0}));
    // The offset from the parent is (0, 4, 0), halved by the scale to 2. No world rotation under a
    // yaw of 90 needs a local yaw of -90, which is 270.
    setWorldPose(child, {{10, 4, 0}, Quat{}});
    expectNear(child.transform().localPosition, {0, 2, 0});
    expectSameRotation(child.transform().localRotation, fromEuler({0, 270, 0}));

    setForward(child, {1, 0, 0});
    expectNear(forwardOf(child), {1, 0, 0});
    setLocalEulerAngles(child, {0, 0, 45});
    expectNear(localEulerAngles(child), {0, 0, 45}, 1e-3f);
}

TEST_F(WorldPoseTest, ZeroScaleGivesZeroRatherThanInfinity) {
    // Turned back by the parent's yaw, the offset (10, 0, 0) lies along z, leaving about 0 for x.
    // Dividing that by a scale of 0 would give NaN or infinity, which would then spread to later
    // poses.
    parent.transform().localScale = {0, 2, 2};
    setWorldPosition(child, {20, 0, 0});
    EXPECT_EQ(child.transform().localPosition.x, 0.0f);
    EXPECT_EQ(child.transform().localPosition.y, 0.0f);
}

TEST_F(WorldPoseTest, ReparentingKeepsTheWorldPose) {
    SceneObject& loose = world.createObject("loose");
    loose.transform().localPosition = {5, 0, 0};
    setParentKeepingWorldPose(loose, &parent);
    EXPECT_EQ(loose.parent(), &parent);
    // yaw -90 * ((5, 0, 0) - (10, 0, 0)) / 2: -x goes to -z.
    expectNear(loose.transform().localPosition, {0, 0, -2.5f});
    expectSameRotation(loose.transform().localRotation, fromEuler({0, 270, 0}));
    expectNear(loose.transform().localScale, {0.5f, 0.5f, 0.5f});
    expectNear(worldPosition(loose), {5, 0, 0});
    expectSameRotation(worldRotation(loose), Quat{});
    expectNear(lossyScale(loose), {1, 1, 1});

    // Without a parent the local values are the world values, so the original pose comes back.
    setParentKeepingWorldPose(loose, nullptr);
    EXPECT_EQ(loose.parent(), nullptr);
    expectNear(loose.transform().localPosition, {5, 0, 0});
    expectSameRotation(loose.transform().localRotation, Quat{});
    expectNear(loose.transform().localScale, {1, 1, 1});
}

TEST_F(WorldPoseTest, ARefusedParentChangesNothing) {
    child.transform().localPosition = {1, 2, 3};
    setParentKeepingWorldPose(parent, &child);  // would make a cycle
    // The refusal has to leave the local values alone as well: rewriting them for a parent that is
    // then not set would move the object.
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_EQ(parent.transform().localPosition, (Vec3{10, 0, 0}));
    EXPECT_EQ(parent.transform().localScale, (Vec3{2, 2, 2}));
}

}  // namespace
}  // namespace keel::platform
