#pragma once

namespace keel::platform {

class ClassRegistry;

// The Lua face of the render and particle models: Engine.Material,
// Engine.Renderer, Engine.MeshRenderer, Engine.ParticleRenderer,
// Engine.ParticleSystem and Engine.Animator. Needs the engine's base classes.
void registerFxModule(ClassRegistry& registry);

}  // namespace keel::platform
