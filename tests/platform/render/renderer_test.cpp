/*
 * Checks that a renderer hands out its own material copies while the shared materials keep their
 * values, and that a Material holds named floats with a count of their writes. Calling materials()
 * makes the copies, which from then on stand in the renderer's slots until a shared material is
 * set again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

TEST(RendererTest, OwnMaterialsAreCopiesSoSharedOnesStayAsTheyWere) {
    World world;
    auto shared = std::make_shared<Material>("skin", "fill");
    shared->setFloat("_FillPhase", 0);
    auto& first = world.createObject("a").addComponent<MeshRenderer>();
    auto& second = world.createObject("b").addComponent<MeshRenderer>();
    first.setSharedMaterial(shared);
    second.setSharedMaterials({shared, shared});

    const auto& own = first.materials();
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0], shared);
    EXPECT_EQ(own[0]->name(), "skin (Instance)");
    EXPECT_EQ(own[0]->shader(), "fill");
    own[0]->setFloat("_FillPhase", 0.4f);
    EXPECT_EQ(first.material(), own[0]) << "made once, then handed out again";
    EXPECT_EQ(first.sharedMaterial(), own[0]) << "the instance replaces the shared one";
    EXPECT_EQ(shared->getFloat("_FillPhase"), 0.0f);
    EXPECT_EQ(second.sharedMaterials()[1], shared);

    const auto& secondOwn = second.materials();
    EXPECT_NE(secondOwn[0], secondOwn[1]) << "one copy per slot";
    // Setting a shared material drops the copies made before, so the next materials() call has to
    // make a new one.
    second.setSharedMaterial(shared);
    EXPECT_EQ(second.sharedMaterial(), shared);
    EXPECT_NE(second.materials()[0], shared);
}

TEST(RendererTest, MaterialParametersDefaultToZeroAndCountTheirWrites) {
    Material material("m");
    EXPECT_FALSE(material.hasFloat("_FillPhase"));
    EXPECT_EQ(material.getFloat("_FillPhase"), 0.0f);
    material.setFloat("_FillPhase", 0.25f);
    material.setFloat("_FillPhase", 0.5f);
    EXPECT_TRUE(material.hasFloat("_FillPhase"));
    EXPECT_EQ(material.getFloat("_FillPhase"), 0.5f);
    EXPECT_EQ(material.floatWrites("_FillPhase"), 2);
    // The count starts at 0 in a copy although the original was written twice; the value 0.5 is
    // carried over.
    EXPECT_EQ(material.instanceCopy()->floatWrites("_FillPhase"), 0);
    EXPECT_EQ(material.instanceCopy()->getFloat("_FillPhase"), 0.5f);
}

}  // namespace
}  // namespace keel::platform
