#pragma once

namespace keel::platform {
class ClassRegistry;
}

namespace keel {

// The script-facing effect classes, each registered under its own place.
void registerMyEffect(platform::ClassRegistry& registry);
void registerMyMultiEffect(platform::ClassRegistry& registry);
void registerMyBloodEffect(platform::ClassRegistry& registry);
void registerMyMoveEffect(platform::ClassRegistry& registry);
void registerMyMoveTarget(platform::ClassRegistry& registry);
void registerSkeletonHelper(platform::ClassRegistry& registry);

}  // namespace keel
