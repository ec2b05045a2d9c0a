/*
 * Flies a projectile along a local path and ends it with a hit effect. Every launch form goes
 * through the plain one, which drops the previous flight, places and aims the object and spawns
 * the muzzle effect. The tween's updates then call checkReached, which leads to OnReached once the
 * end is near enough. Both arrival and the end of the path destroy the scene object, and OnDestroy
 * is the one place that runs the callback.
 */
#include "effects/my_move_effect.h"

#include <cmath>
#include <stdexcept>

#include "effects/effect_lifetime.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/lua/lua_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/scene/world_pose.h"

namespace keel {

namespace {

platform::Vec3 uniform(float s) {
    return {s, s, s};
}

}  // namespace

void MyMoveEffect::Launch(const platform::Vec3& position, MyMoveTarget& aim,
                          platform::LuaFunctionRef fn) {
    // A launch replaces the one before: its flight ends here, its callback
    // is let go uncalled.
    tw.kill();
    tw = {};
    callback = std::move(fn);
    target = platform::Handle<MyMoveTarget>(&aim);
    // Takes the radius now, so there is a value to fall back on if the target goes before the
    // first check.
    radius_ = TrackedRadius(&aim);

    platform::SceneObject& self = sceneObject();
    platform::Transform& transform = self.transform();
    transform.localPosition = position;
    // Measured after localPosition is set; taken earlier, the direction would start from the old
    // place.
    const platform::Vec3 toTarget =
        platform::worldPosition(aim.sceneObject()) - platform::worldPosition(self);
    transform.localRotation = platform::lookRotation(toTarget);
    transform.localScale = uniform(scale[0]);
    // Comes after the rotation is set, because the muzzle copy takes its forward direction from
    // the projectile.
    spawnMuzzle(position);
}

platform::Tween MyMoveEffect::Launch(const platform::Vec3& position, MyMoveTarget& aim,
                                     std::vector<platform::Vec3> path, float duration, float delay,
                                     platform::LuaFunctionRef fn) {
    Launch(position, aim, std::move(fn));
    if (path.empty())
        throw std::invalid_argument("MyMoveEffect.Launch: the path has no points");
    // Must be read before the path is moved into the tween below.
    target_pos = path.back();

    platform::PathOptions options;
    options.type = platform::PathType::CatmullRom;
    options.mode = platform::PathMode::Full3D;
    options.resolution = 10;
    options.lookAhead = 0.01f;
    // The tween callbacks hold this handle in place of a bare this, so they do nothing if the
    // effect has gone.
    const platform::Handle<MyMoveEffect> self(this);
    tw = platform::TweenEngine::of(world()).localPath(sceneObject(), std::move(path), duration,
                                                      options);
    tw.setEase(platform::Ease::Linear);
    // kNoDelay (-1) and 0 both skip this, leaving the tween without a delay.
    if (delay > 0)
        tw.setDelay(delay);
    tw.onUpdate([self] {
        if (MyMoveEffect* effect = self.get())
            effect->checkReached();
    });
    // Reaching the path's end without an arrival skips the trails and the hit effect, but the
    // script callback still runs, through OnDestroy.
    tw.onComplete([self] {
        if (MyMoveEffect* effect = self.get())
            effect->world().destroy(effect->sceneObject());
    });
    return tw;
}

platform::Tween MyMoveEffect::Launch(const platform::Vec3& position, int order, MyMoveTarget& aim,
                                     std::vector<platform::Vec3> path, float duration, float delay,
                                     platform::LuaFunctionRef fn) {
    // Done before the launch, and only below this object: the muzzle copy is made under the
    // projectile's parent and keeps its own sorting order.
    for (platform::ParticleRenderer* renderer :
         sceneObject().getComponentsInChildren<platform::ParticleRenderer>())
        renderer->setSortingOrder(order);
    return Launch(position, aim, std::move(path), duration, delay, std::move(fn));
}

void MyMoveEffect::checkReached() {
    if (collided)
        return;
    // Both points are in the parent's space, as the path is local. With 30 left in x and 40 in y
    // the distance is 50, which is within a radius of 100. A radius of 0 needs an exact match.
    const platform::Vec3& p = sceneObject().transform().localPosition;
    const float dx = target_pos.x - p.x;
    const float dy = target_pos.y - p.y;
    if (std::sqrt(dx * dx + dy * dy) <= radius_.read())
        OnReached();
}

void MyMoveEffect::OnReached() {
    if (collided)
        return;
    // Nothing here sets this back to false, so later tween updates and repeated calls return
    // early.
    collided = true;
    // The order matters: trails under the projectile must leave it before it is destroyed, and the
    // hit effect still needs its pose.
    detachTrails();
    spawnHit();
    world().destroy(sceneObject());
}

void MyMoveEffect::detachTrails() {
    platform::SceneObject* parent = sceneObject().parent();
    for (const auto& handle : trails) {
        platform::SceneObject* trail = handle.get();
        if (!trail)
            continue;
        platform::setParentKeepingWorldPose(*trail, parent);
        if (auto* system = trail->getComponent<platform::ParticleSystem>()) {
            system->stop(platform::ParticleStop::Emitting);
            // Particles already out may finish: a duration of 2 and a start lifetime of 0.5 keep
            // the trail for 2.5 more seconds.
            world().destroy(*trail, system->duration() + system->startLifetime());
        }
    }
}

void MyMoveEffect::spawnMuzzle(const platform::Vec3& position) {
    if (!muzzlePrefab)
        return;
    platform::SceneObject& self = sceneObject();
    platform::SceneObject* copy = muzzlePrefab->instantiate(world(), self.parent());
    if (!copy)
        return;
    copy->transform().localPosition = position;
    copy->transform().localRotation = {};
    platform::setForward(*copy, platform::forwardOf(self));
    copy->transform().localScale = uniform(scale[1]);
    destroyAfterEffect(*copy);
}

void MyMoveEffect::spawnHit() {
    if (!hitPrefab)
        return;
    platform::SceneObject& self = sceneObject();
    // Turns the hit effect's up axis against the flight: a projectile heading along +x gives an up
    // of -x.
    const platform::Pose at{
        platform::worldPosition(self),
        platform::fromToRotation(platform::kUp, platform::forwardOf(self) * -1.0f)};
    platform::SceneObject* copy = hitPrefab->instantiate(world(), at, self.parent());
    if (!copy)
        return;
    copy->transform().localScale = uniform(scale[2]);
    destroyAfterEffect(*copy);
}

void MyMoveEffect::Awake() {
    if (trailPaths_.empty())
        return;
    trails.clear();
    for (const platform::SceneRef& ref : trailPaths_) {
        platform::SceneObject* object = ref.resolve(sceneObject());
        if (!object)
            platform::logError("MyMoveEffect.trails: no object at '" +
                               platform::logValue(ref.path) + "'");
        // A missing object is logged and kept as an empty entry, which detachTrails skips.
        trails.emplace_back(object);
    }
    trailPaths_.clear();
}

void MyMoveEffect::OnDestroy() {
    tw.kill();
    tw = {};
    // Moved out first: the callback may launch again or release this handle.
    platform::LuaFunctionRef fn = std::move(callback);
    callback = {};
    if (fn.alive())
        fn.callOrLog();
}

std::map<std::string, platform::ComponentRegistry::FieldSetter> MyMoveEffect::sceneFields() {
    using platform::ComponentRegistry;
    using platform::Json;
    using M = MyMoveEffect;
    // Builds the setter for one template member. The setter keeps the name as a bare pointer, so
    // pass a string literal or something else that outlives it.
    const auto slot = [](TemplateSlot M::*member, const char* name) {
        return ComponentRegistry::fieldInContext<M>(
            [member, name](M& m, const Json& v, const platform::BuildContext& context) {
                m.*member = templateField(v, context, name);
            });
    };
    return {
        {"muzzlePrefab", slot(&M::muzzlePrefab, "MyMoveEffect.muzzlePrefab")},
        {"hitPrefab", slot(&M::hitPrefab, "MyMoveEffect.hitPrefab")},
        {"trails", ComponentRegistry::field<M>(
                       [](M& m, const Json& v) { m.trailPaths_ = objectPathListField(v); })},
        {"scale", ComponentRegistry::field<M>([](M& m, const Json& v) {
             const platform::Vec3 s = platform::vec3Field(v);
             m.scale = {s.x, s.y, s.z};
         })},
    };
}

}  // namespace keel
