#include "platform/tween/lua/tween_lua_parts.h"

#include "platform/lua/modules/script_transform.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/scene_object.h"

namespace keel::platform::tween_lua {

// ---- Tween.TweenEngine ---------------------------------------------------------------

namespace {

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

}  // namespace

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
                       PathType type) {
                    return localPath(*made, t, points, duration, type, PathMode::Full3D, 10);
                },
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration,
                       PathType type, PathMode mode) {
                    return localPath(*made, t, points, duration, type, mode, 10);
                },
                [made](ScriptTransform& t, const std::vector<Vec3>& points, double duration,
                       PathType type, PathMode mode, int resolution) {
                    return localPath(*made, t, points, duration, type, mode, resolution);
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

}  // namespace keel::platform::tween_lua
