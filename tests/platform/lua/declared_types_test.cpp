/*
 * Checks classes that are declared by path and registered only once a script needs them. A
 * declaration pairs a group of types with a build function; after install, the first use of an
 * object runs its group's build and the object takes the resulting class as its metatable. The
 * tests cover first use by read and by write, a base that is already bound, a build that leaves
 * its class out, and duplicate declarations.
 */
#include "platform/lua/declared_types.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "support/lua_script_helpers.h"

namespace keel::platform::testing {
namespace {

class Lamp : public Component {
public:
    std::string typeName() const override { return "Lamp"; }
    double brightness = 0.5;
};
class Switch : public Component {};

// A base of methods only, whose objects find methods by a cheaper path.
class Plug : public Object {
public:
    int Wire() const { return 3; }
};
class SmartPlug : public Plug {
public:
    int Dim() const { return 7; }
};

// Component has to be registered before this runs, because it is named as the base.
void registerLamp(ClassRegistry& registry) {
    ClassBinder<Lamp>(registry, "Test.Lamp")
        .base<Component>()
        .variable("brightness", &Lamp::brightness);
}

// A VM where Lamp and Switch are declared, each in a group of its own; the
// build of Switch's group forgets it. The scripts hold one of each.
class LampVm : public keel::test::LuaScriptHelpers {
public:
    LampVm() {
        // Supplies Component, which registerLamp builds on.
        registerEngineBaseClasses(vm.classes());
        auto types = std::make_shared<DeclaredTypes>();
        types->declare({DeclaredTypes::type<Lamp>("Test.Lamp")}, &registerLamp);
        types->declare({DeclaredTypes::type<Switch>("Test.Switch")}, [](ClassRegistry&) {});
        DeclaredTypes::install(vm, types);
        SceneObject& object = world.createObject("lamp");
        lamp = &object.addComponent<Lamp>();
        // Both components are handed over after install but before their groups are built.
        setGlobal("lamp", *lamp);
        setGlobal("switch", object.addComponent<Switch>());
    }

    // Declared before vm and so destroyed after it: the components still exist while the VM shuts
    // down.
    World world;
    LuaVm vm;
    Lamp* lamp = nullptr;

protected:
    LuaVm& scriptVm() override { return vm; }
};

TEST(DeclaredTypesTest, AnObjectHandedBeforeItsClassTakesItsClassOnFirstUse) {
    struct Case {
        const char* firstUse;
        double brightness;
    } const cases[] = {
        {"seen = lamp.brightness", 0.5},
        {"lamp.brightness = 2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstUse);
        // First use happens once per VM, so each case needs a new one.
        LampVm fresh;
        // rawget skips metamethods, so looking for the class does not itself cause it to be built.
        EXPECT_TRUE(fresh.truth("rawget(Test, 'Lamp') == nil"));
        fresh.run(c.firstUse);
        EXPECT_EQ(fresh.lamp->brightness, c.brightness);
        EXPECT_TRUE(fresh.truth("rawequal(getmetatable(lamp), Test.Lamp)"));
        EXPECT_EQ(fresh.number("return lamp.brightness"), c.brightness);
    }
}

TEST(DeclaredTypesTest, AnObjectHandedAsABaseOfMethodsOnlyTakesItsClassToo) {
    LuaVm vm;
    ClassBinder<Plug>(vm.classes(), "Plug").method<&Plug::Wire>("Wire");
    auto types = std::make_shared<DeclaredTypes>();
    types->declare({DeclaredTypes::type<SmartPlug>("Test.SmartPlug")}, [](ClassRegistry& r) {
        ClassBinder<SmartPlug>(r, "Test.SmartPlug").base<Plug>().method<&SmartPlug::Dim>("Dim");
    });
    DeclaredTypes::install(vm, types);
    SmartPlug plug;
    // Pushes explicitly as Plug, a class that is already registered, although the object is a
    // SmartPlug.
    ValueOf<Plug>::push(vm.state(), plug);
    lua_setglobal(vm.state(), "plug");

    EXPECT_EQ(vm.runString("return plug:Wire()").number, 3);
    // Wire exists on Plug already; only Dim proves that the declared class was built and taken.
    EXPECT_EQ(vm.runString("return plug:Dim()").number, 7);
    EXPECT_EQ(vm.runString("return tostring(rawequal(getmetatable(plug), Test.SmartPlug))").text,
              "true");
}

TEST(DeclaredTypesTest, MissingMembersAndBrokenGroupsAreLuaErrors) {
    LampVm lua;
    EXPECT_TRUE(lua.truth("lamp.nothing == nil"));
    EXPECT_EQ(lua.errorOf("lamp.nothing = 1"), "cannot set nothing on a Lamp");
    EXPECT_NE(lua.errorOf("return switch.on").find("not registered by its group: Test.Switch"),
              std::string::npos);
    EXPECT_TRUE(lua.truth("switch.on == nil")) << "a failed group is not built again";
    // Members inherited from Component still work although Switch itself was never registered.
    EXPECT_TRUE(lua.truth("switch.gameObject.name == 'lamp'"));
}

TEST(DeclaredTypesTest, APathOrAClassIsDeclaredOnce) {
    DeclaredTypes types;
    types.declare({DeclaredTypes::type<Lamp>("Test.Lamp")}, &registerLamp);
    // First the path repeats with another class, then the class repeats under another path; either
    // is refused.
    EXPECT_THROW(types.declare({DeclaredTypes::type<Switch>("Test.Lamp")}, &registerLamp),
                 std::logic_error);
    EXPECT_THROW(types.declare({DeclaredTypes::type<Lamp>("Test.Other")}, &registerLamp),
                 std::logic_error);
}

}  // namespace
}  // namespace keel::platform::testing
