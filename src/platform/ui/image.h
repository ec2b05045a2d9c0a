#pragma once

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace keel::platform {

// A UI image showing a picture (a sprite asset, or none).
class Image : public Component {
public:
    std::string typeName() const override { return "Image"; }

    Handle<Object> sprite;
};

}  // namespace keel::platform
