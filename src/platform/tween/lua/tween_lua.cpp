#include "platform/tween/lua/tween_lua.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/engine_module_parts.h"
#include "platform/lua/modules/script_transform.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {

// ---- Lua functions as callbacks, getters and setters --------------------------

// What Tween.Callback(fn) and its siblings give: a Lua function marked for one use.
template <class Tag>
struct LuaFunctionBox {
    LuaFunctionRef fn;
};

struct CallbackTag {
    static constexpr const char* kName = "Callback";
    static constexpr bool kNilClears = true;
};
struct FloatGetterTag {
    static constexpr const char* kName = "FloatGetter";
    static constexpr bool kNilClears = false;
};
struct FloatSetterTag {
    static constexpr const char* kName = "FloatSetter";
    static constexpr bool kNilClears = false;
};
struct TextGetterTag {
    static constexpr const char* kName = "TextGetter";
    static constexpr bool kNilClears = false;
};
struct TextSetterTag {
    static constexpr const char* kName = "TextSetter";
    static constexpr bool kNilClears = false;
};

// A parameter that takes a Lua function or its box (and nil where that clears).
template <class Tag>
struct LuaFunctionArg {
    LuaFunctionRef fn;
};

template <class Tag>
struct LuaValue<LuaFunctionArg<Tag>> {
    using Stored = LuaFunctionArg<Tag>;
    using Box = LuaFunctionBox<Tag>;
    static bool is(lua_State* L, int i) {
        return lua_type(L, i) == LUA_TFUNCTION || (Tag::kNilClears && lua_isnoneornil(L, i)) ||
               isInstance<Box>(L, i);
    }
    static Stored get(lua_State* L, int i, const CallSite& site) {
        if (lua_type(L, i) == LUA_TFUNCTION)
            return {LuaFunctionRef::fromStack(L, i)};
        if (Tag::kNilClears && lua_isnoneornil(L, i))
            return {};
        if (isInstance<Box>(L, i))
            return {ValueOf<Box>::get(L, i, site)->fn};
        site.badArgument(L, i, std::string("function or Tween.") + Tag::kName);
    }
    static Stored& pass(Stored& value) { return value; }
};

namespace {

using Kind = CallSite::Kind;

// ---- enumerations ---------------------------------------------------------------

template <class E>
struct EnumValue {
    E value;
    const char* name;
};
using EaseValue = EnumValue<Ease>;
using LoopTypeValue = EnumValue<LoopType>;
using PathTypeValue = EnumValue<PathType>;
using PathModeValue = EnumValue<PathMode>;

// The class table of an enumeration, one static per value; each value is one
// object for the VM's life, so values compare equal, also raw.
template <class E>
void registerEnum(ClassRegistry& registry, const char* path,
                  const std::vector<std::pair<E, const char*>>& values) {
    ClassBinder<EnumValue<E>> binder(registry, path);
    binder.toText([](const EnumValue<E>& v) { return std::string(v.name); });
    for (const auto& [value, name] : values) {
        auto object = std::make_shared<EnumValue<E>>(EnumValue<E>{value, name});
        binder.staticReadOnly(name, [object] { return object; });
    }
}

void registerEnums(ClassRegistry& registry) {
    std::vector<std::pair<Ease, const char*>> eases;
    for (int i = 0; i < kEaseCount; ++i)
        eases.emplace_back(static_cast<Ease>(i), easeName(static_cast<Ease>(i)));
    registerEnum(registry, "Tween.Ease", eases);
    registerEnum<LoopType>(registry, "Tween.LoopType",
                           {{LoopType::Restart, "Restart"},
                            {LoopType::Yoyo, "Yoyo"},
                            {LoopType::Incremental, "Incremental"}});
    registerEnum<PathType>(registry, "Tween.PathType",
                           {{PathType::Linear, "Linear"}, {PathType::CatmullRom, "CatmullRom"}});
    registerEnum<PathMode>(registry, "Tween.PathMode",
                           {{PathMode::Ignore, "Ignore"},
                            {PathMode::Full3D, "Full3D"},
                            {PathMode::TopDown2D, "TopDown2D"},
                            {PathMode::Sidescroller2D, "Sidescroller2D"}});
}

// ---- the tweens a VM made ---------------------------------------------------------

// Lives as long as the VM's class registry (the module's functions hold it):
// when the VM is disposed, the tweens its scripts made die with it.
class VmTweens {
public:
    VmTweens() = default;
    VmTweens(const VmTweens&) = delete;
    VmTweens& operator=(const VmTweens&) = delete;
    ~VmTweens() {
        for (Tween& tween : made_)
            tween.kill();
    }

