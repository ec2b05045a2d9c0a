#include "script_host/events/events_lua.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/byte_array.h"
#include "platform/events/engine_event.h"
#include "platform/lua/declared_types.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/value_types.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/text_animation/text_animation.h"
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
    ClassBinder<C>(registry, name).template base<platform::Component>().method("Bind", &C::Bind);
}

template <LuaEventTrigger::Handler H>
void raisePointer(LuaEventTrigger& trigger, platform::PointerEventData* eventData) {
    trigger.raise(H, eventData);
}
template <LuaEventTrigger::Handler H>
void raiseBase(LuaEventTrigger& trigger, platform::BaseEventData* eventData) {
    trigger.raise(H, eventData);
}

// ---- engine events ---------------------------------------------------------------

const void* functionKey(platform::LuaAny fn, const char* member) {
    if (fn.type() != LUA_TFUNCTION)
        throw LuaError(std::string(member) + " expects a function");
    return lua_topointer(fn.L, fn.index);
}

template <class... A>
void registerEvent(platform::ClassRegistry& registry, const char* path) {
    using Event = platform::EngineEvent<A...>;
    ClassBinder<Event>(registry, path)
        .constructor(platform::construct<Event>())
        .method("AddListener",
                [](Event& event, platform::LuaAny fn) {
                    const void* key = functionKey(fn, "AddListener");
                    platform::LuaFunctionRef listener =
                        platform::LuaFunctionRef::fromStack(fn.L, fn.index);
                    event.addListener([listener](const A&... args) { listener.callOrLog(args...); },
                                      key);
                })
        .method("RemoveListener",
                [](Event& event, platform::LuaAny fn) {
                    event.removeListenerByKey(functionKey(fn, "RemoveListener"));
                })
        .method("RemoveAllListeners", [](Event& event) { event.removeAllListeners(); })
        .method("Invoke", [](Event& event, A... args) { event.invoke(args...); })
        .readOnly("listenerCount",
                  [](Event& event) { return static_cast<double>(event.listenerCount()); });
}

// ---- skeleton --------------------------------------------------------------------

// A Lua function as a track-entry callback (completions).
struct TrackEntryDelegate {
    platform::LuaFunctionRef fn;
};

void registerSkeletonClasses(platform::ClassRegistry& registry) {
    using platform::AnimationState;
    using platform::SkeletonAnimation;
    using platform::TrackEntry;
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
                    if (!delegate)
                        throw LuaError("AddComplete expects a TrackEntryDelegate");
                    s.Complete.addListener(
                        [delegate](TrackEntry& entry) {
                            delegate->fn.callOrLog(entry.shared_from_this());
                        },
                        delegate.get());
                })
        .method("RemoveComplete",
                [](AnimationState& s, std::shared_ptr<TrackEntryDelegate> delegate) {
                    s.Complete.removeListenerByKey(delegate.get());
                })
        .variable("timeScale", &AnimationState::timeScale);
    ClassBinder<SkeletonAnimation>(registry, "Skeleton.SkeletonAnimation")
        .base<platform::Component>()
        .readOnly("AnimationState", [](SkeletonAnimation& s) { return s.sharedState(); })
        .variable("timeScale", &SkeletonAnimation::timeScale);
    // Its sorting and materials are Engine.Renderer's members.
    ClassBinder<platform::SkeletonRenderer>(registry, "Skeleton.SkeletonRenderer")
        .base<platform::Renderer>();
}

void registerCamera(platform::ClassRegistry& registry) {
    using platform::Camera;
    ClassBinder<Camera>(registry, "Engine.Camera")
        .base<platform::Component>()
        .variable("backgroundColor", &Camera::backgroundColor)
        .variable("targetTexture", &Camera::targetTexture)
        .method("Render", [](Camera& camera) { camera.render(); });
}

// ---- other components scripts can be handed ---------------------------------------

