/*
 * Answers what size an object prefers by scanning its components for layout elements; the width
 * and height functions differ only in the measure they hand to the shared scan.
 */
#include "platform/ui/layout_element.h"

#include <algorithm>
#include <limits>

#include "platform/scene/scene_object.h"

namespace keel::platform {
namespace {

template <class Size>
float preferredOf(const SceneObject& object, Size size) {
    // The lowest int lets an element of any priority, even a negative one, take part.
    int priority = std::numeric_limits<int>::min();
    float best = 0.0f;
    for (const auto& c : object.components()) {
        const auto* element = dynamic_cast<const LayoutElement*>(c.get());
        if (!element || !c->isActiveAndEnabled())
            continue;
        const float value = size(*element);
        // A higher priority discards the earlier result even when it was larger: 80 at priority 0,
        // then 30 and 50 at priority 1, gives 50.
        if (element->layoutPriority() > priority) {
            priority = element->layoutPriority();
            best = value;
        } else if (element->layoutPriority() == priority) {
            best = std::max(best, value);
        }
    }
    return best;
}

}  // namespace

float preferredWidthOf(const SceneObject& object) {
    return preferredOf(
        object, [](const LayoutElement& e) { return std::max(e.minWidth(), e.preferredWidth()); });
}

float preferredHeightOf(const SceneObject& object) {
    return preferredOf(object, [](const LayoutElement& e) {
        return std::max(e.minHeight(), e.preferredHeight());
    });
}

}  // namespace keel::platform
