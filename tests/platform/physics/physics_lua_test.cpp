/*
 * Checks that scripts can read and set the gravity through Engine.Physics, and that a refused
 * value leaves the earlier one in place. The value lives in shared PhysicsSettings, so the fixture
 * puts it back after the test.
 */
#include <gtest/gtest.h>

#include <string>

#include "../lua_modules/engine_fixture.h"
#include "platform/physics/lua/physics_lua.h"
#include "platform/physics/physics.h"

namespace keel::platform {
namespace {

class PhysicsLuaTest : public testing::EngineFixture {
protected:
    PhysicsLuaTest() { registerEnginePhysics(vm); }
    ~PhysicsLuaTest() override { PhysicsSettings::shared().gravity = saved_; }

private:
    // Read while the fixture is built, before the test body can change it.
    Vec3 saved_ = PhysicsSettings::shared().gravity;
};

// Nothing is simulated: the gravity is kept for the scripts that set it.
TEST_F(PhysicsLuaTest, KeepsAFiniteGravity) {
    EXPECT_EQ(value("Engine.Physics.gravity"), "(0, -9.81, 0)");
    run("Engine.Physics.gravity = Engine.Vector3.New(0, -1, 0)");
    EXPECT_EQ(PhysicsSettings::shared().gravity, (Vec3{0, -1, 0}));
    // In Lua 0/0 gives NaN and 1/0 infinity.
    for (const char* refused : {"Engine.Vector3.New(0/0, 0, 0)", "Engine.Vector3.New(0, 1/0, 0)"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(errorOf(std::string("Engine.Physics.gravity = ") + refused),
                  "Engine.Physics.gravity expects finite numbers");
    }
    EXPECT_NE(errorOf("Engine.Physics.gravity = 5"), "<no error>");
    EXPECT_EQ(PhysicsSettings::shared().gravity, (Vec3{0, -1, 0}));
}

}  // namespace
}  // namespace keel::platform
