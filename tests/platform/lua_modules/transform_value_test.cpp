/*
 * Checks transforms and the value types, which are vectors, colours and rectangles, as scripts see
 * them. The transform tests share a chain of three objects and compare the Lua view with the C++
 * fields, including what is left when an object dies. The value types are then tested in two ways:
 * a table of Lua expressions with their expected text, and small C++ functions that take and
 * return them. Wrong input must give an error text that names the type expected.
 */
#include <string>

#include "engine_fixture.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

class TransformTest : public testing::EngineFixture {
protected:
    TransformTest() {
        setGlobal("parent", parent);
        setGlobal("child", child);
        setGlobal("grandchild", grandchild);
    }

    // Members are built in the order written, so each parent exists before its child. All three
    // exist before the constructor body hands them to Lua.
    SceneObject& parent = world.createObject("parent");
    SceneObject& child = world.createObject("child", &parent);
    SceneObject& grandchild = world.createObject("grandchild", &child);
};

TEST_F(TransformTest, VectorsRoundTripThroughTheTransform) {
    // A plain table with x, y and z is accepted where a Vector3 is expected, as the last
    // assignment shows.
    run("parent.transform.localPosition = Engine.Vector3.New(10, 0, 0) "
        "parent.transform.localScale = Engine.Vector3.New(2, 2, 2) "
        "child.transform.localPosition = {x = 1, y = 2, z = 3}");
    EXPECT_EQ(parent.transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_EQ(child.transform().localPosition, (Vec3{1, 2, 3}));
    // The parent's scale and position apply to the local position: 10 + 2 * 1 = 12, 0 + 2 * 2 = 4
    // and 0 + 2 * 3 = 6.
    EXPECT_EQ(text("return tostring(child.transform.position)"), "(12, 4, 6)");
    EXPECT_TRUE(truth("getmetatable(child.transform.position) == Engine.Vector3"));

    run("child.transform.position = Engine.Vector3.New(14, 0, 0)");
    // Setting the world position works back through the parent: (14 - 10) / 2 = 2.
    EXPECT_EQ(child.transform().localPosition, (Vec3{2, 0, 0}));
    // A table without z is refused; the missing number is not taken as 0.
    EXPECT_EQ(errorOf("child.transform.localPosition = {x = 1, y = 2}"),
              "invalid value for 'localPosition' of Transform (Vector3 expected, got table)");
}

TEST_F(TransformTest, HierarchyThroughTransforms) {
    EXPECT_TRUE(truth("rawequal(child.transform.parent, parent.transform)"));
    EXPECT_TRUE(truth("parent.transform.parent == nil"));
    EXPECT_EQ(number("return parent.transform.childCount"), 1);
    // Children count from 0, so with one child the index 1 is already out of range.
    EXPECT_TRUE(truth("rawequal(parent.transform:GetChild(0), child.transform)"));
    EXPECT_EQ(errorOf("parent.transform:GetChild(1)"), "child index 1 out of range (childCount 1)");
    EXPECT_TRUE(truth("rawequal(parent.transform:Find('child/grandchild'), grandchild.transform)"));
    EXPECT_TRUE(truth("parent.transform:Find('nobody') == nil"));
    EXPECT_TRUE(truth("rawequal(child.transform.gameObject, child)"));

    // SetParent and the parent field do the same thing, and nil makes the object a root.
    run("grandchild.transform:SetParent(parent.transform)");
    EXPECT_EQ(grandchild.parent(), &parent);
    run("grandchild.transform.parent = nil");
    EXPECT_EQ(grandchild.parent(), nullptr);
    run("grandchild.transform.parent = child.transform");
    EXPECT_EQ(grandchild.parent(), &child);
}

TEST_F(TransformTest, OneTransformPerSceneObjectWhileScriptsHoldIt) {
    Component& component = child.addComponent<Component>();
    setGlobal("component", component);
    run("held = child.transform");
    EXPECT_TRUE(truth("rawequal(held, child.transform)"));
    EXPECT_TRUE(truth("rawequal(held, component.transform)"));
    EXPECT_TRUE(truth("held ~= parent.transform"));
    // Table keys are compared raw, without __eq, so this lookup works only if each read of
    // transform gives the same userdata while a script holds it.
    run("seen = {[held] = true}");
    EXPECT_TRUE(truth("seen[child.transform]"));
    EXPECT_EQ(text("return tostring(held)"), "child (Transform)");
}

TEST_F(TransformTest, ATransformDiesWithItsSceneObject) {
    run("held = grandchild.transform");
    world.destroy(grandchild);
    // The object is only marked by destroy; this step removes it, and the script's userdata stays
    // behind without a transform.
    world.step(0.25);
    EXPECT_EQ(errorOf("return held.position"), "attempt to index position on a nil value");
    EXPECT_EQ(errorOf("held:GetChild(0)"), "attempt to call GetChild on a destroyed Transform");
    // A dead transform is refused as a parent and is not treated as nil, which would detach the
    // child without a word.
    EXPECT_EQ(errorOf("child.transform:SetParent(held)"),
              "cannot set the parent of 'child' to a destroyed scene object's Transform");
    EXPECT_TRUE(truth("tostring(held) == nil"));
    EXPECT_EQ(number("return child.transform.childCount"), 0);
}

struct Case {
    const char* expression;
    const char* expected;  // tostring of the result, or the error text
};

// Joins the fixture with the test parameter, so each Case runs as a test of its own with a fresh
// VM.
class ValueTypeTest : public testing::EngineFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(ValueTypeTest, Evaluates) {
    // pcall returns either the result or the error as value, so one expected text serves both
    // kinds of case. The script is a single line, which is why the errors that carry a position
    // begin with "(string):1:".
    const std::string result =
        text(std::string("local V2, V3, C, R = Engine.Vector2, Engine.Vector3, Engine.Color, "
                         "Engine.Rect "
                         "local ok, value = pcall(function() return ") +
             GetParam().expression + " end) return tostring(value)");
    EXPECT_EQ(result, GetParam().expected) << GetParam().expression;
}

// Some rows fix rules that are easy to break. V3.zero gives a new vector each time, so changing
// one doesn't change the next. Missing numbers are 0, but a missing alpha is 1, and multiplying a
// colour scales its alpha too. Vectors of different types are never equal. Contains leaves out the
// far edge: in a rectangle 4 wide, x = 3.5 is inside and x = 4 is not. xMax + yMax is (1 + 30) +
// (2 + 40) = 73.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTypeTest,
    ::testing::Values(
        Case{"V3.New(1, 2, 3) + V3.New(1, 1, 1)", "(2, 3, 4)"},
        Case{"V3.New(1, 2, 3) - V3.New(1, 1, 1)", "(0, 1, 2)"},
        Case{"V3.New(1, 2, 3) * 2", "(2, 4, 6)"}, Case{"0.5 * V2.New(4, 8)", "(2, 4)"},
        Case{"V3.New(1, 2)", "(1, 2, 0)"}, Case{"V3.New(3, 4, 0).magnitude", "5"},
        Case{"V2.New(3, 4).magnitude", "5"}, Case{"V3.New(1, 2, 3) == V3.New(1, 2, 3)", "true"},
        Case{"V3.New(1, 2, 3) == V3.New(1, 2, 4)", "false"},
        Case{"V2.New(1, 2) == V3.New(1, 2, 0)", "false"},
        Case{"(function() local z = V3.zero z.x = 5 return V3.zero end)()", "(0, 0, 0)"},
        Case{"V3.one", "(1, 1, 1)"}, Case{"V3.New(1, 2, 3).x + V3.New(1, 2, 3).z", "4"},
        Case{"C.New(1, 0.5, 0)", "(1, 0.5, 0, 1)"}, Case{"C.New(1, 1, 1, 0.25).a", "0.25"},
        Case{"C.New(1, 1, 1) * 0.5", "(0.5, 0.5, 0.5, 0.5)"},
        Case{"V3.New('a')", "Vector3.New expects numbers (argument 1 is a string)"},
        Case{"V3.New(1, 1) * V3.New(1, 1)",
             "(string):1: a Vector3 can be multiplied by a number only"},
        Case{"V3.New(1, 1) + 1", "(string):1: attempt to add a Vector3 and a number"},
        Case{"V2.New(1, 1, 1)", "Vector2.New takes at most 2 numbers"},
        Case{"R.New(1, 2, 30, 40)", "(1, 2, 30, 40)"}, Case{"R.New(1, 2)", "(1, 2, 0, 0)"},
        Case{"R.New(1, 2, 30, 40).xMax + R.New(1, 2, 30, 40).yMax", "73"},
        Case{"R.New(1, 2, 30, 40).xMin + R.New(1, 2, 30, 40).yMin", "3"},
        Case{"R.New(0, 0, 4, 2).center", "(2, 1)"}, Case{"R.New(0, 0, 4, 2).size", "(4, 2)"},
        Case{"R.New(0, 0, 4, 2):Contains(V2.New(0, 0))", "true"},
        Case{"R.New(0, 0, 4, 2):Contains(V3.New(3.5, 1.5, 9))", "true"},
        Case{"R.New(0, 0, 4, 2):Contains(V2.New(4, 1))", "false"},
        Case{"R.New(1, 2, 3, 4) == R.New(1, 2, 3, 4)", "true"},
        Case{"R.New(0, 0, 4, 2):Contains(5)",
             "Rect.Contains expects a vector with numbers x and y"},
        Case{"R.Contains({}, V2.New(0, 0))",
             "Rect.Contains expects a Rect (use r:Contains(point))"},
        Case{"R.New(1, 1, 1, 1) + R.New(1, 1, 1, 1)",
             "(string):1: attempt to perform arithmetic on a table value"}));

