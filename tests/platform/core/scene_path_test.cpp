#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/scene_ref.h"
#include "platform/scene/world.h"
#include "support/small_stack.h"

namespace keel::platform {
namespace {

// The path forms scene documents use, one per kind of field.
enum class Form {
    Below,           // effect object lists: below the object, "" the object
    Control,         // control targets: "" or "." the object, "a/b" below, "/Name/..." an ancestor
    AncestorOrRoot,  // UI references: an ancestor of that name, else a root of the scene
    SceneRoot,       // start-up pictures: a root of the scene
};

const char* formName(Form form) {
    switch (form) {
        case Form::Below:
            return "Below";
        case Form::Control:
            return "Control";
        case Form::AncestorOrRoot:
            return "AncestorOrRoot";
        case Form::SceneRoot:
            return "SceneRoot";
    }
    return "?";
}

// Each form as the fields that use it read it.
SceneObject* resolveIn(Form form, const SceneObject& from, std::string_view path) {
    switch (form) {
        case Form::Below:
            return objectAtPath(from, PathStart::Object, path);
        case Form::Control:
            return SceneRef::controlTarget(path).resolve(from);
        case Form::AncestorOrRoot:
            return objectAtPath(from, PathStart::AncestorOrSceneRoot, path);
        case Form::SceneRoot:
            return objectAtPath(from, PathStart::SceneRoot, path);
    }
    return nullptr;
}

// Scene 1:
//   Canvas                 the first root of that name
//     Panel                outer
//       Panel              inner
//         Button           where most paths start
//           Icon           first of two of that name
//           Icon           second
//             Shine
//           Dying          destroy asked, pass not run yet
//       Footer
//   Canvas                 the second root of that name
//     Popup
//   Fading                 a root, destroy asked, pass not run yet
// Scene 2:
//   Canvas
//     Hidden
// Button had a child Old, destroyed by a pass.
class ScenePathTest : public ::testing::Test {
protected:
    ScenePathTest() {
        world.setActiveScene(1);
        SceneObject& canvas = node("Canvas", nullptr);
        SceneObject& outer = node("Panel", &canvas, "outer");
        SceneObject& inner = node("Panel", &outer, "inner");
        SceneObject& button = node("Button", &inner);
        node("Icon", &button, "icon1");
        SceneObject& icon2 = node("Icon", &button, "icon2");
        node("Shine", &icon2);
        SceneObject& dying = node("Dying", &button);
        SceneObject& old = node("Old", &button);
        node("Footer", &outer);
        SceneObject& canvas2 = node("Canvas", nullptr, "canvas2");
        node("Popup", &canvas2);
        SceneObject& fading = node("Fading", nullptr);
        world.setActiveScene(2);
        SceneObject& otherCanvas = node("Canvas", nullptr, "otherCanvas");
        node("Hidden", &otherCanvas);
        world.destroy(old);
        world.step(0.125);
        world.destroy(dying);
        world.destroy(fading);
    }

    SceneObject& node(const std::string& name, SceneObject* parent, std::string key = {}) {
        SceneObject& object = world.createObject(name, parent);
        objects[key.empty() ? name : key] = &object;
        return object;
    }

    SceneObject* at(const std::string& key) const {
        if (key.empty())
            return nullptr;
        auto it = objects.find(key);
        return it == objects.end() ? nullptr : it->second;
    }

