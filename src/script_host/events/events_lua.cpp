#include "script_host/events/events_lua.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/lua/audio_lua.h"
#include "platform/lua/declared_types.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/render/camera.h"
#include "platform/render/lua/render_lua.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/skeleton/lua/skeleton_lua.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/text_animation/lua/text_animation_lua.h"
#include "platform/text_animation/text_animation.h"
#include "platform/video/lua/video_lua.h"
#include "platform/video/video_player.h"
#include "script_host/events/lua_ani_event.h"
#include "script_host/events/lua_behaviour.h"
#include "script_host/events/lua_event_trigger.h"
#include "script_host/events/lua_profiler.h"
#include "script_host/events/lua_render.h"
#include "script_host/lua_debug_log.h"

namespace keel {
namespace {

using platform::ClassBinder;
using platform::LibraryBinder;
using platform::LuaError;

// ---- debug log and profiler ----------------------------------------------------

std::vector<std::string> debugLines() {
    const auto& lines = LuaDebugLog::recentLines();
    return {lines.begin(), lines.end()};
}

// ---- forwarding components ------------------------------------------------------

template <class C>
void bindOnly(platform::ClassRegistry& registry, const char* name) {
    ClassBinder<C>(registry, name)
        .template base<platform::Component>()
        .template method<&C::Bind>("Bind");
}

template <LuaEventTrigger::Handler H>
void raisePointer(LuaEventTrigger& trigger, platform::PointerEventData* eventData) {
    trigger.raise(H, eventData);
}
template <LuaEventTrigger::Handler H>
void raiseBase(LuaEventTrigger& trigger, platform::BaseEventData* eventData) {
    trigger.raise(H, eventData);
}

}  // namespace

void registerDebugLog(platform::ClassRegistry& registry) {
    LibraryBinder(registry, "DebugLog")
        .function("Log", [](const std::string& line) { LuaDebugLog::write(line); })
        .function<&debugLines>("Lines")
        .function("Clear", [] { LuaDebugLog::clearRecentLines(); })
        .function("IsEnabled", [] { return LuaDebugLog::enabled(); });
}

void registerProfiler(platform::ClassRegistry& registry) {
    // One profiler per VM: it goes with the VM's functions.
    auto profiler = std::make_shared<LuaProfiler>();
    LibraryBinder(registry, "Profiler")
        .function("BeginSample",
                  [profiler](const std::string& name) { profiler->beginSample(name); })
        .function("EndSample", [profiler] { profiler->endSample(); })
        .function("Report", [profiler] { return profiler->report(); })
        .function("Reset", [profiler] { profiler->reset(); });
}

void registerLuaBehaviour(platform::ClassRegistry& registry) {
    bindOnly<LuaBehaviour>(registry, "LuaBehaviour");
}
void registerLuaRender(platform::ClassRegistry& registry) {
    bindOnly<LuaRender>(registry, "LuaRender");
}
void registerLuaAniEvent(platform::ClassRegistry& registry) {
    bindOnly<LuaAniEvent>(registry, "LuaAniEvent");
}

void registerLuaEventTrigger(platform::ClassRegistry& registry) {
    using T = LuaEventTrigger;
    ClassBinder<T>(registry, "LuaEventTrigger")
        .base<platform::Component>()
        .method<&T::Bind>("Bind")
        .method<&raisePointer<T::kOnPointerClick>>("OnPointerClick")
        .method<&raisePointer<T::kOnPointerDown>>("OnPointerDown")
        .method<&raisePointer<T::kOnPointerEnter>>("OnPointerEnter")
        .method<&raisePointer<T::kOnPointerExit>>("OnPointerExit")
        .method<&raisePointer<T::kOnPointerUp>>("OnPointerUp")
        .method<&raisePointer<T::kOnBeginDrag>>("OnBeginDrag")
        .method<&raisePointer<T::kOnDrag>>("OnDrag")
        .method<&raisePointer<T::kOnEndDrag>>("OnEndDrag")
        .method<&raisePointer<T::kOnDrop>>("OnDrop")
        .method<&raiseBase<T::kOnSelect>>("OnSelect")
        .method<&raiseBase<T::kOnUpdateSelected>>("OnUpdateSelected");
}

void registerDeclaredTypes(platform::LuaVm& vm) {
    auto types = std::make_shared<platform::DeclaredTypes>();
    using Declared = platform::DeclaredTypes;
    types->declare({Declared::type<platform::SkeletonAnimation>("Skeleton.SkeletonAnimation"),
                    Declared::type<platform::AnimationState>("Skeleton.AnimationState"),
                    Declared::type<platform::SkeletonRenderer>("Skeleton.SkeletonRenderer")},
                   &platform::registerSkeletonClasses);
    types->declare({Declared::type<platform::Camera>("Engine.Camera")}, &platform::registerCamera);
    types->declare({Declared::type<platform::AudioSource>("Engine.AudioSource")},
                   &platform::registerAudioSource);
    types->declare({Declared::type<platform::VideoPlayer>("Engine.VideoPlayer")},
                   &platform::registerVideoPlayer);
    types->declare({Declared::type<platform::TextAnimation>("Engine.TextAnimation")},
                   &platform::registerTextAnimation);
    platform::DeclaredTypes::install(vm, types);
}

void registerEventComponentTypes(platform::ComponentRegistry& registry) {
    registry.add<LuaBehaviour>("LuaBehaviour");
    registry.add<LuaRender>("LuaRender");
    registry.add<LuaEventTrigger>("LuaEventTrigger");
    registry.add<LuaAniEvent>("LuaAniEvent");
}

}  // namespace keel
