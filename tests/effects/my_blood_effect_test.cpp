/*
 * Checks how MyBloodEffect turns its splashes and stretches their particle renderers over time.
 * Launch turns the listed objects right away, while the stretch is set up on the first frame with
 * the size held at that moment, so the order of Launch and the first step decides the final
 * length. The tests build a small tree, step the world by 0.25 s and read the renderers' length
 * after each frame.
 */
#include <string>
#include <vector>

#include "effects/my_blood_effect.h"
#include "effects_fixture.h"
#include "platform/fx/particle_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world_pose.h"

namespace keel::test {
namespace {

using platform::ParticleRenderer;
using platform::SceneObject;
using platform::Vec3;

// Two splashes with particle renderers and one object without; the effect
// stretches over 1 s to a length of 2.
constexpr const char* kBlood = R"({"name": "blood",
    "components": [{"type": "MyBloodEffect",
                    "fields": {"m_psr": ["a", "b"], "m_t": 1, "m_size": 2}}],
    "children": [{"name": "a", "components": [{"type": "ParticleRenderer"}]},
                 {"name": "b", "components": [{"type": "ParticleRenderer"}]},
                 {"name": "plain"}]})";

class MyBloodEffectTest : public EffectsFixture {
protected:
    // Sets root, which renderer() and lengthsOver() depend on, so it must be called before them.
    // The returned reference is valid only while the built object lives.
    MyBloodEffect& make(const char* document = kBlood) {
        root = build(document);
        EXPECT_NE(root, nullptr);
        return *root->getComponent<MyBloodEffect>();
    }
    // The child must exist and carry a renderer, so "plain" cannot be asked for here.
    ParticleRenderer& renderer(const char* name) {
        return *root->findChild(name)->getComponent<ParticleRenderer>();
    }
    // Steps before it reads, so the first value belongs to t = 0.25 and not to the start. Some
    // tests call it only to let time pass.
    std::vector<float> lengthsOver(int frames, const char* name = "a") {
        std::vector<float> lengths;
        for (int i = 0; i < frames; ++i) {
            world.step(0.25);
            lengths.push_back(renderer(name).lengthScale());
        }
        return lengths;
    }

    SceneObject* root = nullptr;
};

TEST_F(MyBloodEffectTest, DocumentPathsBecomeTheRenderers) {
    MyBloodEffect& blood = make();
    ASSERT_EQ(blood.m_psr.size(), 2u);
    // The entries keep the order of the paths in the document.
    EXPECT_EQ(blood.m_psr[0].get(), &renderer("a"));
    EXPECT_EQ(blood.m_psr[1].get(), &renderer("b"));
    EXPECT_EQ(blood.m_t, 1.0f);
    EXPECT_EQ(blood.m_size, 2.0f);
}

// Out-quadratic from 0 to 3: 3 t (2 - t) at t = 0.25, 0.5, 0.75, then 3 exactly.
TEST_F(MyBloodEffectTest, LaunchBeforeTheFirstFrameTurnsAndStretchesToItsSize) {
    MyBloodEffect& blood = make();
    blood.Launch({0, 0, 45}, 3);
    for (const char* name : {"a", "b"}) {
        EXPECT_NEAR(platform::localEulerAngles(*root->findChild(name)).z, 45, 1e-3);
    }
    EXPECT_EQ(platform::localEulerAngles(*root->findChild("plain")), (Vec3{}));
    // The first value is 3 * 0.25 * 1.75 = 1.3125. The end is 3 and not the document's 2, as
    // Launch set the size before the stretch began, and the last two frames show that the length
    // then holds.
    EXPECT_EQ(lengthsOver(6), (std::vector<float>{1.3125f, 2.25f, 2.8125f, 3, 3, 3}));
    EXPECT_EQ(renderer("b").lengthScale(), 3.0f);
}

TEST_F(MyBloodEffectTest, ASizeSetAfterTheFirstFrameDoesNotReachTheStretch) {
    MyBloodEffect& blood = make();
    // This first frame starts the stretch with the document's size of 2. The later Launch still
    // turns the objects and stores 8, but the running stretch keeps its target.
    world.step(0.25);
    blood.Launch({90, 0, 0}, 8);
    EXPECT_NEAR(platform::localEulerAngles(*root->findChild("a")).x, 90, 1e-2);
    EXPECT_EQ(lengthsOver(4).back(), 2.0f);
    EXPECT_EQ(blood.m_size, 8.0f);
}

TEST_F(MyBloodEffectTest, ItNeverDestroysItself) {
    make();
    const platform::Handle<SceneObject> object(root);
    // 20 frames are 5 s, five times the length of the stretch.
    lengthsOver(20);
    EXPECT_TRUE(object);
}

// A path without a renderer, a renderer gone before Launch and one gone
// while stretching are each skipped.
TEST_F(MyBloodEffectTest, MissingAndGoneRenderersAreSkipped) {
    MyBloodEffect& blood = make(R"({"name": "blood",
        "components": [{"type": "MyBloodEffect",
                        "fields": {"m_psr": ["plain", "nobody", "a", "b", "c"], "m_t": 1,
                                   "m_size": 1}}],
        "children": [{"name": "plain"},
                     {"name": "a", "components": [{"type": "ParticleRenderer"}]},
                     {"name": "b", "components": [{"type": "ParticleRenderer"}]},
                     {"name": "c", "components": [{"type": "ParticleRenderer"}]}]})");
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"MyBloodEffect.m_psr: no particle renderer at 'plain'",
                                        "MyBloodEffect.m_psr: no particle renderer at 'nobody'"}));
    // Paths that found no renderer keep their place as empty entries, so anything that walks the
    // list must check each one.
    ASSERT_EQ(blood.m_psr.size(), 5u);
    world.destroy(renderer("c"));
    world.step(0.25);  // c goes in this frame's destroy pass
    blood.Launch({0, 30, 0});
    EXPECT_NEAR(platform::localEulerAngles(*root->findChild("a")).y, 30, 1e-3);
    // "b" goes as a whole object while its stretch is running, and "a" must still reach its full
    // length.
    world.destroy(*root->findChild("b"));
    lengthsOver(5);
    EXPECT_EQ(renderer("a").lengthScale(), 1.0f);
    // Of five paths two had no renderer, which leaves a, b and c. c counts because destroy() takes
    // effect only at the end of the frame in which the stretches were made.
    EXPECT_EQ(blood.stretches().size(), 3u) << "one per renderer there on the first frame";
}

TEST_F(MyBloodEffectTest, AStretchOfNoTimeEndsOnTheFirstStep) {
    make(R"({"name": "blood",
        "components": [{"type": "MyBloodEffect", "fields": {"m_psr": [""], "m_t": 0, "m_size": 4}},
                       {"type": "ParticleRenderer"}]})");
    // With m_t at 0 there are no steps in between: the first frame already gives the full size.
    world.step(0.25);
    EXPECT_EQ(root->getComponent<ParticleRenderer>()->lengthScale(), 4.0f);
}

}  // namespace
}  // namespace keel::test