// Conversions of C++ functions that take and give vectors and colours.
class ValueConversionTest : public testing::EngineFixture {
protected:
    ValueConversionTest() {
        // Each function takes one value type and returns the same type, so a call tests the
        // reading of the argument and the pushing of the result. Each changes its value in a way
        // that would show swapped or lost members.
        LibraryBinder(vm.classes(), "Probe")
            .function("twice", [](Vec3 v) { return v * 2.0f; })
            .function("swap",
                      [](Vec2 v) {
                          return Vec2{v.y, v.x};
                      })
            .function("dim",
                      [](Color c) {
                          return Color{c.r, c.g, c.b, c.a * 0.5f};
                      })
            .function("grow", [](Rect r) {
                return Rect{r.x, r.y, r.width + 1, r.height + 1};
            });
    }
};

TEST_F(ValueConversionTest, TablesInValueTypesOut) {
    EXPECT_EQ(text("return tostring(Probe.twice({x = 1, y = 2, z = 3}))"), "(2, 4, 6)");
    // The text alone can't tell a vector from a plain table, so the metatable is checked as well.
    EXPECT_TRUE(truth("getmetatable(Probe.twice(Engine.Vector3.one)) == Engine.Vector3"));
    EXPECT_EQ(text("return tostring(Probe.swap(Engine.Vector2.New(1, 2)))"), "(2, 1)");
    EXPECT_TRUE(truth("getmetatable(Probe.swap({x = 1, y = 2})) == Engine.Vector2"));
    // The table has no a, so alpha starts at 1 and comes back halved as 0.5.
    EXPECT_EQ(text("return tostring(Probe.dim({r = 1, g = 0, b = 0}))"), "(1, 0, 0, 0.5)");
    EXPECT_TRUE(truth("getmetatable(Probe.dim(Engine.Color.New(1, 1, 1))) == Engine.Color"));
    EXPECT_EQ(value("Probe.grow({x = 1, y = 2, width = 3, height = 4})"), "(1, 2, 4, 5)");
    EXPECT_TRUE(truth("getmetatable(Probe.grow(Engine.Rect.New())) == Engine.Rect"));
}

