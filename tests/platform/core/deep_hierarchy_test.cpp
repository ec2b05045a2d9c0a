/*
 * Runs position, search, activation and destruction over a chain of 5000 nested objects on a stack
 * too small for one call per level. A component on each object counts its disable and destroy
 * callbacks in a shared tally, which shows that a walk reached the whole chain and not just that
 * it returned.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "support/small_stack.h"

namespace keel::platform {
namespace {

struct Tally {
    int disabled = 0;
    int destroyed = 0;
};

class Counted : public Component {
public:
    explicit Counted(Tally& tally) : tally_(tally) {}
    std::string typeName() const override { return "Counted"; }

protected:
    void OnDisable() override { ++tally_.disabled; }
    void OnDestroy() override { ++tally_.destroyed; }

private:
    Tally& tally_;
};

// Scripts parent objects one below another without any bound, so no walk
// over a hierarchy may recurse once per level. Each runs on a stack that a
// recursive walk of this depth overflows.
constexpr std::size_t kDepth = 5000;
// Spread over 5000 levels this leaves about 13 bytes for each, too little for a call frame.
constexpr std::size_t kSmallStack = 64 * 1024;

// A chain of kDepth objects, each one unit right of its parent; returns them
// root first.
std::vector<SceneObject*> chain(World& world, Tally& tally) {
    std::vector<SceneObject*> objects;
    SceneObject* parent = nullptr;
    for (std::size_t i = 0; i < kDepth; ++i) {
        SceneObject& object = world.createObject("n" + std::to_string(i), parent);
        object.transform().localPosition = {1, 0, 0};
        object.addComponent<Counted>(tally);
        objects.push_back(&object);
        parent = &object;
    }
    return objects;
}

TEST(DeepHierarchyTest, ReadingAndActivatingADeepChainNeedsNoDeepStack) {
    test::runOnSmallStack(kSmallStack, [] {
        World world;
        Tally tally;
        const auto objects = chain(world, tally);
        SceneObject& root = *objects.front();
        EXPECT_EQ(objects.back()->position(), (Vec3{kDepth, 0, 0}));
        objects.back()->setPosition({1, 2, 3});
        // Setting a world position has to solve for the local one. The parent stands at x = 4999,
        // so x = 1 becomes 1 - 4999 = -4998.
        EXPECT_EQ(objects.back()->transform().localPosition, (Vec3{1 - float(kDepth - 1), 2, 3}));
        EXPECT_EQ(root.getComponentsInChildren<Counted>().size(), kDepth);
        // The search begins with the object itself, so it returns its own component before any
        // from below.
        EXPECT_EQ(objects[1]->getComponentInChildren<Counted>(),
                  objects[1]->getComponent<Counted>());

        root.setActive(false);
        EXPECT_EQ(tally.disabled, static_cast<int>(kDepth));
        // The root is inactive at this point; passing true makes the search include inactive
        // objects.
        EXPECT_EQ(root.getComponentInChildren<Counted>(true), root.getComponent<Counted>());
        root.setActive(true);
        EXPECT_TRUE(objects.back()->activeInHierarchy());
    });
}

TEST(DeepHierarchyTest, DestroyingADeepSubtreeAndTheWorldNeedsNoDeepStack) {
    test::runOnSmallStack(kSmallStack, [] {
        // Declared outside the block so that the counts can still be read once the world is gone.
        Tally tally;
        {
            World world;
            const auto objects = chain(world, tally);
            // Removes objects 2500 to 4999 and leaves 0 to 2499. The results are read after a
            // step.
            world.destroy(*objects[kDepth / 2]);
            world.step(0.25);
            EXPECT_EQ(world.objectCount(), kDepth / 2);
            EXPECT_EQ(tally.destroyed, static_cast<int>(kDepth / 2));
            EXPECT_TRUE(objects[kDepth / 2 - 1]->children().empty());
        }
        // The world's end destroys the remaining 2500. A total of exactly 5000 also shows that the
        // first half was not counted twice.
        EXPECT_EQ(tally.destroyed, static_cast<int>(kDepth));
    });
}

}  // namespace
}  // namespace keel::platform
