#pragma once

#include <string>

#include "platform/scene/component.h"

namespace keel {

// The publisher SDK's connector, on its persistent scene object. The Java side
// addresses its answers to that object's name.
class SdkConnector : public platform::Component {
public:
    static constexpr const char* kObjectName = "5a0e9c2f7b3d41e8a6f2c9d07b1e4a36";

    std::string typeName() const override { return "SdkConnector"; }
};

}  // namespace keel
