#include "effects/effects_lua.h"

#include <vector>

#include "effects/my_blood_effect.h"
#include "effects/my_effect.h"
#include "effects/my_move_target.h"
#include "effects/my_multi_effect.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/value_types.h"

namespace keel {

using platform::ClassBinder;
using platform::overloads;
using platform::Vec3;

void registerMyEffect(platform::ClassRegistry& registry) {
    ClassBinder<MyEffect>(registry, "MyEffect")
        .base<platform::Component>()
        .staticFunction("SetAniPercent", [](float percent) { MyEffect::SetAniPercent(percent); })
        .method("SetTime", [](MyEffect& e, float seconds) { e.SetTime(seconds); })
        .method("SetScale", [](MyEffect& e, Vec3 scale) { e.SetScale(scale); })
        .method("SetCallback", [](MyEffect& e, platform::LuaFunctionRef callback) {
            e.SetCallback(std::move(callback));
        });
}

void registerMyMultiEffect(platform::ClassRegistry& registry) {
    using M = MyMultiEffect;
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
    ClassBinder<B>(registry, "MyBloodEffect")
        .base<platform::Component>()
        .method("Launch",
                overloads([](B& b, Vec3 rotation) { b.Launch(rotation); },
                          [](B& b, Vec3 rotation, float size) { b.Launch(rotation, size); }))
        .variable(
            "m_psr", [](B& b) -> const Renderers& { return b.m_psr; },
            [](B& b, Renderers renderers) { b.m_psr = std::move(renderers); });
}

void registerMyMoveTarget(platform::ClassRegistry& registry) {
    ClassBinder<MyMoveTarget>(registry, "MyMoveTarget")
        .base<platform::Component>()
        .method("SetRadius", [](MyMoveTarget& t, float radius) { t.SetRadius(radius); });
}

}  // namespace keel
