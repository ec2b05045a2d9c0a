#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/task/async_pump.h"

namespace keel::platform {
namespace {

using Journal = std::vector<std::string>;

// A service that notes its end in the journal it was given.
template <int N>
class Noted {
public:
    explicit Noted(World&) {}
    ~Noted() {
        if (journal)
            journal->push_back("~Noted" + std::to_string(N));
    }
    Journal* journal = nullptr;
};

// Takes the service it depends on while it is made.
class Dependent {
public:
    explicit Dependent(World& world) : base(world.service<Noted<1>>()) {}
    ~Dependent() {
        if (journal)
            journal->push_back("~Dependent");
    }
    Noted<1>& base;
    Journal* journal = nullptr;
};

// On its destroy, reaches a service of its World.
class ReachesService : public Component {
public:
    explicit ReachesService(Journal& journal) : journal_(journal) {}
    std::string typeName() const override { return "ReachesService"; }

protected:
    void OnDestroy() override {
        world().service<Noted<2>>().journal = &journal_;
        journal_.push_back("OnDestroy");
    }

private:
    Journal& journal_;
};

TEST(WorldServices, OneOfEachTypeMadeOnFirstUse) {
    World world;
    EXPECT_EQ(world.findService<Noted<1>>(), nullptr);
    Noted<1>& first = world.service<Noted<1>>();
    EXPECT_EQ(&world.service<Noted<1>>(), &first);
    EXPECT_EQ(world.findService<Noted<1>>(), &first);
    EXPECT_EQ(world.findService<Noted<2>>(), nullptr);

    World other;
    EXPECT_EQ(other.findService<Noted<1>>(), nullptr);
    EXPECT_NE(&other.service<Noted<1>>(), &first);
}

// The scene objects go first, so their OnDestroy may still reach (and even
// make) services; then the services go newest first, dependencies after the
// services that took them.
TEST(WorldServices, GoAfterTheSceneObjectsNewestFirst) {
    Journal journal;
    {
        World world;
        world.createObject("o").addComponent<ReachesService>(journal);
        world.service<Dependent>().journal = &journal;
        world.service<Noted<1>>().journal = &journal;
        world.service<Noted<3>>().journal = &journal;
    }
    EXPECT_EQ(journal, (Journal{"OnDestroy", "~Noted2", "~Noted3", "~Dependent", "~Noted1"}));
}

// A load still running when its World goes is abandoned: it never builds
// into the World that is gone, and the pump no longer holds it.
TEST(WorldServices, SceneLoadsEndWithTheirWorld) {
    SceneManager& scenes = SceneManager::shared();
    const std::size_t pollingBefore = AsyncPump::shared().size();
    std::shared_ptr<SceneLoadRequest> load;
    {
        World world;
        load = scenes.loadSceneAsync(world, "never-found", SceneLoadMode::Additive);
        ASSERT_NE(world.findService<SceneLoads>(), nullptr);
        EXPECT_EQ(world.findService<SceneLoads>()->unfinished(), 1u);
        EXPECT_FALSE(load->isDone());
    }
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(AsyncPump::shared().size(), pollingBefore);

    World next;
    next.step(0.125);
    next.step(0.125);
    EXPECT_EQ(next.findService<SceneLoads>(), nullptr);
}

}  // namespace
}  // namespace keel::platform
