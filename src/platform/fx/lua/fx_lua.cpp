/*
 * Binds the material, renderer, particle system and animator classes to Lua under "Engine." names.
 * Each helper describes its classes through ClassBinder, mostly with small lambdas that forward to
 * the C++ object, and registerFxModule runs the helpers in turn. The bindings keep no state of
 * their own, so a script reads and changes the same objects as the engine. Component is named as a
 * base but not bound here, so its binding has to come from elsewhere.
 */
#include "platform/fx/lua/fx_lua.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/fx/animator.h"
#include "platform/fx/particle_renderer.h"
#include "platform/fx/particle_system.h"
#include "platform/lua/lua_class.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace keel::platform {
namespace {

using MaterialList = std::vector<std::shared_ptr<Material>>;

// A material can be built from one string or two. The name can be changed from a script, while the
// shader can only be read. HasProperty asks about float parameters alone, the same kind that
// SetFloat and GetFloat work on.
void registerMaterial(ClassRegistry& registry) {
    ClassBinder<Material>(registry, "Engine.Material")
        .constructor(overloads(construct<Material, std::string>(),
                               construct<Material, std::string, std::string>()))
        .variable(
            "name", [](Material& m) -> const std::string& { return m.name(); },
            [](Material& m, std::string name) { m.setName(std::move(name)); })
        .readOnly("shader", [](Material& m) -> const std::string& { return m.shader(); })
        .method("SetFloat", [](Material& m, const std::string& parameter,
                               float value) { m.setFloat(parameter, value); })
        .method("GetFloat",
                [](Material& m, const std::string& parameter) { return m.getFloat(parameter); })
        .method("HasProperty",
                [](Material& m, const std::string& parameter) { return m.hasFloat(parameter); })
        .toText([](Material& m) { return m.name() + " (Material)"; });
}

// Renderer is bound ahead of the two classes that name it as their base, and they take sorting and
// materials from it. "materials" and "sharedMaterials" build a new list on each read: adding to or
// removing from that list does not alter the renderer's own, though its entries point to the same
// Material objects. To replace a material, a script assigns "sharedMaterial"; "material" has no
// setter.
void registerRenderers(ClassRegistry& registry) {
    ClassBinder<Renderer>(registry, "Engine.Renderer")
        .base<Component>()
        .variable(
            "sortingLayerName",
            [](Renderer& r) -> const std::string& { return r.sortingLayerName(); },
            [](Renderer& r, std::string name) { r.setSortingLayerName(std::move(name)); })
        .variable(
            "sortingOrder", [](Renderer& r) { return r.sortingOrder(); },
            [](Renderer& r, int order) { r.setSortingOrder(order); })
        .readOnly("material", [](Renderer& r) { return r.material(); })
        .variable(
            "sharedMaterial", [](Renderer& r) { return r.sharedMaterial(); },
            [](Renderer& r, std::shared_ptr<Material> m) { r.setSharedMaterial(std::move(m)); })
        .readOnly("materials", [](Renderer& r) { return MaterialList(r.materials()); })
        .readOnly("sharedMaterials", [](Renderer& r) { return MaterialList(r.sharedMaterials()); });
    // Adds no members of its own; the binding gives scripts the distinct type.
    ClassBinder<MeshRenderer>(registry, "Engine.MeshRenderer").base<Renderer>();
    ClassBinder<ParticleRenderer>(registry, "Engine.ParticleRenderer")
        .base<Renderer>()
        .variable(
            "lengthScale", [](ParticleRenderer& r) { return r.lengthScale(); },
            [](ParticleRenderer& r, float scale) { r.setLengthScale(scale); });
}

// Duration, looping and start lifetime can be written; the playback flags and the time are
// read-only, so scripts steer playback through Play, Stop and Clear.
void registerParticleSystem(ClassRegistry& registry) {
    using P = ParticleSystem;
    ClassBinder<P>(registry, "Engine.ParticleSystem")
        .base<Component>()
        .variable(
            "duration", [](P& p) { return p.duration(); },
            [](P& p, float seconds) { p.setDuration(seconds); })
        .variable(
            "loop", [](P& p) { return p.loop(); }, [](P& p, bool loop) { p.setLoop(loop); })
        .variable(
            "startLifetime", [](P& p) { return p.startLifetime(); },
            [](P& p, float seconds) { p.setStartLifetime(seconds); })
        .readOnly("isPlaying", [](P& p) { return p.isPlaying(); })
        .readOnly("isEmitting", [](P& p) { return p.isEmitting(); })
        .readOnly("isStopped", [](P& p) { return p.isStopped(); })
        .readOnly("isAlive", [](P& p) { return p.isAlive(); })
        .readOnly("time", [](P& p) { return p.time(); })
        .method("Play", [](P& p) { p.play(); })
        .method("Stop", overloads([](P& p) { p.stop(); },
                                  [](P& p, bool clear) {
                                      // Stop(true) asks for the particles to be cleared as well,
                                      // Stop(false) only for emitting to end; Stop() leaves the
                                      // choice to the default of stop.
                                      p.stop(clear ? ParticleStop::EmittingAndClear
                                                   : ParticleStop::Emitting);
                                  }))
        .method("Clear", [](P& p) { p.clear(); });
}

// The getters go through currentState, so a layer that does not exist gives an empty name and time
// 0 instead of an error.
void registerAnimator(ClassRegistry& registry) {
    ClassBinder<Animator>(registry, "Engine.Animator")
        .base<Component>()
        .variable(
            "speed", [](Animator& a) { return a.speed(); },
            [](Animator& a, float speed) { a.setSpeed(speed); })
        .readOnly("layerCount", [](Animator& a) { return a.layerCount(); })
        .method("Play",
                overloads(
                    [](Animator& a, const std::string& state) { a.play(state); },
                    [](Animator& a, const std::string& state, int layer) { a.play(state, layer); },
                    [](Animator& a, const std::string& state, int layer, float normalizedTime) {
                        // The result of play is dropped in all three forms: an unknown state or
                        // layer changes nothing and the script is not told. A script can compare
                        // GetStateName afterwards to find out.
                        a.play(state, layer, normalizedTime);
                    }))
        .method("GetStateName", [](Animator& a, int layer) { return a.currentState(layer).name; })
        .method("GetNormalizedTime",
                [](Animator& a, int layer) { return a.currentState(layer).normalizedTime; });
}

}  // namespace

void registerFxModule(ClassRegistry& registry) {
    registerMaterial(registry);
    registerRenderers(registry);
    registerParticleSystem(registry);
    registerAnimator(registry);
}

}  // namespace keel::platform
