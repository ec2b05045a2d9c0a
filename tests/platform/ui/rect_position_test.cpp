#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_template.h"
#include "platform/ui/ui_components.h"
#include "ui_fixture.h"

namespace keel::platform::testing {
namespace {

Vec2 localXY(const SceneObject& object) {
    return {object.transform().localPosition.x, object.transform().localPosition.y};
}

Vec2 plus(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

// Items in a 400 x 200 panel at the canvas's centre: the panel's rectangle is
// (-200, -100, 400, 200), and (-300, -150, 600, 300) once resized.
class RectPosition : public UiFixture {
protected:
    RectPosition() { panelRect.setSizeDelta({400, 200}); }

    RectTransform& makeItem() {
        SceneObject& item = world.createObject("Item", &panel);
        auto& rect = item.addComponent<RectTransform>();
        rect.setSizeDelta({50, 20});
        return rect;
    }
    void resizePanel() { panelRect.setSizeDelta({600, 300}); }

    SceneObject& panel = world.createObject("Panel", canvasObject);
    RectTransform& panelRect = panel.addComponent<RectTransform>();
};

// Both views: the anchored position, and the local position at the anchor
// reference point plus it.
void expectPlace(const RectTransform& rect, Vec2 reference, Vec2 anchored) {
    EXPECT_EQ(rect.anchoredPosition(), anchored);
    EXPECT_EQ(localXY(rect.sceneObject()), plus(reference, anchored));
}

// Each row places the item by its anchors and pivot, writes one of the two
// views, then changes the layout three times: the panel's size, the item's
// pivot to (1, 0), and its anchors to the panel's top middle. The anchored
// position stays what the write made it; the local position follows the
// anchor reference point.
TEST_F(RectPosition, WritingEitherViewKeepsTheOtherInStepThroughLayoutChanges) {
    struct Row {
        const char* name;
        struct {
            Vec2 anchorMin, anchorMax, pivot;
        } item;
        // The reference point at the write, after the resize, after the pivot change.
        struct {
            Vec2 atWrite, resized, pivoted;
        } reference;
    } const rows[] = {
        {"anchors together at the centre",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
         {{0, 0}, {0, 0}, {0, 0}}},
        {"anchors together at the lower left",
         {{0, 0}, {0, 0}, {0.5f, 0.5f}},
         {{-200, -100}, {-300, -150}, {-300, -150}}},
        {"anchors together, pivot off centre",
         {{1, 0.25f}, {1, 0.25f}, {0, 1}},
         {{200, -50}, {300, -75}, {300, -75}}},
        {"anchors apart, pivot at the centre",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}},
         {{0, 0}, {0, 0}, {300, -150}}},
        {"anchors apart, pivot at the top left",
         {{0, 0}, {1, 1}, {0, 1}},
         {{-200, 100}, {-300, 150}, {300, -150}}},
        {"anchors apart along x only",
         {{0, 0.5f}, {1, 0.5f}, {0.25f, 0.5f}},
         {{-100, 0}, {-150, 0}, {300, 0}}},
    };
    constexpr Vec2 kWritten{30, -20};
    for (const Row& row : rows) {
        for (const bool writeLocal : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (writeLocal ? ", local written" : ", anchored"));
            panelRect.setSizeDelta({400, 200});
            RectTransform& item = makeItem();
            item.setAnchorMin(row.item.anchorMin);
            item.setAnchorMax(row.item.anchorMax);
            item.setPivot(row.item.pivot);
            Vec2 anchored = kWritten;
            if (writeLocal) {
                item.sceneObject().transform().localPosition = {kWritten.x, kWritten.y, 7};
                anchored = {kWritten.x - row.reference.atWrite.x,
                            kWritten.y - row.reference.atWrite.y};
            } else {
                item.setAnchoredPosition(kWritten);
            }
            expectPlace(item, row.reference.atWrite, anchored);

            resizePanel();
            expectPlace(item, row.reference.resized, anchored);
            item.setPivot({1, 0});
            expectPlace(item, row.reference.pivoted, anchored);
            item.setAnchorMin({0.5f, 1});
            item.setAnchorMax({0.5f, 1});
            expectPlace(item, {0, 150}, anchored);
            EXPECT_EQ(item.sceneObject().transform().localPosition.z, writeLocal ? 7.0f : 0.0f);
            world.destroy(item.sceneObject());
        }
    }
}