    Tween keep(Tween tween) {
        if (made_.size() >= pruneAt_) {
            std::erase_if(made_, [](const Tween& t) { return !t.alive(); });
            pruneAt_ = std::max<std::size_t>(64, made_.size() * 2);
        }
        made_.push_back(tween);
        return tween;
    }

private:
    std::vector<Tween> made_;
    std::size_t pruneAt_ = 64;
};

// ---- script-side tween objects ----------------------------------------------------

class LuaTween : public std::enable_shared_from_this<LuaTween> {
public:
    explicit LuaTween(Tween tween) : tween(std::move(tween)) {}
    virtual ~LuaTween() = default;

    std::shared_ptr<LuaTween> self() { return shared_from_this(); }

    Tween tween;
};

class LuaTweener : public LuaTween {
public:
    using LuaTween::LuaTween;
};

class LuaPathTweener : public LuaTweener {
public:
    using LuaTweener::LuaTweener;
};

class LuaSequence : public LuaTween {
public:
    using LuaTween::LuaTween;
};

TweenCallback callbackOf(LuaFunctionRef fn) {
    if (!fn.alive())
        return nullptr;
    return [fn = std::move(fn)] { fn.callOrLog(); };
}

TweenEngine::FloatSetter floatSetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)](float value) { fn.callOrLog(value); };
}

TweenEngine::TextSetter textSetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)](const std::string& text) { fn.callOrLog(text); };
}

// A getter whose Lua function fails or gives no number logs that and gives 0.
TweenEngine::FloatGetter floatGetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)]() -> float {
        const LuaCallResult result = fn.call();
        if (result.failed()) {
            detail::logCallError(result);
            return 0.0f;
        }
        if (result.ok() && !result.number) {
            logError("a tween's float getter returned no number; the tween starts from 0");
            return 0.0f;
        }
        return result.number ? static_cast<float>(*result.number) : 0.0f;
    };
}

TweenEngine::TextGetter textGetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)]() -> std::string {
        const LuaCallResult result = fn.call();
        if (result.failed()) {
            detail::logCallError(result);
            return {};
        }
        if (result.ok() && !result.text) {
            logError("a tween's text getter returned no text; the tween starts from an empty text");
            return {};
        }
        return result.text.value_or(std::string());
    };
}

TweenEngine& engine() {
    return TweenEngine::of(currentWorld());
}

// ---- Tween.Tween -------------------------------------------------------------------