void registerAudioSource(platform::ClassRegistry& registry) {
    using platform::AudioSource;
    ClassBinder<AudioSource>(registry, "Engine.AudioSource")
        .base<platform::Component>()
        .variable(
            "clip", [](AudioSource& a) { return a.clip(); },
            [](AudioSource& a, platform::AudioClip* clip) { a.setClip(clip); })
        .variable(
            "volume", [](AudioSource& a) { return a.volume(); },
            [](AudioSource& a, float v) { a.setVolume(v); })
        .variable(
            "pitch", [](AudioSource& a) { return a.pitch(); },
            [](AudioSource& a, float p) { a.setPitch(p); })
        .variable(
            "loop", [](AudioSource& a) { return a.loop(); },
            [](AudioSource& a, bool loop) { a.setLoop(loop); })
        .variable(
            "priority", [](AudioSource& a) { return a.priority(); },
            [](AudioSource& a, int p) { a.setPriority(p); })
        .variable(
            "playOnAwake", [](AudioSource& a) { return a.playOnAwake(); },
            [](AudioSource& a, bool play) { a.setPlayOnAwake(play); })
        .readOnly("isPlaying", [](AudioSource& a) { return a.isPlaying(); })
        .readOnly("time", [](AudioSource& a) { return a.time(); })
        .method("Play", [](AudioSource& a) { a.Play(); })
        .method("Stop", [](AudioSource& a) { a.Stop(); });
}

void registerVideoPlayer(platform::ClassRegistry& registry) {
    using platform::VideoPlayer;
    ClassBinder<VideoPlayer>(registry, "Engine.VideoPlayer")
        .base<platform::Component>()
        .variable<&VideoPlayer::isLooping>("isLooping")
        .variable<&VideoPlayer::playOnAwake>("playOnAwake")
        .readOnly("clipName", [](VideoPlayer& v) { return v.clip ? v.clip->name : std::string(); })
        .readOnly("isPrepared", [](VideoPlayer& v) { return v.isPrepared(); })
        .readOnly("isPlaying", [](VideoPlayer& v) { return v.isPlaying(); })
        .readOnly("time", [](VideoPlayer& v) { return v.time(); })
        .method("Prepare", [](VideoPlayer& v) { v.prepare(); })
        .method("Play", [](VideoPlayer& v) { v.play(); })
        .method("Stop", [](VideoPlayer& v) { v.stop(); });
}

void registerTextAnimation(platform::ClassRegistry& registry) {
    using platform::TextAnimation;
    ClassBinder<TextAnimation>(registry, "Engine.TextAnimation")
        .base<platform::Component>()
        .readOnly("preset", [](TextAnimation& t) { return t.preset(); })
        .readOnly("isPlaying", [](TextAnimation& t) { return t.isPlaying(); })
        .readOnly("elapsed", [](TextAnimation& t) { return t.elapsed(); })
        .readOnly("duration", [](TextAnimation& t) { return t.duration(); })
        .readOnly("loop", [](TextAnimation& t) { return t.loops(); })
        .method("Play",
                [](TextAnimation& t, platform::TextAnimationPresetAsset* preset) {
                    t.Play(platform::Handle<platform::TextAnimationPresetAsset>(preset));
                })
        .method("Stop", [](TextAnimation& t) { t.Stop(); });
}

}  // namespace

