/*
 * Checks how scripts create, find, change and destroy scene objects and their components. Tests
 * work on the same object from both sides: C++ makes or finds it, setGlobal or a script gives Lua
 * its userdata, and a Handle tells afterwards whether it still lives. Destroying only marks an
 * object, so a test must step the world before it expects the object to be gone. The last two
 * tests use a bare LuaVm to show what the engine module needs before it can be registered and
 * used.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include "engine_fixture.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

// A component type that scenes and scripts know by name.
class Probe : public Component {
public:
    std::string typeName() const override { return "Probe"; }
    int pings = 0;
};

// Known by name, but with no class of its own for scripts.
class Plain : public Component {
public:
    std::string typeName() const override { return "Plain"; }
};

class SceneObjectTest : public testing::EngineFixture {
protected:
    // Runs again for each test. The component registry is shared, while the Lua class is bound to
    // this test's own VM. Both types can be added by name, but only Probe gets a Lua class with a
    // method.
    SceneObjectTest() {
        ComponentRegistry::shared().add<Probe>("Probe");
        ComponentRegistry::shared().add<Plain>("Plain");
        ClassBinder<Probe>(vm.classes(), "Probe").base<Component>().method("Ping", [](Probe& p) {
            return ++p.pings;
        });
    }
};

TEST_F(SceneObjectTest, ScriptsCreateFindActivateAndDestroySceneObjects) {
    run("hero = Engine.SceneObject.New('hero')");
    SceneObject* hero = world.find("hero");
    ASSERT_NE(hero, nullptr);
    // rawequal passes over __eq, so Find must return the same userdata that New gave, not an equal
    // one.
    EXPECT_TRUE(truth("rawequal(Engine.SceneObject.Find('hero'), hero)"));
    EXPECT_TRUE(truth("getmetatable(hero) == Engine.SceneObject"));
    EXPECT_EQ(text("return tostring(hero)"), "hero");

    run("hero.name = 'knight'");
    EXPECT_EQ(hero->name(), "knight");

    run("hero:SetActive(false)");
    EXPECT_FALSE(hero->activeSelf());
    EXPECT_TRUE(truth("hero.activeSelf == false and hero.activeInHierarchy == false"));
    // Find passes over inactive objects, so nil here doesn't mean that the object is gone.
    EXPECT_TRUE(truth("Engine.SceneObject.Find('knight') == nil"));
    run("hero:SetActive(true)");
    EXPECT_TRUE(hero->activeInHierarchy());

    // The handle can be asked after the object's death. The plain pointer hero must not be used
    // once the world has stepped below.
    Handle<SceneObject> handle(hero);
    run("Engine.SceneObject.Destroy(hero)");
    EXPECT_TRUE(handle.alive()) << "destroy waits for the destroy pass";
    world.step(0.25);
    EXPECT_FALSE(handle.alive());
    // Reading a field of a destroyed object fails with the wording for a nil value, while calling
    // a method names the class.
    EXPECT_EQ(errorOf("return hero.name"), "attempt to index name on a nil value");
    EXPECT_EQ(errorOf("hero:SetActive(true)"),
              "attempt to call SetActive on a destroyed SceneObject");
    // tostring returns nil itself here, not the text "nil".
    EXPECT_TRUE(truth("tostring(hero) == nil"));
    // Destroying an object a second time, or destroying nil, does nothing and raises no error.
    EXPECT_EQ(text("Engine.SceneObject.Destroy(hero) Engine.SceneObject.Destroy(nil) return 'ok'"),
              "ok");
}

TEST_F(SceneObjectTest, DelayedDestroyOfObjectsAndComponentsCountsScaledTime) {
    SceneObject& object = world.createObject("timed");
    Probe& probe = object.addComponent<Probe>();
    setGlobal("object", object);
    setGlobal("probe", probe);
    Handle<SceneObject> objectHandle(&object);
    Handle<Probe> probeHandle(&probe);

    // The steps bring the clock to 0.125, 0.25 and 0.5. The probe goes at 0.25 while its object
    // stays until 0.5, so a component can be destroyed without its object.
    run("Engine.SceneObject.Destroy(probe, 0.25) Engine.SceneObject.Destroy(object, 0.5)");
    world.step(0.125);
    EXPECT_TRUE(probeHandle.alive());
    world.step(0.125);
    EXPECT_FALSE(probeHandle.alive());
    EXPECT_TRUE(objectHandle.alive());
    world.step(0.25);
    EXPECT_FALSE(objectHandle.alive());
}

TEST_F(SceneObjectTest, KeptObjectsSurviveASceneUnload) {
    SceneObject& kept = world.createObject("kept");
    SceneObject& child = world.createObject("child", &kept);
    SceneObject& dropped = world.createObject("dropped");
    setGlobal("child", child.addComponent<Probe>());
    Handle<SceneObject> keptHandle(&kept);
    Handle<SceneObject> droppedHandle(&dropped);

    run("Engine.SceneObject.KeepAcrossSceneLoads(child)");  // a component: its root is kept
    // The unload spares the kept root, and the step runs the destroy pass that removes the other
    // object.
    world.unloadSceneObjects();
    world.step(0.25);
    EXPECT_TRUE(keptHandle.alive());
    EXPECT_FALSE(droppedHandle.alive());
}

TEST_F(SceneObjectTest, ComponentsByTypeName) {
    SceneObject& object = world.createObject("holder");
    setGlobal("holder", object);

    run("probe = holder:AddComponent('Probe')");
    Probe* probe = object.getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    // Ping exists only on Probe's class, so the call works only if AddComponent returns the
    // component as a Probe and not as a plain Component.
    EXPECT_EQ(number("return probe:Ping()"), 1) << "pushed as its registered class";
    EXPECT_TRUE(truth("getmetatable(probe) == Probe"));
    EXPECT_TRUE(truth("rawequal(holder:GetComponent('Probe'), probe)"));
    EXPECT_TRUE(truth("rawequal(probe.gameObject, holder)"));
    EXPECT_TRUE(truth("holder:GetComponent('Plain') == nil"));

    run("plain = holder:AddComponent('Plain')");
    // Plain has no Lua class of its own, so it is pushed as its base, Component, and still shows
    // its type name in tostring.
    EXPECT_TRUE(truth("getmetatable(plain) == Engine.Component"));
    EXPECT_EQ(text("return tostring(plain)"), "holder (Plain)");
    run("plain.enabled = false");
    EXPECT_FALSE(object.getComponent<Plain>()->enabled());

    EXPECT_EQ(errorOf("holder:AddComponent('Nope')"), "unknown component type 'Nope'");
    // The refused 'Nope' added nothing: only Probe and Plain are there.
    EXPECT_EQ(object.components().size(), 2u);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SceneObjectTest, OneUserdataPerComponent) {
    Probe& probe = world.createObject("p").addComponent<Probe>();
    // Pushing the same component twice must give one userdata, otherwise scripts couldn't compare
    // components or use them as table keys.
    setGlobal("a", probe);
    setGlobal("b", probe);
    EXPECT_TRUE(truth("a == b and rawequal(a, b)"));
    setGlobal("other", world.createObject("q").addComponent<Probe>());
    EXPECT_TRUE(truth("a ~= other"));
}

TEST_F(SceneObjectTest, FindChildAndFindOnlySeeActiveObjects) {
    SceneObject& root = world.createObject("root");
    SceneObject& arm = world.createObject("arm", &root);
    SceneObject& hand = world.createObject("hand", &arm);
    setGlobal("root", root);
    EXPECT_TRUE(truth("root:FindChild('arm/hand').name == 'hand'"));
    EXPECT_TRUE(truth("root:FindChild('arm/foot') == nil"));
    // Switching off arm makes hand inactive in the hierarchy as well, so Find misses it. FindChild
    // follows the path from root and doesn't look at the active state.
    arm.setActive(false);
    EXPECT_TRUE(truth("Engine.SceneObject.Find('hand') == nil"));
    EXPECT_TRUE(truth("root:FindChild('arm/hand') ~= nil"));
    arm.setActive(true);
    setGlobal("hand", hand);
    EXPECT_TRUE(truth("rawequal(Engine.SceneObject.Find('hand'), hand)"));
}

TEST(EngineModule, NeedsTheEngineBaseClasses) {
    // A VM without the fixture has no base classes yet, and registering the module must then throw
    // at once.
    LuaVm vm;
    EXPECT_THROW(registerEngineModule(vm), std::logic_error);
}

TEST(EngineModule, NeedsAWorldToCreateObjects) {
    LuaVm vm;
    // The base classes go first, as the module needs them. Registration works without a world;
    // only the call that creates an object fails, as a Lua error that the caller can read.
    registerEngineBaseClasses(vm.classes());
    registerEngineModule(vm);
    const LuaCallResult r = vm.runString("Engine.SceneObject.New('x')");
    ASSERT_TRUE(r.failed());
    EXPECT_NE(r.error.find("no world is running"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace keel::platform
