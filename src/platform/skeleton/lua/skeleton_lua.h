#pragma once

namespace keel::platform {

class ClassRegistry;
class Installer;
class LuaVm;

// The skeletal-animation module: Skeleton.TrackEntry and the conversion of a
// Lua function into a track-entry callback (Skeleton.TrackEntryDelegate).
void registerSkeletonModule(LuaVm& vm);
// Skeleton.SkeletonAnimation, Skeleton.AnimationState and
// Skeleton.SkeletonRenderer: one group of types declared for registration on
// first use.
void registerSkeletonClasses(ClassRegistry& registry);
// Adds the Skeleton module to the script-facing classes.
void installSkeletonLua(Installer& installer);

}  // namespace keel::platform
