/*
 * Checks the quaternion and vector helpers against values worked out by hand. Angles are in
 * degrees, with x as pitch, y as yaw and z as roll, and forward is +z. The tables pair an input
 * with its expected quaternion and also rotate a vector by the result, so a wrong sign or a
 * swapped product order shows up twice. Degenerate input such as zero vectors, opposite directions
 * and a direction along up has its own cases, because the usual cross product gives no axis there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/rotation.h"

namespace keel::platform {
namespace {

constexpr float kEps = 1e-5f;

// q and -q are the same rotation.
void expectSameRotation(const Quat& actual, const Quat& expected) {
    // A negative dot product means the two quaternions have opposite signs overall, so flipping
    // one side compares the nearer pair. For a yaw of 180, (0, -1, 0, 0) then matches (0, 1, 0,
    // 0).
    const float sign = dot(actual, expected) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, kEps);
    EXPECT_NEAR(actual.y * sign, expected.y, kEps);
    EXPECT_NEAR(actual.z * sign, expected.z, kEps);
    EXPECT_NEAR(actual.w * sign, expected.w, kEps);
}

void expectNear(const Vec3& actual, const Vec3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Both the sine and the cosine of 45 degrees, the half angle of a quarter turn.
const float kHalfRoot2 = std::sqrt(0.5f);

struct EulerCase {
    const char* name;
    Vec3 degrees;
    Quat quat;  // worked out by hand: q = qy * qx * qz, qa = (axis sin(a/2), cos(a/2))
    Vec3 forward;
};

TEST(RotationTest, EulerAnglesMatchHandComputedQuaternions) {
    const EulerCase cases[] = {
        {"none", {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 1}},
        {"yaw 90", {0, 90, 0}, {0, kHalfRoot2, 0, kHalfRoot2}, {1, 0, 0}},
        {"pitch 90 looks down", {90, 0, 0}, {kHalfRoot2, 0, 0, kHalfRoot2}, {0, -1, 0}},
        {"roll 90 keeps forward", {0, 0, 90}, {0, 0, kHalfRoot2, kHalfRoot2}, {0, 0, 1}},
        {"yaw 180", {0, 180, 0}, {0, 1, 0, 0}, {0, 0, -1}},
        // qx(30) * qz(60) = (0.224144, -0.129410, 0.482963, 0.836516), then qy(45) in front.
        {"30, 45, 60",
         {30, 45, 60},
         {0.391904f, 0.200562f, 0.360424f, 0.822363f},
         {0.612372f, -0.5f, 0.612372f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = fromEuler(c.degrees);
        expectSameRotation(q, c.quat);
        expectNear(rotate(q, kForward), c.forward);
        // The tolerance is wider because the result is in degrees: an error of 1e-5 radians is
        // already about 6e-4 degrees.
        expectNear(eulerAngles(q), c.degrees, 1e-3f);
    }
}

TEST(RotationTest, EulerAnglesComeBackWrappedToAFullTurn) {
    expectNear(eulerAngles(fromEuler({-30, 0, 0})), {330, 0, 0}, 1e-3f);
    expectNear(eulerAngles(fromEuler({0, -90, 0})), {0, 270, 0}, 1e-3f);
    // 400 - 360 = 40. The half angle is 200 instead of 20, so the quaternion is the negative of
    // the one for 40 and has to give the same angles.
    expectNear(eulerAngles(fromEuler({0, 0, 400})), {0, 0, 40}, 1e-3f);
    // Pitched straight down the roll folds into the yaw.
    expectNear(eulerAngles(fromEuler({90, 30, 0})), {90, 30, 0}, 1e-2f);
}

TEST(RotationTest, ProductAppliesTheRightRotationFirst) {
    const Quat yaw = fromEuler({0, 90, 0});
    const Quat pitch = fromEuler({90, 0, 0});
    // Pitch first: forward goes down, the yaw leaves it there.
    expectNear(rotate(yaw * pitch, kForward), {0, -1, 0});
    // Yaw first: forward goes right, the pitch about x leaves it there.
    expectNear(rotate(pitch * yaw, kForward), {1, 0, 0});
    expectSameRotation(yaw * inverse(yaw), Quat{});
    expectNear(rotate(inverse(yaw), {1, 0, 0}), kForward);
}

TEST(RotationTest, RotatingByTheIdentityIsExact) {
    // Floats near 1e7 are a whole unit apart, so a calculation that added the large component to a
    // small one and took it away again would lose the digits of 1.1. The comparison is exact for
    // that reason.
    const Vec3 v{1.1f, -2.3f, 1e7f};
    EXPECT_EQ(rotate(Quat{}, v), v);
}

TEST(RotationTest, LookRotationTurnsForwardOntoTheDirection) {
    // The directions need not have unit length. For (1, 0, 1) the turn is 45 about y, giving sin
    // 22.5 = 0.382683 and cos 22.5 = 0.923880.
    struct Case {
        const char* name;
        Vec3 forward;
        Quat expected;
    } const cases[] = {
        {"ahead", {0, 0, 5}, {0, 0, 0, 1}},
        {"right", {3, 0, 0}, {0, kHalfRoot2, 0, kHalfRoot2}},
        {"behind", {0, 0, -1}, {0, 1, 0, 0}},
        {"right and ahead", {1, 0, 1}, {0, 0.382683f, 0, 0.923880f}},
        {"up and ahead: pitch -45", {0, 1, 1}, {-0.382683f, 0, 0, 0.923880f}},
        // Along up: the shortest turn of z, a pitch of 90.
        {"straight down", {0, -2, 0}, {kHalfRoot2, 0, 0, kHalfRoot2}},
        {"zero", {0, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = lookRotation(c.forward);
        expectSameRotation(q, c.expected);
        // A zero direction yields the identity, which leaves forward where it is, so there is no
        // direction to compare with.
        if (c.forward.length() > 0)
            expectNear(rotate(q, kForward), normalized(c.forward));
    }
}

TEST(RotationTest, LookRotationKeepsUpAsNearAsItCan) {
    // Here up is perpendicular to the direction, so both can be met exactly.
    const Quat q = lookRotation({1, 0, 0}, {0, 0, 1});
    expectNear(rotate(q, kForward), {1, 0, 0});
    expectNear(rotate(q, kUp), {0, 0, 1});
}

TEST(RotationTest, FromToRotationIsTheShortestTurn) {
    struct Case {
        const char* name;
        Vec3 from, to;
        Quat expected;
    } const cases[] = {
        // axis up x (0, 0, -1) = (-1, 0, 0), 1 + dot = 1: a turn of -90 about x.
        {"up onto back", {0, 1, 0}, {0, 0, -1}, {-kHalfRoot2, 0, 0, kHalfRoot2}},
        {"forward onto right", {0, 0, 2}, {5, 0, 0}, {0, kHalfRoot2, 0, kHalfRoot2}},
        {"same way", {1, 1, 0}, {2, 2, 0}, {0, 0, 0, 1}},
        {"zero", {0, 0, 0}, {1, 0, 0}, {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = fromToRotation(c.from, c.to);
        expectSameRotation(q, c.expected);
        // A zero vector has no direction to turn, and its row expects the identity.
        if (c.from.length() > 0)
            expectNear(rotate(q, normalized(c.from)), normalized(c.to));
    }
}

TEST(RotationTest, FromToRotationOfOppositeDirectionsIsHalfATurn) {
    // For opposite vectors the cross product is zero and any perpendicular axis is a correct
    // answer, so the test checks the turned vector and the 180 degree angle, not one particular
    // quaternion. Trying x, y and z shows that no fixed helper axis fails by being parallel to the
    // input.
    for (const Vec3 from : {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, -1}}) {
        const Vec3 to = from * -1.0f;
        const Quat q = fromToRotation(from, to);
        expectNear(rotate(q, from), to);
        EXPECT_NEAR(angleBetween(q, Quat{}), 180.0f, 1e-3f);
    }
}

TEST(RotationTest, AngleAxisAndAngleBetween) {
    // The axis has length 2 and must be normalized before use; without that the quaternion would
    // not be a unit one.
    expectSameRotation(angleAxis(90, {0, 2, 0}), fromEuler({0, 90, 0}));
    // A zero axis gives the identity whatever the angle.
    expectSameRotation(angleAxis(45, {0, 0, 0}), Quat{});
    EXPECT_NEAR(angleBetween(fromEuler({0, 30, 0}), fromEuler({0, 100, 0})), 70.0f, 1e-3f);
}

TEST(RotationTest, VectorHelpers) {
    EXPECT_EQ(cross(kRight, kUp), kForward);
    EXPECT_EQ(cross(kUp, kForward), kRight);
    // 4 - 10 + 18 = 12.
    EXPECT_EQ(dot(Vec3{1, 2, 3}, Vec3{4, -5, 6}), 12.0f);
    EXPECT_EQ(scaled(Vec3{1, 2, 3}, Vec3{2, 0.5f, -1}), (Vec3{2, 1, -3}));
    EXPECT_EQ(normalized(Vec3{0, 0, 0}), (Vec3{}));
    EXPECT_EQ(normalized(Vec3{0, 4, 0}), kUp);
    // A zero quaternion cannot be scaled to length 1, so it becomes the identity, while a zero
    // vector stays zero.
    EXPECT_EQ(normalized(Quat{0, 0, 0, 0}), Quat{});
}

}  // namespace
}  // namespace keel::platform
