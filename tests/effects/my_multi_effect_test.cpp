/*
 * Steps a MyMultiEffect spawner frame by frame and checks when it makes its batches, where the
 * copies stand and when it goes. The spawner waits out a start delay, makes batches with one copy
 * per usable template, then counts up to its destroy time and is destroyed. The copies are
 * children of the spawner, so counting its children counts them, and its end takes them along.
 */
#include <string>
#include <vector>

#include "effects/my_multi_effect.h"
#include "effects_fixture.h"
#include "platform/random/random.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world_pose.h"

namespace keel::test {
namespace {

using platform::Handle;
using platform::SceneObject;
using platform::Vec3;

constexpr const char* kSpark = R"({"name": "spark", "components": [{"type": "ParticleSystem"}]})";
constexpr const char* kSmoke = R"({"name": "smoke"})";

std::string spawner(const std::string& fields) {
    return R"({"name": "spawner", "components": [{"type": "MyMultiEffect", "fields": )" + fields +
           "}]}";
}

class MyMultiEffectTest : public EffectsFixture {
protected:
    MyMultiEffect& make(const std::string& fields) {
        SceneObject* object = build(spawner(fields));
        EXPECT_NE(object, nullptr);
        return *object->getComponent<MyMultiEffect>();
    }
    // Counts copies, not batches: three batches of two templates give 6.
    static int spawned(const MyMultiEffect& m) {
        return static_cast<int>(m.sceneObject().children().size());
    }
};

// A delay of 1, 3 batches 0.5 s apart, gone 2 s after the last, in 0.25 s frames.
TEST_F(MyMultiEffectTest, TwentyFrameTimeline) {
    MyMultiEffect& m = make(std::string(R"({"m_makeObjs": [)") + kSpark + "," + kSmoke +
                            R"(], "m_startDelay": 1, "m_makeCount": 3, "m_makeRate": 0.5,
                                "m_destroyTime": 2})");
    const Handle<SceneObject> object(&m.sceneObject());
    // The delay of 1 s runs out in frame 4 and the first batch comes in frame 5. m_makeTime then
    // falls from 0.5 to 0 in two frames and the frame after that makes the next batch, so batches
    // fall in frames 5, 8 and 11. m_dt grows from frame 12 and reaches 2 in frame 19, and the
    // spawner goes in frame 20.
    struct Frame {
        int batches;
        float delayTime;
        float makeTime;
        float dt;
    };
    // After each of frames 1 to 19.
    const Frame expected[] = {
        {0, 0.75f, 0, 0},   {0, 0.5f, 0, 0},     {0, 0.25f, 0, 0}, {0, 0, 0, 0},
        {1, 0, 0.5f, 0},    {1, 0, 0.25f, 0},    {1, 0, 0, 0},     {2, 0, 0.5f, 0},
        {2, 0, 0.25f, 0},   {2, 0, 0, 0},        {3, 0, 0.5f, 0},  {3, 0, 0.5f, 0.25f},
        {3, 0, 0.5f, 0.5f}, {3, 0, 0.5f, 0.75f}, {3, 0, 0.5f, 1},  {3, 0, 0.5f, 1.25f},
        {3, 0, 0.5f, 1.5f}, {3, 0, 0.5f, 1.75f}, {3, 0, 0.5f, 2},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        world.step(0.25);
        // Stops the test before m is read if the spawner has gone early.
        ASSERT_TRUE(object);
        EXPECT_EQ(m.m_count, static_cast<float>(expected[i].batches));
        EXPECT_EQ(spawned(m), 2 * expected[i].batches);
        // Exact comparison holds because multiples of 0.25 have exact binary values.
        EXPECT_EQ(m.m_delayTime, expected[i].delayTime);
        EXPECT_EQ(m.m_makeTime, expected[i].makeTime);
        EXPECT_EQ(m.m_dt, expected[i].dt);
    }
    const SceneObject* first = m.sceneObject().children().front();
    // Taken before the last step, since the list of children goes with the spawner.
    const Handle<SceneObject> spawnedCopy(const_cast<SceneObject*>(first));
    world.step(0.25);
    EXPECT_FALSE(object) << "frame 20";
    EXPECT_FALSE(spawnedCopy) << "its spawned effects go with it";
}

TEST_F(MyMultiEffectTest, ARateOfZeroMakesABatchEveryFrame) {
    MyMultiEffect& m = make(std::string(R"({"m_makeObjs": [)") + kSmoke +
                            R"(], "m_makeCount": 3, "m_makeRate": 0})");
    const Handle<SceneObject> object(&m.sceneObject());
    std::vector<int> counts;
    for (int i = 0; i < 3; ++i) {
        world.step(0.25);
        counts.push_back(spawned(m));
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3}));
    world.step(0.25);
    EXPECT_FALSE(object) << "a destroy time of 0: the next frame";
}

TEST_F(MyMultiEffectTest, NoBatchesWithACountOfZeroOrLess) {
    for (const char* count : {"0", "-2"}) {
        MyMultiEffect& m = make(std::string(R"({"m_makeObjs": [)") + kSmoke +
                                R"(], "m_makeCount": )" + count + R"(, "m_destroyTime": 0.5})");
        const Handle<SceneObject> object(&m.sceneObject());
        world.step(0.25);
        world.step(0.25);
        // Read before the next step: two frames use up the destroy time of 0.5 s, and the third
        // takes the spawner away.
        EXPECT_EQ(spawned(m), 0);
        world.step(0.25);
        EXPECT_FALSE(object);
    }
}