TEST_F(RectPosition, ALayoutLeavesAnAxisWhoseReferencePointStaysAsItsWriterPutIt) {
    RectTransform& item = makeItem();
    item.setAnchorMin({0, 0});
    item.setAnchorMax({0, 0});
    Vec3& local = item.sceneObject().transform().localPosition;
    local = {0.1f, 0.3f, 0};
    // Only the width changes: the lower left corner moves along x alone.
    panelRect.setSizeDelta({600, 200});
    EXPECT_EQ(local.y, 0.3f);
    EXPECT_FLOAT_EQ(local.x, 0.1f - 100.0f);
    EXPECT_FLOAT_EQ(item.anchoredPosition().y, 100.3f);
}

TEST_F(RectPosition, TheLastWriteOfEitherViewCounts) {
    RectTransform& item = makeItem();
    Vec3& local = item.sceneObject().transform().localPosition;
    local = {30, -20, 0};
    item.setAnchoredPosition({5, 6});
    expectPlace(item, {0, 0}, {5, 6});
    local = {-8, 9, 0};
    local = {1, 2, 0};
    resizePanel();
    expectPlace(item, {0, 0}, {1, 2});
}

// A document places a rect object by its "position" when it stands off the
// origin, else by its anchored position; either way a resize of the parent
// keeps the anchored position. The item sits at the panel's lower left.
TEST_F(RectPosition, ADocumentsPositionPlacesARectObject) {
    registerUiComponents(ComponentRegistry::shared());
    struct Row {
        const char* name;
        const char* position;          // the object's "position", or none
        const char* anchoredPosition;  // the rectangle's field, or none
        Vec3 local;
        Vec2 anchored;
    } const rows[] = {
        {"position", "[30, -20, 5]", nullptr, {30, -20, 5}, {230, 80}},
        {"anchored position", nullptr, "[30, -20]", {-170, -120, 0}, {30, -20}},
        {"both: the position", "[30, -20, 5]", "[1, 1]", {30, -20, 5}, {230, 80}},
        {"a depth alone", "[0, 0, 5]", "[30, -20]", {-170, -120, 5}, {30, -20}},
        {"neither", nullptr, nullptr, {-200, -100, 0}, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        panelRect.setSizeDelta({400, 200});
        Json fields = {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}};
        if (row.anchoredPosition)
            fields["anchoredPosition"] = Json::parse(row.anchoredPosition);
        Json tree = {
            {"name", "Doc"},
            {"components", Json::array({{{"type", "RectTransform"}, {"fields", fields}}})}};
        if (row.position)
            tree["position"] = Json::parse(row.position);
        SceneObject* object = SceneBuilder(world).instantiate(tree, &panel);
        ASSERT_NE(object, nullptr);
        const RectTransform& rect = *RectTransform::of(*object);
        EXPECT_EQ(object->transform().localPosition, row.local);
        EXPECT_EQ(rect.anchoredPosition(), row.anchored);
        resizePanel();
        EXPECT_EQ(localXY(*object), plus({-300, -150}, row.anchored));
        EXPECT_EQ(rect.anchoredPosition(), row.anchored);
        world.destroy(*object);
    }
}

// The panel's centre stands at the screen's, (400, 300) in the world.
TEST_F(RectPosition, ATemplateCopyPlacedAtAPoseKeepsIt) {
    registerUiComponents(ComponentRegistry::shared());
    const auto popup = SceneTemplate::fromTree(Json::parse(R"({"name": "Popup", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
                                             "anchoredPosition": [1, 1]}}]})"),
                                               "popup");
    ASSERT_NE(popup, nullptr);
    SceneObject* copy = popup->instantiate(world, Pose{{450, 280, 0}, {}}, &panel);
    ASSERT_NE(copy, nullptr);
    expectPlace(*RectTransform::of(*copy), {-200, -100}, {250, 80});
    resizePanel();
    expectPlace(*RectTransform::of(*copy), {-300, -150}, {250, 80});
}

}  // namespace
}  // namespace keel::platform::testing
