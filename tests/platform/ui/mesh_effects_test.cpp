/*
 * Checks the geometry that shadow and outline effects add to a graphic, and that changing an
 * effect marks the graphic's mesh dirty. The fixture makes one half-transparent white box. Each
 * test adds an effect to that object and then reads the mesh, either as a triangle stream after a
 * direct rebuild or as a vertex count after a world step. The effect must be on the object before
 * the rebuild, because the copies are made while the mesh is built.
 */
#include "platform/ui/mesh_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/graphic.h"
#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

// A 10 x 10 box at the canvas centre: its quad spans (-5, -5) to (5, 5).
class MeshEffectsTest : public UiFixture {
protected:
    MeshEffectsTest() : object(box("box", 0, 0, 10, 10)), graphic(*object.getComponent<Graphic>()) {
        graphic.setColor({1, 1, 1, 0.5f});
    }
    const MeshBuilder& rebuilt() {
        graphic.rebuild();
        return graphic.mesh();
    }

    SceneObject& object;
    Graphic& graphic;
};

TEST_F(MeshEffectsTest, CopiesGoUnderTheGraphicMovedAndInTheEffectColour) {
    struct Case {
        bool outline;
        bool useGraphicAlpha;
        std::vector<Vec2> firstCorners;  // the first vertex of each copy
        // The effect's alpha 0.5 times the graphic's 0.5 is 0.25, stored as 64. Without the
        // graphic's alpha it stays 0.5, stored as 128.
        std::uint8_t alpha;
    } const cases[] = {
        {false, true, {{-3, -7}}, 64},
        {false, false, {{-3, -7}}, 128},
        {true, true, {{-3, -7}, {-3, -3}, {-7, -7}, {-7, -3}}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline ? "outline" : "shadow");
        Shadow& effect = c.outline ? object.addComponent<Outline>() : object.addComponent<Shadow>();
        effect.setEffectColor({1, 0, 0, 0.5f});
        effect.setEffectDistance({2, -2});
        effect.setUseGraphicAlpha(c.useGraphicAlpha);
        const std::vector<UIVertex> stream = rebuilt().triangleStream();
        // Each quad takes six stream vertices, so the shadow gives 6 * 2 = 12 and the outline 6 *
        // 5 = 30.
        ASSERT_EQ(stream.size(), 6 * (c.firstCorners.size() + 1));
        for (std::size_t copy = 0; copy < c.firstCorners.size(); ++copy) {
            const UIVertex& v = stream[6 * copy];
            EXPECT_EQ((Vec2{v.position.x, v.position.y}), c.firstCorners[copy]) << copy;
            EXPECT_EQ(v.color, (Color32{255, 0, 0, c.alpha}));
        }
        const UIVertex& own = stream[6 * c.firstCorners.size()];
        EXPECT_EQ((Vec2{own.position.x, own.position.y}), (Vec2{-5, -5})) << "the graphic last";
        EXPECT_EQ(own.color, (Color32{255, 255, 255, 128}));
        // The effect must be gone before the next case adds its own, or its copies would add to
        // that case's stream.
        world.destroy(effect);
        world.step(0.125);
    }
}

TEST_F(MeshEffectsTest, ChangesAndSwitchesMarkTheMeshDirty) {
    Shadow& shadow = object.addComponent<Shadow>();
    // The effect leaves two quads of six unshared vertices each. The plain graphic shares corners
    // and needs four, the count expected while the effect is disabled.
    EXPECT_EQ(rebuilt().currentVertCount(), 12);
    struct Case {
        const char* change;
        void (*apply)(Shadow&);
        int vertices;
    } const cases[] = {
        {"colour",
         [](Shadow& s) {
             s.setEffectColor({0, 0, 1, 1});
         },
         12},
        {"distance",
         [](Shadow& s) {
             s.setEffectDistance({3, 3});
         },
         12},
        {"alpha use", [](Shadow& s) { s.setUseGraphicAlpha(false); }, 12},
        {"disabled", [](Shadow& s) { s.setEnabled(false); }, 4},
        {"enabled", [](Shadow& s) { s.setEnabled(true); }, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A step without a change leaves the mesh clean, so the dirty mark below can come from the
        // change alone. The rows share one effect and run in order: "enabled" needs "disabled"
        // before it.
        world.step(0.125);
        EXPECT_FALSE(graphic.verticesDirty());
        c.apply(shadow);
        EXPECT_TRUE(graphic.verticesDirty());
        world.step(0.125);
        EXPECT_EQ(graphic.mesh().currentVertCount(), c.vertices);
    }
    EXPECT_EQ(shadow.graphic(), &graphic);
}

}  // namespace
}  // namespace keel::platform::testing
