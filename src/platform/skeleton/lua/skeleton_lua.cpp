/*
 * Exposes skeletal animation to Lua: track entries, the animation state with its playback
 * controls, and the two component types. A Lua function becomes a completion callback by being
 * wrapped in a TrackEntryDelegate, which AddComplete registers on the state and RemoveComplete
 * takes off again. The delegate's address is the listener key, so a script has to keep the
 * delegate it added in order to remove it.
 */
#include "platform/skeleton/lua/skeleton_lua.h"

#include <memory>
#include <string>

#include "platform/lua/function_key.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/render/renderer.h"
#include "platform/scene/installer.h"
#include "platform/skeleton/skeleton_animation.h"

namespace keel::platform {
namespace {

// A Lua function as a track-entry callback (completions).
struct TrackEntryDelegate {
    // Lives as long as the delegate does, which scripts and registered listeners own together.
    LuaFunctionRef fn;
};

}  // namespace

void registerSkeletonClasses(ClassRegistry& registry) {
    // SetAnimation and AddAnimation throw std::invalid_argument for a track out of range or an
    // unknown animation name; GetCurrent and ClearTrack accept such a track and return none or do
    // nothing.
    ClassBinder<AnimationState>(registry, "Skeleton.AnimationState")
        .method("SetAnimation", [](AnimationState& s, int track, const std::string& name,
                                   bool loop) { return s.setAnimation(track, name, loop); })
        .method("AddAnimation",
                [](AnimationState& s, int track, const std::string& name, bool loop, double delay) {
                    return s.addAnimation(track, name, loop, delay);
                })
        .method("GetCurrent", [](AnimationState& s, int track) { return s.getCurrent(track); })
        .method("ClearTrack", [](AnimationState& s, int track) { s.clearTrack(track); })
        .method("ClearTracks", [](AnimationState& s) { s.clearTracks(); })
        .method("AddComplete",
                [](AnimationState& s, std::shared_ptr<TrackEntryDelegate> delegate) {
                    // Checked before registering, because the listener dereferences the delegate
                    // at each completion.
                    if (!delegate)
                        throw LuaError("AddComplete expects a TrackEntryDelegate");
                    // The closure owns a share of the delegate, so the callback keeps working
                    // after the script drops its own reference. The raw pointer passed last is
                    // only the key for removal.
                    s.Complete.addListener(
                        [delegate](TrackEntry& entry) {
                            // Hands Lua a shared pointer, so a script may keep the entry after its
                            // track has moved on.
                            delegate->fn.callOrLog(entry.shared_from_this());
                        },
                        delegate.get());
                })
        .method("RemoveComplete",
                [](AnimationState& s, std::shared_ptr<TrackEntryDelegate> delegate) {
                    // Matches by address: wrapping the same Lua function again makes another
                    // delegate, which does not remove the first.
                    s.Complete.removeListenerByKey(delegate.get());
                })
        .variable("timeScale", &AnimationState::timeScale);
    ClassBinder<SkeletonAnimation>(registry, "Skeleton.SkeletonAnimation")
        .base<Component>()
        .readOnly("AnimationState", [](SkeletonAnimation& s) { return s.sharedState(); })
        .variable("timeScale", &SkeletonAnimation::timeScale);
    // Its sorting and materials are Engine.Renderer's members.
    ClassBinder<SkeletonRenderer>(registry, "Skeleton.SkeletonRenderer").base<Renderer>();
}

void registerSkeletonModule(LuaVm& vm) {
    // Loop, TimeScale and TrackTime write straight into the live entry, so the next update works
    // from the new values.
    ClassBinder<TrackEntry>(vm.classes(), "Skeleton.TrackEntry")
        .readOnly("TrackIndex", [](TrackEntry& e) { return e.trackIndex(); })
        .readOnly("AnimationName", [](TrackEntry& e) { return e.animationName(); })
        .readOnly("AnimationEnd", [](TrackEntry& e) { return e.animationDuration(); })
        .variable("Loop", &TrackEntry::loop)
        .variable("TimeScale", &TrackEntry::timeScale)
        .variable("TrackTime", &TrackEntry::trackTime);
    ClassBinder<TrackEntryDelegate>(vm.classes(), "TrackEntryDelegate", Expose::Hidden);
    LibraryBinder(vm.classes(), "Skeleton").function("TrackEntryDelegate", [](LuaAny fn) {
        functionKey(fn, "TrackEntryDelegate");
        return std::make_shared<TrackEntryDelegate>(
            TrackEntryDelegate{LuaFunctionRef::fromStack(fn.L, fn.index)});
    });
}

void installSkeletonLua(Installer& installer) {
    installer.script("Skeleton", &registerSkeletonModule);
}

}  // namespace keel::platform