TEST_F(ValueConversionTest, TablesThatDoNotFitAreRefused) {
    // Each member needed must be present and be a real number: the text '3' is not converted. A
    // colour may leave out its alpha, but an alpha of the wrong type is still refused.
    EXPECT_EQ(errorOf("Probe.twice({x = 1, y = 2})"),
              "bad argument #1 to 'Probe.twice' (Vector3 expected, got table)");
    EXPECT_EQ(errorOf("Probe.twice({x = 1, y = 2, z = '3'})"),
              "bad argument #1 to 'Probe.twice' (Vector3 expected, got table)");
    EXPECT_EQ(errorOf("Probe.swap(5)"),
              "bad argument #1 to 'Probe.swap' (Vector2 expected, got number)");
    EXPECT_EQ(errorOf("Probe.dim({r = 1, g = 1, b = 1, a = 'x'})"),
              "bad argument #1 to 'Probe.dim' (Color expected, got table)");
    EXPECT_EQ(errorOf("Probe.grow({x = 1, y = 2, width = 3})"),
              "bad argument #1 to 'Probe.grow' (Rect expected, got table)");
}

TEST(ValueTypes, APushBeforeThePreludeIsALuaError) {
    LuaVm vm;
    // The function binds and runs without the prelude; the failure comes when its result is
    // pushed, because Engine.Vector3 isn't there yet. It must reach the script as an error and not
    // crash.
    LibraryBinder(vm.classes(), "Probe").function("origin", [] { return Vec3{}; });
    const LuaCallResult r = vm.runString("return Probe.origin()");
    ASSERT_TRUE(r.failed());
    EXPECT_NE(r.error.find("Engine.Vector3 is not ready: the value types' prelude has not run"),
              std::string::npos)
        << r.error;
}

}  // namespace
}  // namespace keel::platform
