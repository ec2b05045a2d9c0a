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

// Module tables for what the event components hand to scripts, after the
// Engine module: Engine.RenderTexture and Engine.Graphics; Engine.Physics
// (its gravity), Engine.Collider and Engine.Collision; the engine events with no argument, a text,
// a number or a flag (Engine.Events.Event, EventString, EventFloat, EventBool).
void registerEngineRender(platform::LuaVm& vm);
void registerEnginePhysics(platform::LuaVm& vm);
void registerEngineEvents(platform::LuaVm& vm);
// The skeletal-animation module: Skeleton.TrackEntry and the conversion of a
// Lua function into a track-entry callback (Skeleton.TrackEntryDelegate).
void registerSkeletonModule(platform::LuaVm& vm);
// The base-library module: Base.Byte.
void registerBaseModule(platform::LuaVm& vm);
// The types registered on first use: Skeleton.SkeletonAnimation,
// Skeleton.AnimationState and Skeleton.SkeletonRenderer (one group),
// Engine.Camera, Engine.AudioSource, Engine.VideoPlayer and
// Engine.TextAnimation.
void registerDeclaredTypes(platform::LuaVm& vm);

// Scene component types: the four components, Camera and Collider.
void registerEventComponentTypes(
    platform::ComponentRegistry& registry = platform::ComponentRegistry::shared());

}  // namespace keel
