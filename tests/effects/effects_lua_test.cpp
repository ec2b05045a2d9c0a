/*
 * Drives the effect components from Lua and checks the outcome from both sides. Each test builds a
 * scene object from JSON, publishes one of its components as a Lua global and runs script code on
 * it, then reads the C++ fields or evaluates Lua expressions. The last test fixes the exact error
 * texts scripts get for wrong arguments, so a change in the bindings' wording shows up there.
 */
#include <string>

#include "effects/my_blood_effect.h"
#include "effects/my_effect.h"
#include "effects/my_move_target.h"
#include "effects/my_multi_effect.h"
#include "effects_fixture.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/lua/modules/value_types.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_object.h"

namespace keel::test {
namespace {

using platform::SceneObject;
using platform::Vec3;

class EffectsLuaTest : public EffectsFixture {
protected:
    // The Lua global and the returned reference name the same component, so a change made in a
    // script can be read in C++ at once. The component must sit on the root object of the
    // document, as children are not searched. The object lives in the fixture's world.
    template <class T>
    T& place(const char* global, const std::string& document) {
        SceneObject* object = build(document);
        EXPECT_NE(object, nullptr);
        T* component = object->getComponent<T>();
        setGlobal(global, component);
        return *component;
    }
};

TEST_F(EffectsLuaTest, EffectClassesAreGlobals) {
    for (const char* name : {"MyEffect", "MyMultiEffect", "MyBloodEffect", "MyMoveTarget"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(value(std::string("type(") + name + ")"), "table");
    }
}

TEST_F(EffectsLuaTest, MyEffectFromScripts) {
    auto& fx = place<MyEffect>("fx", R"({"components": [{"type": "MyEffect"},
        {"type": "ParticleSystem", "fields": {"loop": true}}]})");
    run("gone = 0 "
        "fx:SetScale(Engine.Vector3.New(1, 2, 3)) "
        "fx:SetTime(1) "
        "fx:SetCallback(function() gone = gone + 1 end) "
        "MyEffect.SetAniPercent(0.25)");
    EXPECT_EQ(fx.m_scale, (Vec3{1, 2, 3}));
    EXPECT_EQ(fx.m_time, 1.0f);
    EXPECT_EQ(MyEffect::CheckAniPercent, 0.25f);
    // A time of 1 at 0.5 per frame runs out on frame 2, even though the particle system loops and
    // would not end by itself.
    EXPECT_EQ(frameGone(fx.sceneObject(), 0.5), 2);
    EXPECT_EQ(number("return gone"), 1);
    // The Lua global outlives the component, and a call through it gives a script error that names
    // the method and the class.
    EXPECT_EQ(errorOf("fx:SetTime(2)"), "attempt to call SetTime on a destroyed MyEffect");
}

TEST_F(EffectsLuaTest, SpawnerLaunchForms) {
    auto& spawner = place<MyMultiEffect>(
        "spawner",
        R"({"components": [{"type": "MyMultiEffect", "fields": {"m_pos2": [4, 5, 6]}}]})");
    // The count is a Lua number and 2.9 becomes 2. Below, a negative count is stored as it is.
    run("spawner:Launch(false, 2.9)");
    EXPECT_EQ(spawner.m_makeCount, 2) << "cut toward zero";
    run("spawner:Launch(true, -3, 0.75)");
    EXPECT_EQ(spawner.m_makeCount, -3);
    EXPECT_EQ(spawner.m_makeRate, 0.75f);
    // Launching with true moved the object to m_pos2.
    EXPECT_EQ(spawner.sceneObject().position(), (Vec3{4, 5, 6}));
    // Without a count the earlier one stays, so -3 is still there.
    run("spawner:Launch(false)");
    EXPECT_EQ(spawner.m_makeCount, -3);
}

TEST_F(EffectsLuaTest, BloodRenderersReadAndReplacedFromScripts) {
    auto& blood = place<MyBloodEffect>("blood", R"({"components": [
        {"type": "MyBloodEffect", "fields": {"m_psr": ["a", "b"], "m_t": 1, "m_size": 1}}],
        "children": [{"name": "a", "components": [{"type": "ParticleRenderer"}]},
                     {"name": "b", "components": [{"type": "ParticleRenderer"}]}]})");
    EXPECT_EQ(number("return #blood.m_psr"), 2);
    // Lua lists count from 1, so entry 2 is "b". rawequal ignores metamethods, so both routes must
    // give the very same Lua object, not just an equal one.
    EXPECT_TRUE(
        truth("rawequal(blood.m_psr[2], blood.gameObject:FindChild('b'):GetComponent("
              "'ParticleRenderer'))"));
    EXPECT_EQ(value("blood.m_psr[1].lengthScale"), "2");
    // The list and size are replaced before the first frame, which is when the stretch takes them
    // up. One step of 1 s then covers the whole m_t of 1, so "b" ends at 5 while "a" keeps its 2.
    run("blood.m_psr = {blood.m_psr[2]} blood:Launch(Engine.Vector3.New(0, 0, 90), 5)");
    ASSERT_EQ(blood.m_psr.size(), 1u);
    EXPECT_EQ(blood.m_psr[0]->sceneObject().name(), "b");
    EXPECT_EQ(blood.m_size, 5.0f);
    world.step(1);
    EXPECT_EQ(value("blood.m_psr[1].lengthScale"), "5");
    EXPECT_EQ(value("blood.gameObject:FindChild('a'):GetComponent('ParticleRenderer').lengthScale"),
              "2")
        << "no longer in the list";
}

