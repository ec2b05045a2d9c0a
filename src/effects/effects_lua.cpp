/*
 * Binds the effect components and the skeleton helper to Lua, one register function per class,
 * each working only on the registry it is given. The bindings keep no state: a lambda receives the
 * object and the script's arguments and forwards them to the C++ member of the same name. Calls
 * with optional arguments are listed as separate overloads, so a shorter script call reaches the
 * matching C++ form and takes its defaults. Callbacks and lists come in by value and are moved on
 * to the component.
 */
#include "effects/effects_lua.h"

#include <vector>

#include "effects/my_blood_effect.h"
#include "effects/my_effect.h"
#include "effects/my_move_effect.h"
#include "effects/my_move_target.h"
#include "effects/my_multi_effect.h"
#include "effects/skeleton_helper.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/value_types.h"
#include "platform/skeleton/skeleton_animation.h"
#include "platform/tween/lua/tween_lua.h"

namespace keel {

using platform::ClassBinder;
using platform::LuaFunctionRef;
using platform::overloads;
using platform::Tween;
using platform::Vec3;

void registerMyEffect(platform::ClassRegistry& registry) {
    // Scripts see only these four functions here. SetAniPercent is static and shifts the end
    // threshold of every MyEffect at once, while the others change one effect.
    ClassBinder<MyEffect>(registry, "MyEffect")
        .base<platform::Component>()
        .staticFunction("SetAniPercent", [](float percent) { MyEffect::SetAniPercent(percent); })
        .method("SetTime", [](MyEffect& e, float seconds) { e.SetTime(seconds); })
        .method("SetScale", [](MyEffect& e, Vec3 scale) { e.SetScale(scale); })
        .method("SetCallback", [](MyEffect& e, platform::LuaFunctionRef callback) {
            // Replaces the callback held so far, which is dropped without being called; OnDestroy
            // runs only the one held last.
            e.SetCallback(std::move(callback));
        });
}

void registerMyMultiEffect(platform::ClassRegistry& registry) {
    using M = MyMultiEffect;
    // The argument count picks the form, and a shorter one leaves the other settings as they were:
    // Launch(true) only moves the object, Launch(true, 5) also sets m_makeCount, and Launch(true,
    // 5, 0.2) also sets m_makeRate.
    ClassBinder<M>(registry, "MyMultiEffect")
        .base<platform::Component>()
        .method("Launch", overloads([](M& m, bool usePos2) { m.Launch(usePos2); },
                                    [](M& m, bool usePos2, int count) { m.Launch(usePos2, count); },
                                    [](M& m, bool usePos2, int count, float rate) {
                                        m.Launch(usePos2, count, rate);
                                    }));
}

void registerMyBloodEffect(platform::ClassRegistry& registry) {
    using B = MyBloodEffect;
    using Renderers = std::vector<platform::Handle<platform::ParticleRenderer>>;
    // Setting m_psr replaces the whole list. Start reads the list once to build its tweens, so a
    // list set after that changes what Launch turns but not what is stretched.
    ClassBinder<B>(registry, "MyBloodEffect")
        .base<platform::Component>()
        .method("Launch",
                overloads([](B& b, Vec3 rotation) { b.Launch(rotation); },
                          [](B& b, Vec3 rotation, float size) { b.Launch(rotation, size); }))
        .variable(
            "m_psr", [](B& b) -> const Renderers& { return b.m_psr; },
            [](B& b, Renderers renderers) { b.m_psr = std::move(renderers); });
}

// With five or six arguments the sorted form comes first: a number second
// argument (the sorting order) picks it.
void registerMyMoveEffect(platform::ClassRegistry& registry) {
    using M = MyMoveEffect;
    using Path = std::vector<Vec3>;
    // Only the three-argument form, which places and aims without a flight, returns nothing. The
    // others hand the script the flight's tween.
    ClassBinder<M>(registry, "MyMoveEffect")
        .base<platform::Component>()
        .method(
            "Launch",
            overloads(
                [](M& m, Vec3 pos, MyMoveTarget& go, LuaFunctionRef fun) {
                    m.Launch(pos, go, std::move(fun));
                },
                [](M& m, Vec3 pos, MyMoveTarget& go, Path paths, float t) -> Tween {
                    return m.Launch(pos, go, std::move(paths), t);
                },
                [](M& m, Vec3 pos, int order, MyMoveTarget& go, Path paths, float t) -> Tween {
                    // Five arguments fit this form and the next by count: (pos, 5, go, paths, 1.5)
                    // sets the sorting order, while (pos, go, paths, 1.5, 0.2) sets a delay. Keep
                    // the order of the list when adding forms.
                    return m.Launch(pos, order, go, std::move(paths), t);
                },
                [](M& m, Vec3 pos, MyMoveTarget& go, Path paths, float t, float t2) -> Tween {
                    return m.Launch(pos, go, std::move(paths), t, t2);
                },
                [](M& m, Vec3 pos, int order, MyMoveTarget& go, Path paths, float t,
                   float t2) -> Tween { return m.Launch(pos, order, go, std::move(paths), t, t2); },
                [](M& m, Vec3 pos, MyMoveTarget& go, Path paths, float t, float t2,
                   LuaFunctionRef fun) -> Tween {
                    return m.Launch(pos, go, std::move(paths), t, t2, std::move(fun));
                },
                [](M& m, Vec3 pos, int order, MyMoveTarget& go, Path paths, float t, float t2,
                   LuaFunctionRef fun) -> Tween {
                    // A path launch with a callback needs t2 as well; 0 or less there means no
                    // delay.
                    return m.Launch(pos, order, go, std::move(paths), t, t2, std::move(fun));
                }))
        .method("OnReached", [](M& m) { m.OnReached(); });
}

void registerMyMoveTarget(platform::ClassRegistry& registry) {
    // A radius set during a flight counts from the projectile's next check, because TrackedRadius
    // reads it afresh while the target lives.
    ClassBinder<MyMoveTarget>(registry, "MyMoveTarget")
        .base<platform::Component>()
        .method("SetRadius", [](MyMoveTarget& t, float radius) { t.SetRadius(radius); });
}

void registerSkeletonHelper(platform::ClassRegistry& registry) {
    using H = SkeletonHelper;
    using platform::SkeletonAnimation;
    using Name = const std::string&;
    // Unlike the classes above, this one has no component base and gets a constructor. Its
    // functions are all static and take the animation as their first argument.
    ClassBinder<H>(registry, "SkeletonHelper")
        .constructor(platform::construct<H>())
        .staticFunction("SetSortLayer",
                        [](SkeletonAnimation& sa, Name name) { H::SetSortLayer(sa, name); })
        .staticFunction("SetSortOrder",
                        [](SkeletonAnimation& sa, int order) { H::SetSortOrder(sa, order); })
        .staticFunction("Pause", [](SkeletonAnimation& sa) { H::Pause(sa); })
        .staticFunction("Resume", [](SkeletonAnimation& sa) { H::Resume(sa); })
        .staticFunction(
            "Play",
            overloads([](SkeletonAnimation& sa, Name anim) { H::Play(sa, anim); },
                      [](SkeletonAnimation& sa, Name anim, bool loop) { H::Play(sa, anim, loop); },
                      [](SkeletonAnimation& sa, Name anim, bool loop, bool refresh) {
                          // Each form passes on just what the script gave, so the meaning of a
                          // missing loop, refresh or track is decided by SkeletonHelper and not
                          // repeated here.
                          H::Play(sa, anim, loop, refresh);
                      },
                      [](SkeletonAnimation& sa, Name anim, bool loop, bool refresh, int track) {
                          H::Play(sa, anim, loop, refresh, track);
                      }))
        .staticFunction("CreateHitAni",
                        overloads([](SkeletonAnimation& sa,
                                     float t) -> Tween { return H::CreateHitAni(sa, t); },
                                  [](SkeletonAnimation& sa, float t, float value) -> Tween {
                                      return H::CreateHitAni(sa, t, value);
                                  }));
}

}  // namespace keel