void registerTweenClass(ClassRegistry& registry) {
    using Self = std::shared_ptr<LuaTween>;
    using Callback = LuaFunctionArg<CallbackTag>;
    ClassBinder<LuaTween>(registry, "Tween.Tween")
        .toText([](LuaTween& t) { return std::string(t.tween.alive() ? "Tween" : "Tween (dead)"); })
        .method("SetEase", overloads(
                               [](LuaTween& t, const EaseValue& ease) -> Self {
                                   t.tween.setEase(ease.value);
                                   return t.self();
                               },
                               [](LuaTween& t, const EaseValue& ease, double overshoot) -> Self {
                                   t.tween.setEase(ease.value, overshoot);
                                   return t.self();
                               },
                               [](LuaTween& t, const EaseValue& ease, double amplitude,
                                  double period) -> Self {
                                   t.tween.setEase(ease.value, amplitude, period);
                                   return t.self();
                               }))
        .method("SetDelay",
                [](LuaTween& t, double seconds) -> Self {
                    t.tween.setDelay(seconds);
                    return t.self();
                })
        .method("SetLoops", overloads(
                                [](LuaTween& t, int loops) -> Self {
                                    t.tween.setLoops(loops);
                                    return t.self();
                                },
                                [](LuaTween& t, int loops, const LoopTypeValue& type) -> Self {
                                    t.tween.setLoops(loops, type.value);
                                    return t.self();
                                }))
        .method("SetTarget",
                overloads(
                    [](LuaTween& t, Object* target) -> Self {
                        t.tween.setTarget(target);
                        return t.self();
                    },
                    [](LuaTween& t, ScriptTransform& transform) -> Self {
                        t.tween.setTarget(&transform.objectFor("SetTarget", Kind::Method));
                        return t.self();
                    }))
        .method("SetUnscaled",
                [](LuaTween& t, bool unscaled) -> Self {
                    t.tween.setUnscaled(unscaled);
                    return t.self();
                })
        .method("OnStart",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onStart(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnUpdate",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onUpdate(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnStepComplete",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onStepComplete(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnComplete",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onComplete(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("OnKill",
                [](LuaTween& t, Callback fn) -> Self {
                    t.tween.onKill(callbackOf(std::move(fn.fn)));
                    return t.self();
                })
        .method("Kill", overloads([](LuaTween& t) { t.tween.kill(); },
                                  [](LuaTween& t, bool complete) { t.tween.kill(complete); }))
        .method("Complete", [](LuaTween& t) { t.tween.complete(); })
        .method("Pause",
                [](LuaTween& t) -> Self {
                    t.tween.pause();
                    return t.self();
                })
        .method("Play",
                [](LuaTween& t) -> Self {
                    t.tween.play();
                    return t.self();
                })
        .method("IsActive", [](LuaTween& t) { return t.tween.alive(); })
        .method("IsPlaying", [](LuaTween& t) { return t.tween.isPlaying(); })
        .method("HasStarted", [](LuaTween& t) { return t.tween.hasStarted(); })
        .method("Duration", [](LuaTween& t) { return t.tween.duration(); })
        .method("Delay", [](LuaTween& t) { return t.tween.delay(); })
        .method("Loops", [](LuaTween& t) { return t.tween.loops(); })
        .method("Elapsed", [](LuaTween& t) { return t.tween.elapsed(); })
        .method("CompletedLoops", [](LuaTween& t) { return t.tween.completedLoops(); });

    ClassBinder<LuaTweener>(registry, "Tween.Tweener").base<LuaTween>();
    ClassBinder<LuaPathTweener>(registry, "Tween.Core.PathTweener")
        .base<LuaTweener>()
        .method("SetLookAhead", [](LuaPathTweener& t, double lookAhead) -> Self {
            t.tween.setLookAhead(static_cast<float>(lookAhead));
            return t.self();
        });
}

void registerSequenceClass(ClassRegistry& registry) {
    using Self = std::shared_ptr<LuaTween>;
    using Callback = LuaFunctionArg<CallbackTag>;
    ClassBinder<LuaSequence>(registry, "Tween.Sequence")
        .base<LuaTween>()
        .method("Append",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.append(t.tween);
                    return s.self();
                })
        .method("Join",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.join(t.tween);
                    return s.self();
                })
        .method("Insert",
                [](LuaSequence& s, double at, LuaTween& t) -> Self {
                    s.tween.insert(at, t.tween);
                    return s.self();
                })
        .method("Prepend",
                [](LuaSequence& s, LuaTween& t) -> Self {
                    s.tween.prepend(t.tween);
                    return s.self();
                })
        .method("AppendInterval",
                [](LuaSequence& s, double seconds) -> Self {
                    s.tween.appendInterval(seconds);
                    return s.self();
                })
        .method("PrependInterval",
                [](LuaSequence& s, double seconds) -> Self {
                    s.tween.prependInterval(seconds);
                    return s.self();
                })
        .method("AppendCallback",
                [](LuaSequence& s, Callback fn) -> Self {
                    s.tween.appendCallback(callbackOf(std::move(fn.fn)));
                    return s.self();
                })
        .method("InsertCallback",
                [](LuaSequence& s, double at, Callback fn) -> Self {
                    s.tween.insertCallback(at, callbackOf(std::move(fn.fn)));
                    return s.self();
                })
        .method("PrependCallback", [](LuaSequence& s, Callback fn) -> Self {
            s.tween.prependCallback(callbackOf(std::move(fn.fn)));
            return s.self();
        });
}

// ---- Tween.TweenEngine ---------------------------------------------------------------

struct TweenEngineStatics {};

std::shared_ptr<LuaPathTweener> localPath(VmTweens& made, ScriptTransform& transform,
                                          const std::vector<Vec3>& points, double duration,
                                          PathType type, PathMode mode, int resolution) {
    SceneObject& object = transform.objectFor("LocalPath", Kind::Static);
    PathOptions options;
    options.type = type;
    options.mode = mode;
    options.resolution = resolution;
    return std::make_shared<LuaPathTweener>(
        made.keep(engine().localPath(object, points, duration, options)));
}

// By target: an engine object or a transform (its scene object).
template <class Fn>
auto byTarget(Fn fn) {
    return overloads([fn](Object* target) { return fn(target); },
                     [fn](ScriptTransform& transform) { return fn(transform.object()); });
}

