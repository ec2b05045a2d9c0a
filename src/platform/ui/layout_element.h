#pragma once

namespace keel::platform {

class SceneObject;

// What a UI component answers to a layout that sizes it.
struct LayoutElement {
    virtual ~LayoutElement() = default;
    virtual void calculateLayoutInputHorizontal() {}
    virtual void calculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0.0f; }
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const { return -1.0f; }
    virtual float minHeight() const { return 0.0f; }
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const { return -1.0f; }
    virtual int layoutPriority() const { return 0; }
};

// The preferred size of an object as a layout sees it: among its active and
// enabled layout elements of the highest priority, the largest of each one's
// minimum and preferred size; 0 without any.
float preferredWidthOf(const SceneObject& object);
float preferredHeightOf(const SceneObject& object);

}  // namespace keel::platform