TEST_F(EffectsLuaTest, TargetRadiusFromScripts) {
    auto& target = place<MyMoveTarget>("target", R"({"components": [{"type": "MyMoveTarget"}]})");
    run("target:SetRadius(7.5)");
    EXPECT_EQ(target.m_radius, 7.5f);
}

TEST_F(EffectsLuaTest, ParticleAndRenderModelsFromScripts) {
    place<platform::ParticleSystem>("ps", R"({"components": [
        {"type": "ParticleSystem", "fields": {"duration": 2, "startLifetime": 0.5}},
        {"type": "MeshRenderer", "fields": {"materials": [{"name": "skin"}]}},
        {"type": "Animator", "fields": {"layers": ["pop"], "states": [{"name": "pop"}]}}]})");
    run("mesh = ps.gameObject:GetComponent('MeshRenderer') "
        "animator = ps.gameObject:GetComponent('Animator')");
    EXPECT_EQ(value("ps.duration"), "2");
    // The system plays from the moment it is built, with no Play call, and loop is true without
    // being set in the document.
    EXPECT_TRUE(truth("ps.isEmitting and ps.isPlaying and ps.loop"));
    // A plain Stop() ends playing but leaves the system alive, while Stop(true) brings it to
    // stopped at once. No frame is stepped between the two.
    run("ps:Stop()");
    EXPECT_TRUE(truth("ps.isAlive and not ps.isPlaying"));
    run("ps:Stop(true)");
    EXPECT_TRUE(truth("ps.isStopped"));

    // Reading mesh.material gives the renderer its own instance, which takes the first slot. That
    // is why the name gains "(Instance)" and the value set here is found again through
    // materials[1].
    run("mesh.sortingLayerName = 'Effects' mesh.sortingOrder = 3 "
        "mesh.material:SetFloat('_FillPhase', 0.5)");
    EXPECT_EQ(value("mesh.sortingLayerName .. mesh.sortingOrder"), "Effects3");
    EXPECT_EQ(value("mesh.material.name"), "skin (Instance)");
    EXPECT_EQ(value("mesh.materials[1]:GetFloat('_FillPhase')"), "0.5");
    // Assigning sharedMaterial replaces the first slot, so the instance and its _FillPhase are
    // gone from the renderer.
    run("mesh.sharedMaterial = Engine.Material.New('plain', 'unlit')");
    EXPECT_EQ(value("mesh.sharedMaterials[1].shader"), "unlit");
    EXPECT_TRUE(truth("not mesh.sharedMaterial:HasProperty('_FillPhase')"));

    // The arguments are state, layer and normalized time. Animator layers count from 0, unlike the
    // material lists above, and the new state can be read back without a frame.
    run("animator:Play('pop', 0, 0.5)");
    EXPECT_EQ(value("animator:GetStateName(0) .. animator:GetNormalizedTime(0)"), "pop0.5");
    EXPECT_EQ(value("animator.layerCount"), "1");
}

TEST_F(EffectsLuaTest, WrongArgumentsAreLuaErrors) {
    place<MyEffect>("fx", R"({"components": [{"type": "MyEffect"}]})");
    place<MyMultiEffect>("spawner", R"({"components": [{"type": "MyMultiEffect"}]})");
    place<MyBloodEffect>("blood", R"({"components": [{"type": "MyBloodEffect"}]})");
    place<MyMoveTarget>("target", R"({"components": [{"type": "MyMoveTarget"}]})");
    // A colon call passes the object as the first argument. So fx:SetTime() counts as '1' argument
    // and the 5 in fx:SetScale(5) is argument #2, while MyEffect.SetAniPercent(), called with a
    // dot, has '0'. For m_psr, a value that is no table and a table with a wrong element get
    // different messages.
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"fx:SetTime()", "no overload for method takes '1' arguments"},
        {"fx:SetScale(5)", "bad argument #2 to 'MyEffect.SetScale' (Vector3 expected, got number)"},
        {"fx:SetCallback(5)",
         "bad argument #2 to 'MyEffect.SetCallback' (function expected, got number)"},
        {"MyEffect.SetAniPercent()", "no overload for method takes '0' arguments"},
        {"spawner:Launch()", "invalid arguments to method: MyMultiEffect.Launch"},
        {"spawner:Launch('yes')", "invalid arguments to method: MyMultiEffect.Launch"},
        {"spawner:Launch(true, 1, 2, 3)", "invalid arguments to method: MyMultiEffect.Launch"},
        {"blood:Launch(1)", "invalid arguments to method: MyBloodEffect.Launch"},
        {"blood.m_psr = 5",
         "invalid value for 'm_psr' of MyBloodEffect (array expected, got number)"},
        {"blood.m_psr = {fx}",
         "invalid value for 'm_psr' of MyBloodEffect (array of matching values expected, got "
         "table)"},
        {"target:SetRadius('far')",
         "bad argument #2 to 'MyMoveTarget.SetRadius' (number expected, got string)"},
    };
    for (const auto& c : cases) {
        // Names the script line in a failure, as all cases share one check.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(errorOf(c.code), c.error);
    }
}

}  // namespace
}  // namespace keel::test