void registerEngineClass(ClassRegistry& registry, const std::shared_ptr<VmTweens>& made) {
    using FloatGetter = LuaFunctionArg<FloatGetterTag>;
    using FloatSetter = LuaFunctionArg<FloatSetterTag>;
    using TextGetter = LuaFunctionArg<TextGetterTag>;
    using TextSetter = LuaFunctionArg<TextSetterTag>;
    ClassBinder<TweenEngineStatics>(registry, "Tween.TweenEngine")
        .staticFunction("To",
                        [made](FloatGetter get, FloatSetter set, float to, double duration) {
                            return std::make_shared<LuaTweener>(made->keep(
                                engine().to(floatGetterOf(std::move(get.fn)),
                                            floatSetterOf(std::move(set.fn)), to, duration)));
                        })
        .staticFunction(
            "ToText",
            overloads(
                [made](TextGetter get, TextSetter set, const std::string& to, double duration) {
                    return std::make_shared<LuaTweener>(made->keep(
                        engine().toText(textGetterOf(std::move(get.fn)),
                                        textSetterOf(std::move(set.fn)), to, duration, false)));
                },
                [made](TextGetter get, TextSetter set, const std::string& to, double duration,
                       bool richText) {
                    return std::make_shared<LuaTweener>(made->keep(
                        engine().toText(textGetterOf(std::move(get.fn)),
                                        textSetterOf(std::move(set.fn)), to, duration, richText)));
                }))
        .staticFunction(
            "LocalPath",
            overloads(
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration) {
                    return localPath(*made, t, points, duration, PathType::CatmullRom,
                                     PathMode::Full3D, 10);
                },
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration,
                       const PathTypeValue& type) {
                    return localPath(*made, t, points, duration, type.value, PathMode::Full3D, 10);
                },
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration,
                       const PathTypeValue& type, const PathModeValue& mode) {
                    return localPath(*made, t, points, duration, type.value, mode.value, 10);
                },
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration,
                       const PathTypeValue& type, const PathModeValue& mode, int resolution) {
                    return localPath(*made, t, points, duration, type.value, mode.value,
                                     resolution);
                }))
        .staticFunction(
            "Sequence",
            [made] { return std::make_shared<LuaSequence>(made->keep(engine().sequence())); })
        .staticFunction(
            "Kill",
            overloads([](Object* target) { return engine().kill(target); },
                      [](ScriptTransform& t) { return engine().kill(t.object()); },
                      [](Object* target, bool complete) { return engine().kill(target, complete); },
                      [](ScriptTransform& t, bool complete) {
                          return engine().kill(t.object(), complete);
                      }))
        .staticFunction("Pause",
                        byTarget([](const Object* target) { return engine().pause(target); }))
        .staticFunction("Play",
                        byTarget([](const Object* target) { return engine().play(target); }))
        .staticFunction("IsTweening",
                        byTarget([](const Object* target) { return engine().isTweening(target); }))
        .staticFunction("KillAll",
                        overloads([] { return engine().killAll(); },
                                  [](bool complete) { return engine().killAll(complete); }));
}

// ---- the conversions ------------------------------------------------------------------

template <class Tag>
void registerConversion(ClassRegistry& registry, LibraryBinder& library) {
    ClassBinder<LuaFunctionBox<Tag>>(registry, std::string("Tween.Core.") + Tag::kName,
                                     Expose::Hidden)
        .toText([](const LuaFunctionBox<Tag>&) { return std::string("Tween.") + Tag::kName; });
    library.function(Tag::kName, [](LuaFunctionRef fn) {
        if (!fn.alive())
            throw LuaError(std::string("Tween.") + Tag::kName + " expects a function");
        return std::make_shared<LuaFunctionBox<Tag>>(LuaFunctionBox<Tag>{std::move(fn)});
    });
}

void registerConversions(ClassRegistry& registry) {
    LibraryBinder library(registry, "Tween");
    registerConversion<CallbackTag>(registry, library);
    registerConversion<FloatGetterTag>(registry, library);
    registerConversion<FloatSetterTag>(registry, library);
    registerConversion<TextGetterTag>(registry, library);
    registerConversion<TextSetterTag>(registry, library);
}

}  // namespace

void registerTweenModule(LuaVm& vm) {
    ClassRegistry& registry = vm.classes();
    auto made = std::make_shared<VmTweens>();
    registerEnums(registry);
    registerTweenClass(registry);
    registerSequenceClass(registry);
    registerEngineClass(registry, made);
    registerConversions(registry);
}

}  // namespace keel::platform