void registerDebugLog(platform::ClassRegistry& registry) {
    LibraryBinder(registry, "DebugLog")
        .function("Log", [](const std::string& line) { LuaDebugLog::write(line); })
        .function("Lines", &debugLines)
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
        .method("Bind", &T::Bind)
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

void registerEngineRender(platform::LuaVm& vm) {
    using platform::RenderTexture;
    auto inside = [](const RenderTexture& t, int x, int y) {
        if (x < 0 || y < 0 || x >= t.width() || y >= t.height())
            throw LuaError("pixel " + std::to_string(x) + "," + std::to_string(y) +
                           " is outside the render texture");
    };
    ClassBinder<RenderTexture>(vm.classes(), "Engine.RenderTexture")
        .base<platform::Object>()
        .readOnly("width", [](RenderTexture& t) { return t.width(); })
        .readOnly("height", [](RenderTexture& t) { return t.height(); })
        .method("GetPixel",
                [inside](RenderTexture& t, int x, int y) {
                    inside(t, x, y);
                    return static_cast<double>(t.pixel(x, y));
                })
        .method("SetPixel", [inside](RenderTexture& t, int x, int y, std::uint32_t rgba) {
            inside(t, x, y);
            t.setPixel(x, y, rgba);
        });
    LibraryBinder(vm.classes(), "Engine.Graphics")
        .function("Blit", [](RenderTexture& source, RenderTexture& destination) {
            platform::blit(source, destination);
        });
}

namespace {

// Nothing is simulated: the gravity is kept, and nothing falls.
void setGravity(platform::Vec3 gravity) {
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
        throw LuaError("Engine.Physics.gravity expects finite numbers");
    platform::PhysicsSettings::shared().gravity = gravity;
}

}  // namespace

void registerEnginePhysics(platform::LuaVm& vm) {
    using platform::Collider;
    using platform::Collision;
    struct PhysicsStatics {};
    ClassBinder<PhysicsStatics>(vm.classes(), "Engine.Physics")
        .staticVariable(
            "gravity", [] { return platform::PhysicsSettings::shared().gravity; }, &setGravity);
    ClassBinder<Collider>(vm.classes(), "Engine.Collider")
        .base<platform::Component>()
        .variable("isTrigger", &Collider::isTrigger);
    ClassBinder<Collision>(vm.classes(), "Engine.Collision")
        .base<platform::Object>()
        .readOnly("collider", [](Collision& c) { return c.collider; })
        .readOnly("gameObject", [](Collision& c) -> platform::SceneObject* {
            Collider* collider = c.collider.get();
            return collider ? &collider->sceneObject() : nullptr;
        });
}

void registerEngineEvents(platform::LuaVm& vm) {
    registerEvent<>(vm.classes(), "Engine.Events.Event");
    registerEvent<std::string>(vm.classes(), "Engine.Events.EventString");
    registerEvent<float>(vm.classes(), "Engine.Events.EventFloat");
    registerEvent<bool>(vm.classes(), "Engine.Events.EventBool");
}

void registerSkeletonModule(platform::LuaVm& vm) {
    using platform::TrackEntry;
    ClassBinder<TrackEntry>(vm.classes(), "Skeleton.TrackEntry")
        .readOnly("TrackIndex", [](TrackEntry& e) { return e.trackIndex(); })
        .readOnly("AnimationName", [](TrackEntry& e) { return e.animationName(); })
        .readOnly("AnimationEnd", [](TrackEntry& e) { return e.animationDuration(); })
        .variable("Loop", &TrackEntry::loop)
        .variable("TimeScale", &TrackEntry::timeScale)
        .variable("TrackTime", &TrackEntry::trackTime);
    ClassBinder<TrackEntryDelegate>(vm.classes(), "TrackEntryDelegate", platform::Expose::Hidden);
    LibraryBinder(vm.classes(), "Skeleton").function("TrackEntryDelegate", [](platform::LuaAny fn) {
        functionKey(fn, "TrackEntryDelegate");
        return std::make_shared<TrackEntryDelegate>(
            TrackEntryDelegate{platform::LuaFunctionRef::fromStack(fn.L, fn.index)});
    });
}

void registerBaseModule(platform::LuaVm& vm) {
    struct ByteStatics {};
    constexpr int kMaxArray = 64 << 20;
    ClassBinder<ByteStatics>(vm.classes(), "Base.Byte")
        .staticReadOnly("MinValue", [] { return 0; })
        .staticReadOnly("MaxValue", [] { return 255; })
        .staticFunction("NewArray", [](int length) {
            if (length < 0 || length > kMaxArray)
                throw LuaError("a byte array of " + std::to_string(length) +
                               " bytes is outside 0.." + std::to_string(kMaxArray));
            return platform::ByteArray(static_cast<std::size_t>(length));
        });
}

void registerDeclaredTypes(platform::LuaVm& vm) {
    auto types = std::make_shared<platform::DeclaredTypes>();
    using Declared = platform::DeclaredTypes;
    types->declare({Declared::type<platform::SkeletonAnimation>("Skeleton.SkeletonAnimation"),
                    Declared::type<platform::AnimationState>("Skeleton.AnimationState"),
                    Declared::type<platform::SkeletonRenderer>("Skeleton.SkeletonRenderer")},
                   &registerSkeletonClasses);
    types->declare({Declared::type<platform::Camera>("Engine.Camera")}, &registerCamera);
    types->declare({Declared::type<platform::AudioSource>("Engine.AudioSource")},
                   &registerAudioSource);
    types->declare({Declared::type<platform::VideoPlayer>("Engine.VideoPlayer")},
                   &registerVideoPlayer);
    types->declare({Declared::type<platform::TextAnimation>("Engine.TextAnimation")},
                   &registerTextAnimation);
    platform::DeclaredTypes::install(vm, types);
}

void registerEventComponentTypes(platform::ComponentRegistry& registry) {
    registry.add<LuaBehaviour>("LuaBehaviour");
    registry.add<LuaRender>("LuaRender");
    registry.add<LuaEventTrigger>("LuaEventTrigger");
    registry.add<LuaAniEvent>("LuaAniEvent");
    registry.add<platform::Camera>("Camera");
    registry.add<platform::Collider>(
        "Collider", {{"isTrigger", platform::ComponentRegistry::field<platform::Collider>(
                                       [](platform::Collider& c, const platform::Json& value) {
                                           c.isTrigger = platform::boolField(value);
                                       })}});
}

}  // namespace keel
