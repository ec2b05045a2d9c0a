#pragma once

#include "platform/scene/component_registry.h"

namespace keel::platform {
class ClassRegistry;
class LuaVm;
}  // namespace keel::platform

namespace keel {

// The binding layer's debug log (DebugLog) and profiler (Profiler), the first
// two globals.
void registerDebugLog(platform::ClassRegistry& registry);
void registerProfiler(platform::ClassRegistry& registry);

// The four event-forwarding components.
void registerLuaBehaviour(platform::ClassRegistry& registry);
void registerLuaRender(platform::ClassRegistry& registry);
void registerLuaEventTrigger(platform::ClassRegistry& registry);
void registerLuaAniEvent(platform::ClassRegistry& registry);

// The types registered on first use: Skeleton.SkeletonAnimation,
// Skeleton.AnimationState and Skeleton.SkeletonRenderer (one group),
// Engine.Camera, Engine.AudioSource, Engine.VideoPlayer and
// Engine.TextAnimation.
void registerDeclaredTypes(platform::LuaVm& vm);

// Scene component types: the four components.
void registerEventComponentTypes(
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
