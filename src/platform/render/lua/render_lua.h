#pragma once

namespace keel::platform {

class ClassRegistry;
class Installer;
class LuaVm;

// Engine.RenderTexture and Engine.Graphics, after the Engine module.
void registerEngineRender(LuaVm& vm);
// Engine.Light, a part of the Engine module.
void registerEngineLight(ClassRegistry& registry);
// Engine.Camera, a type declared for registration on first use.
void registerCamera(ClassRegistry& registry);
// Adds Engine.Render to the script-facing classes.
void installRenderLua(Installer& installer);

}  // namespace keel::platform
