#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "effects/effect_fields.h"
#include "effects/my_move_target.h"
#include "platform/lua/lua_ref.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/math.h"
#include "platform/scene/object.h"
#include "platform/tween/tween_engine.h"

namespace keel::platform {
class SceneObject;
}

namespace keel {

// A projectile. Launch places it, turns it toward its target and spawns the
// muzzle effect; the path forms then fly it along a path of points (a tween
// of its local position) and check at every step whether it has come within
// the target's radius of the path's last point (x and y only). On arrival it
// detaches its trails, spawns the hit effect and destroys itself; a path
// that ends outside the radius destroys it at its end without either. The
// callback runs once, when its scene object is destroyed for any reason; the
// running tween is killed then, without completing.
//
// A second launch replaces the first: its tween is killed and its callback
// released uncalled, so only the last launch flies and reports its end.
class MyMoveEffect : public platform::Component {
public:
    static constexpr float kNoDelay = -1.0f;

    std::string typeName() const override { return "MyMoveEffect"; }

    void Launch(const platform::Vec3& position, MyMoveTarget& target,
                platform::LuaFunctionRef callback);
    // Throws std::invalid_argument for a path without points, after the plain
    // launch has been made.
    platform::Tween Launch(const platform::Vec3& position, MyMoveTarget& target,
                           std::vector<platform::Vec3> path, float duration, float delay = kNoDelay,
                           platform::LuaFunctionRef callback = {});
    // The same after setting the sorting order of every particle renderer of
    // the projectile (its object and active descendants).
    platform::Tween Launch(const platform::Vec3& position, int order, MyMoveTarget& target,
                           std::vector<platform::Vec3> path, float duration, float delay = kNoDelay,
                           platform::LuaFunctionRef callback = {});
    // The arrival, at once; only the first call of a projectile does anything.
    void OnReached();

    TemplateSlot muzzlePrefab;
    TemplateSlot hitPrefab;
    std::vector<platform::Handle<platform::SceneObject>> trails;
    std::array<float, 3> scale{100, 100, 100};  // projectile, muzzle, hit
    platform::Handle<MyMoveTarget> target;
    platform::Vec3 target_pos;
    bool collided = false;
    platform::LuaFunctionRef callback;
    platform::Tween tw;

    // "muzzlePrefab", "hitPrefab" (templates, see templateField), "trails" (a
    // list of object paths, see objectPathListField) and "scale" ([projectile,
    // muzzle, hit]).
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void checkReached();
    void detachTrails();
    void spawnMuzzle(const platform::Vec3& position);
    void spawnHit();

    TrackedRadius radius_;
    std::vector<platform::SceneRef> trailPaths_;  // from the document, resolved in Awake
};

}  // namespace keel