    World world;
    std::map<std::string, SceneObject*> objects;
};

struct PathCase {
    Form form;
    const char* from;
    std::string path;
    const char* expected;  // the key of the object found, "" for none
};

TEST_F(ScenePathTest, EachFormFindsWhatItFindsToday) {
    const std::vector<PathCase> cases = {
        // Below the object.
        {Form::Below, "Button", "", "Button"},
        {Form::Below, "Button", ".", ""},
        {Form::Below, "Button", "Icon", "icon1"},
        {Form::Below, "Button", "Icon/", "icon1"},
        {Form::Below, "Button", "Icon//", ""},
        {Form::Below, "Button", "Icon/Shine", ""},
        {Form::Below, "Button", "/Icon", ""},
        {Form::Below, "Button", "Button", ""},
        {Form::Below, "Button", "Missing", ""},
        {Form::Below, "Button", "Icon/Missing", ""},
        {Form::Below, "Button", "Dying", "Dying"},
        {Form::Below, "Button", "Old", ""},
        {Form::Below, "outer", "Panel/Button/Icon", "icon1"},
        // Control targets.
        {Form::Control, "Button", "", "Button"},
        {Form::Control, "Button", ".", "Button"},
        {Form::Control, "Button", "./Icon", ""},
        {Form::Control, "Button", "Icon", "icon1"},
        {Form::Control, "Button", "Icon/", "icon1"},
        {Form::Control, "Button", "Icon/Shine", ""},
        {Form::Control, "Button", "Panel", ""},
        {Form::Control, "Button", "Dying", "Dying"},
        {Form::Control, "Button", "Old", ""},
        {Form::Control, "Button", "/", ""},
        {Form::Control, "Button", "//", ""},
        {Form::Control, "Button", "/Button", "Button"},
        {Form::Control, "Button", "/Button/", "Button"},
        {Form::Control, "Button", "/Button/Icon", "icon1"},
        {Form::Control, "Button", "/Panel", "inner"},
        {Form::Control, "Button", "/Panel/", "inner"},
        {Form::Control, "Button", "/Panel/Footer", ""},
        {Form::Control, "Button", "/Canvas/Panel/Footer", "Footer"},
        {Form::Control, "Button", "/Canvas/Popup", ""},
        {Form::Control, "Button", "/Missing", ""},
        // An ancestor of that name, else a root of the scene.
        {Form::AncestorOrRoot, "Button", "", ""},
        {Form::AncestorOrRoot, "Button", ".", ""},
        {Form::AncestorOrRoot, "Button", "Button", "Button"},
        {Form::AncestorOrRoot, "Button", "Button/", "Button"},
        {Form::AncestorOrRoot, "Button", "Button/Icon", "icon1"},
        {Form::AncestorOrRoot, "Button", "Button/Icon/Shine", ""},
        {Form::AncestorOrRoot, "Button", "Button//Icon", ""},
        {Form::AncestorOrRoot, "Button", "Button/Dying", "Dying"},
        {Form::AncestorOrRoot, "Button", "Button/Old", ""},
        {Form::AncestorOrRoot, "Button", "/Button", ""},
        {Form::AncestorOrRoot, "Button", "Icon", ""},
        {Form::AncestorOrRoot, "Button", "Panel", "inner"},
        {Form::AncestorOrRoot, "Button", "Panel/Footer", "Footer"},
        {Form::AncestorOrRoot, "Button", "Canvas", "Canvas"},
        {Form::AncestorOrRoot, "Button", "Canvas/", "Canvas"},
        {Form::AncestorOrRoot, "Button", "Canvas/Popup", "Popup"},
        {Form::AncestorOrRoot, "Button", "Canvas/Hidden", ""},
        {Form::AncestorOrRoot, "Button", "Fading", ""},
        {Form::AncestorOrRoot, "Button", "Missing/Icon", ""},
        {Form::AncestorOrRoot, "Dying", "Dying", "Dying"},
        {Form::AncestorOrRoot, "Hidden", "Canvas/Hidden", "Hidden"},
        {Form::AncestorOrRoot, "Hidden", "Canvas/Popup", ""},
        // A root of the scene.
        {Form::SceneRoot, "Button", "", ""},
        {Form::SceneRoot, "Button", ".", ""},
        {Form::SceneRoot, "Button", "Canvas", "Canvas"},
        {Form::SceneRoot, "Button", "Canvas/", "Canvas"},
        {Form::SceneRoot, "Button", "/Canvas", ""},
        {Form::SceneRoot, "Button", "Canvas/Panel/Footer", "Footer"},
        {Form::SceneRoot, "Button", "Canvas/Panel/Panel/Button/Dying", "Dying"},
        {Form::SceneRoot, "Button", "Canvas/Popup", "Popup"},
        {Form::SceneRoot, "Button", "Canvas/Hidden", ""},
        {Form::SceneRoot, "Button", "Button", ""},
        {Form::SceneRoot, "Button", "Panel", ""},
        {Form::SceneRoot, "Button", "Fading", ""},
        {Form::SceneRoot, "Hidden", "Canvas/Hidden", "Hidden"},
        {Form::SceneRoot, "Hidden", "Canvas/Popup", ""},
    };
    for (const PathCase& c : cases) {
        SceneObject* from = at(c.from);
        ASSERT_NE(from, nullptr) << c.from;
        SceneObject* found = resolveIn(c.form, *from, c.path);
        EXPECT_EQ(found, at(c.expected))
            << formName(c.form) << " from " << c.from << ": '" << c.path << "' found "
            << (found ? found->name() : "none");
    }
}

TEST_F(ScenePathTest, HostilePathsFindNothing) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "Panel/";
    const std::vector<std::string> paths = {
        std::string(100000, '/'),
        "Canvas/" + deep,
        "/Canvas/" + deep,
        deep + "Button",
        std::string("Button\0", 7),
        std::string("Icon\0", 5),
        std::string("Canvas\0/Popup", 13),
        std::string("/Button\0/Icon", 13),
        std::string("\0", 1),
        std::string(100000, 'x'),
    };
    for (Form form : {Form::Below, Form::Control, Form::AncestorOrRoot, Form::SceneRoot}) {
        for (const std::string& path : paths) {
            EXPECT_EQ(resolveIn(form, *at("Button"), path), nullptr)
                << formName(form) << ": a path of " << path.size() << " bytes";
        }
    }
}

// "a/a/.../a" with the given number of parts.
std::string repeatedParts(std::size_t parts) {
    std::string path;
    for (std::size_t i = 0; i < parts; ++i)
        path += i == 0 ? "a" : "/a";
    return path;
}

// A chain of objects of one name: every ancestor is a candidate start, and
// paths as deep as the chain are walked, on a stack that a walk recursing
// once per part would overflow.
TEST(ScenePathDeepTest, AChainOfOneNameIsWalkedWithoutRecursion) {
    constexpr std::size_t kDepth = 3000;
    test::runOnSmallStack(64 * 1024, [] {
        World world;
        std::vector<SceneObject*> chain;
        for (std::size_t i = 0; i < kDepth; ++i)
            chain.push_back(&world.createObject("a", chain.empty() ? nullptr : chain.back()));
        SceneObject* root = chain.front();
        SceneObject* deepest = chain.back();
        struct DeepCase {
            Form form;
            SceneObject* from;
            std::string path;
            SceneObject* expected;
        };
        const std::vector<DeepCase> cases = {
            {Form::Below, root, repeatedParts(kDepth - 1), deepest},
            {Form::Below, root, repeatedParts(kDepth), nullptr},
            {Form::Control, root, "/" + repeatedParts(kDepth), deepest},
            {Form::Control, deepest, "/" + repeatedParts(kDepth), nullptr},
            {Form::AncestorOrRoot, deepest, repeatedParts(kDepth), deepest},
            {Form::AncestorOrRoot, deepest, repeatedParts(kDepth) + "/x", nullptr},
            {Form::SceneRoot, deepest, repeatedParts(kDepth), deepest},
            {Form::SceneRoot, deepest, repeatedParts(kDepth + 1), nullptr},
        };
        for (const DeepCase& c : cases) {
            EXPECT_EQ(resolveIn(c.form, *c.from, c.path), c.expected)
                << formName(c.form) << ": a path of " << c.path.size() << " bytes";
        }
    });
}

}  // namespace
}  // namespace keel::platform
