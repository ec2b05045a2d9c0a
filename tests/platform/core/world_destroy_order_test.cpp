/*
 * Runs a table of destroy scenarios in which component callbacks ask for further destroys,
 * reparenting or new objects while the World is already destroying. Each row gets a fresh small
 * tree, arms its hooks, asks for a first destroy and steps the World once, so whatever the hooks
 * set off has to be settled within that step. Handles tell which objects are gone, a map of
 * counters tells how often each OnDestroy ran, and parent and child links are checked from both
 * ends. The counters live outside the tree because the World's teardown still adds to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// Counts its OnDestroy calls by name and runs the hooks a case gives it.
class Hooked : public Component {
public:
    Hooked(std::map<std::string, int>& destroyed, std::string name)
        : destroyed_(destroyed), name_(std::move(name)) {}
    std::string typeName() const override { return "Hooked"; }

    std::function<void()> onDisable;
    std::function<void()> onDestroy;

protected:
    void OnDisable() override {
        if (onDisable)
            onDisable();
    }
    void OnDestroy() override {
        // Counted before the hook runs, so a hook that asks for the same object again finds the
        // first call already noted.
        ++destroyed_[name_];
        if (onDestroy)
            onDestroy();
    }

private:
    std::map<std::string, int>& destroyed_;
    std::string name_;
};

// p with the children c and s, c with the child g, and a lone root q; each
// object carries one Hooked component of its own name. Objects made by a
// case's hooks are kept by name too.
struct Scene {
    std::map<std::string, int>& destroyed;
    std::map<std::string, Handle<SceneObject>> objects;
    std::map<std::string, Hooked*> hooks;  // read by name only once gone
    World world;                           // last: its teardown still counts and may call the hooks

    explicit Scene(std::map<std::string, int>& counts) : destroyed(counts) {
        // Parents come before their children, since make looks a parent up by name. The closing
        // step gives all five objects one frame of life before a case acts on them.
        make("p", nullptr);
        make("c", "p");
        make("s", "p");
        make("g", "c");
        make("q", nullptr);
        world.step(0.125);
    }

    SceneObject& make(const std::string& name, const char* parent) {
        // Hooks call this in the middle of a destroy pass too. The case that makes n under c
        // expects n to go with c, so a dying parent has to be reachable through its handle here; a
        // null parent would turn n into a root.
        SceneObject& object = world.createObject(name, parent ? objects[parent].get() : nullptr);
        objects[name] = &object;
        hooks[name] = &object.addComponent<Hooked>(destroyed, name);
        return object;
    }
    SceneObject& operator[](const std::string& name) { return *objects.at(name); }
    Hooked& hook(const std::string& name) { return *hooks.at(name); }
    void destroy(const std::string& name) {
        // A handle whose object is gone gives null and the request ends here. While the object is
        // dying but still reachable, the repeated request goes on to the World.
        if (SceneObject* object = objects.at(name).get())
            world.destroy(*object);
    }
};

// Every live object's parent lists it once, and its children name it as
// their parent; no live object reaches a gone one.
void expectConsistent(const Scene& scene) {
    std::vector<const SceneObject*> live;
    for (const auto& [name, handle] : scene.objects) {
        if (handle)
            live.push_back(handle.get());
    }
    // Compares addresses only, so a pointer to a gone object can be tested without reading through
    // it.
    const auto isLive = [&](const SceneObject* o) {
        return std::find(live.begin(), live.end(), o) != live.end();
    };
    for (const SceneObject* object : live) {
        if (const SceneObject* parent = object->parent()) {
            // ASSERT leaves the function at once, so nothing below reads through a parent or child
            // that failed the test.
            ASSERT_TRUE(isLive(parent)) << object->name() << " has a gone parent";
            EXPECT_EQ(std::count(parent->children().begin(), parent->children().end(), object), 1)
                << object->name();
        }
        for (const SceneObject* child : object->children()) {
            ASSERT_TRUE(isLive(child)) << object->name() << " has a gone child";
            EXPECT_EQ(child->parent(), object) << child->name();
        }
    }
    // Also catches an object that the World still counts but no live handle names. When c has gone
    // with g, p, s and q remain and both sides are 3.
    EXPECT_EQ(scene.world.objectCount(), live.size());
}

struct Case {
    const char* what;
    std::function<void(Scene&)> act;  // sets hooks and asks for the first destroy
    std::vector<std::string> gone;    // every other object survives
};

const std::vector<Case>& cases() {
    // The hooks capture s by reference, which binds to the Scene itself and not to the parameter
    // of act, so they can run after act has returned.
    static const std::vector<Case> all{
        {"a child's OnDestroy destroys its parent",
         [](Scene& s) {
             // The request for p arrives while c is being destroyed. It takes s along, which was
             // not under c, and all four have to be gone after the same step.
             s.hook("c").onDestroy = [&s] { s.destroy("p"); };
             s.destroy("c");
         },
         {"p", "c", "s", "g"}},
        {"a child's OnDisable destroys its parent",
         [](Scene& s) {
             s.hook("c").onDisable = [&s] { s.destroy("p"); };
             s.destroy("c");
         },
         {"p", "c", "s", "g"}},
        {"a grandchild's OnDestroy destroys the root",
         [](Scene& s) {
             s.hook("g").onDestroy = [&s] { s.destroy("p"); };
             s.destroy("c");
         },
         {"p", "c", "s", "g"}},
        {"both asked for in one frame, the child first",
         [](Scene& s) {
             // The subtree of p contains c, which was already asked for, so c is reached by two
             // requests and still may count only once.
             s.destroy("c");
             s.destroy("p");
         },
         {"p", "c", "s", "g"}},
        {"an OnDestroy destroys its own object again",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] { s.destroy("c"); };
             s.destroy("c");
         },
         {"c", "g"}},
        {"an OnDestroy destroys a live sibling",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] { s.destroy("s"); };
             s.destroy("c");
         },
         {"c", "g", "s"}},
        {"an OnDestroy destroys a sibling that goes anyway",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] { s.destroy("s"); };
             s.destroy("p");
         },
         {"p", "c", "s", "g"}},
        {"a parent's OnDestroy destroys its gone child again",
         [](Scene& s) {
             s.hook("p").onDestroy = [&s] { s.destroy("c"); };
             s.destroy("p");
         },
         {"p", "c", "s", "g"}},
        {"an OnDestroy moves a doomed sibling out to the roots",
         [](Scene& s) {
             // Leaving the subtree during the pass does not save s: the destroy of p had already
             // claimed it.
             s.hook("c").onDestroy = [&s] { s["s"].setParent(nullptr); };
             s.destroy("p");
         },
         {"p", "c", "s", "g"}},
        {"an OnDestroy moves a live object under its dying object",
         [](Scene& s) {
             // The reverse of an escape: q was not asked for, but joining the dying c dooms it as
             // well.
             s.hook("c").onDestroy = [&s] { s["q"].setParent(&s["c"]); };
             s.destroy("c");
         },
         {"c", "g", "q"}},
        {"an OnDestroy moves its own object under a live one",
         [](Scene& s) {
             // Here q survives, so the consistency check also proves that q does not go on listing
             // the gone g as a child.
             s.hook("g").onDestroy = [&s] { s["g"].setParent(&s["q"]); };
             s.destroy("c");
         },
         {"c", "g"}},
        {"an OnDisable moves a live object under the dying subtree",
         [](Scene& s) {
             s.hook("g").onDisable = [&s] { s["q"].setParent(&s["c"]); };
             s.destroy("c");
         },
         {"c", "g", "q"}},
        {"an OnDestroy makes a child of its dying object",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] { s.make("n", "c"); };
             s.destroy("c");
         },
         {"c", "g", "n"}},
        {"an OnDestroy makes a new root, which stays",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] { s.make("n", nullptr); };
             s.destroy("c");
         },
         {"c", "g"}},
        {"an OnDestroy adds a component to its dying object",
         [](Scene& s) {
             s.hook("c").onDestroy = [&s] {
                 // The new component is filed under hooks only, as it has no object of its own;
                 // its name in the list of gone ones matters just to the OnDestroy count.
                 s.hooks["c2"] = &s["c"].addComponent<Hooked>(s.destroyed, "c2");
             };
             s.destroy("c");
         },
         {"c", "g", "c2"}},
        {"an OnDisable deactivates the parent",
         [](Scene& s) {
             s.hook("c").onDisable = [&s] { s["p"].setActive(false); };
             s.destroy("c");
         },
         {"c", "g"}},
    };
    return all;
}

TEST(WorldDestroyOrderTest, DestroysAskedForFromLifecycleCallbacksEndWithEveryOnDestroyOnce) {
    for (const Case& row : cases()) {
        SCOPED_TRACE(row.what);
        // Declared outside the inner block, so that it outlives the Scene whose components hold a
        // reference to it.
        std::map<std::string, int> destroyed;
        std::vector<std::string> names;
        {
            Scene scene(destroyed);
            row.act(scene);
            scene.world.step(0.125);
            const auto gone = [&](const std::string& name) {
                return std::find(row.gone.begin(), row.gone.end(), name) != row.gone.end();
            };
            for (const auto& [name, handle] : scene.objects)
                EXPECT_EQ(handle.alive(), !gone(name)) << name;
            // Reading a name that was not counted yet inserts a zero, which is what a survivor is
            // expected to have.
            for (const auto& [name, hook] : scene.hooks)
                EXPECT_EQ(destroyed[name], gone(name) ? 1 : 0) << name << "'s OnDestroy";
            expectConsistent(scene);
            // A second frame shows that the first left no half-finished destroy behind.
            scene.world.step(0.125);
            expectConsistent(scene);
            for (const auto& [name, hook] : scene.hooks)
                names.push_back(name);
        }
        // Teardown adds the one call that survivors still lacked and must not repeat it for those
        // already gone.
        for (const std::string& name : names)
            EXPECT_EQ(destroyed[name], 1) << name << " after the world's teardown";
    }
}

}  // namespace
}  // namespace keel::platform