TEST_F(MyMultiEffectTest, LaunchMovesTheSpawnerToPos2AndSetsCountAndRate) {
    SceneObject& parent = world.createObject("parent");
    // Makes world and local positions differ: m_pos2 taken as local would put the spawner at (11,
    // 2, 3).
    parent.transform().localPosition = {10, 0, 0};
    SceneObject* object = platform::SceneBuilder(world).instantiate(
        platform::Json::parse(spawner(std::string(R"({"m_makeObjs": [)") + kSmoke +
                                      R"(], "m_pos2": [1, 2, 3], "m_makeCount": 1})")),
        &parent);
    auto& m = *object->getComponent<MyMultiEffect>();
    m.Launch(false);
    EXPECT_EQ(platform::worldPosition(*object), (Vec3{10, 0, 0}));
    m.Launch(true, 2, 0.25f);
    EXPECT_EQ(platform::worldPosition(*object), (Vec3{1, 2, 3}));
    EXPECT_EQ(m.m_makeCount, 2);
    EXPECT_EQ(m.m_makeRate, 0.25f);
    // Without a third argument the rate keeps the 0.25 of the launch before.
    m.Launch(false, 3);
    EXPECT_EQ(m.m_makeCount, 3);
    EXPECT_EQ(m.m_makeRate, 0.25f);
    world.step(0.25);
    ASSERT_EQ(spawned(m), 1);
    EXPECT_EQ(platform::worldPosition(*object->children().front()), (Vec3{1, 2, 3}));
}

// One draw per batch, position offset before rotation offset, each x, y, z.
TEST_F(MyMultiEffectTest, ABatchSharesOneRandomPoseOffsetFromTheSpawner) {
    MyMultiEffect& m =
        make(std::string(R"({"m_makeObjs": [)") + kSpark + "," + kSmoke +
             R"(], "m_makeCount": 2, "m_randomPos": [1, 2, 3], "m_randomRot": [0, 90, 10]})");
    SceneObject& spawnerObject = m.sceneObject();
    spawnerObject.transform().localPosition = {5, 0, 0};
    spawnerObject.transform().localRotation = platform::fromEuler({0, 90, 0});

    // The expected poses are drawn from the same seed as the spawner's, so this loop must make the
    // same draws in the same order as the batches do.
    platform::Random::shared().seed(11);
    std::vector<platform::Pose> expected;
    for (int batch = 0; batch < 2; ++batch) {
        const Vec3 offset = randomOffset({1, 2, 3});
        const Vec3 turn = randomOffset({0, 90, 10});
        EXPECT_LE(std::abs(offset.y), 2.0f);
        EXPECT_EQ(turn.x, 0.0f);
        // The offset is added along the world axes, not turned by the spawner's 90 degrees, while
        // the random turn is multiplied on the right and so acts in the spawner's own axes.
        expected.push_back(
            {Vec3{5, 0, 0} + offset, platform::fromEuler({0, 90, 0}) * platform::fromEuler(turn)});
    }
    platform::Random::shared().seed(11);
    world.step(0.25);
    world.step(0.25);
    const auto& copies = spawnerObject.children();
    ASSERT_EQ(copies.size(), 4u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        const platform::Pose pose = platform::worldPose(*copies[i]);
        // A batch holds two copies: 0 and 1 share the first pose, 2 and 3 the second.
        const platform::Pose& want = expected[i / 2];
        EXPECT_NEAR(pose.position.x, want.position.x, 1e-4);
        EXPECT_NEAR(pose.position.y, want.position.y, 1e-4);
        EXPECT_NEAR(pose.position.z, want.position.z, 1e-4);
        // Compares the angle between the rotations, as a quaternion and its negative stand for the
        // same one.
        EXPECT_NEAR(platform::angleBetween(pose.rotation, want.rotation), 0, 1e-2);
    }
    EXPECT_EQ(copies[0]->name(), "spark");
    EXPECT_EQ(copies[1]->name(), "smoke");
}

TEST_F(MyMultiEffectTest, RandomSpreadStaysWithinItsRange) {
    platform::Random::shared().seed(3);
    for (int i = 0; i < 1000; ++i) {
        const float v = randomSpread(2);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 2.0f);
    }
    EXPECT_EQ(randomSpread(0), 0.0f);
}

// Empty slots (null, a template the document's bundle does not have, a value
// that is no template) are skipped; the batches and the end still come.
TEST_F(MyMultiEffectTest, EmptyTemplateSlotsAreSkipped) {
    MyMultiEffect& m =
        make(std::string(R"({"m_makeObjs": [null, )") + kSpark + R"(, "missing", 7, )" + kSmoke +
             R"(], "m_makeCount": 2, "m_makeRate": 0.25})");
    EXPECT_EQ(log.errors().size(), 2u);
    // Empty slots keep their place in the list but add no copies to a batch.
    ASSERT_EQ(m.m_makeObjs.size(), 5u);
    const Handle<SceneObject> object(&m.sceneObject());
    world.step(0.25);
    EXPECT_EQ(spawned(m), 2);
    // Frame 2 counts m_makeTime down from 0.25 to 0, so the second batch comes in frame 3.
    world.step(0.25);
    world.step(0.25);
    EXPECT_EQ(spawned(m), 4);
    world.step(0.25);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace keel::test
