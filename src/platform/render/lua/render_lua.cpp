/*
 * Gives scripts access to render textures, blitting and cameras. Pixel reads and writes share one
 * bounds check, which throws a LuaError before the texture is touched. The installer entry covers
 * textures and the graphics library; cameras are registered by a separate function that takes the
 * class registry directly.
 */
#include "platform/render/lua/render_lua.h"

#include <cstdint>
#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/lua/modules/value_types.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/scene/installer.h"

namespace keel::platform {

void registerEngineRender(LuaVm& vm) {
    auto inside = [](const RenderTexture& t, int x, int y) {
        // Coordinates run from 0 to the size minus one: on a 64 by 64 texture 63,63 passes and
        // 64,0 is refused.
        if (x < 0 || y < 0 || x >= t.width() || y >= t.height())
            throw LuaError("pixel " + std::to_string(x) + "," + std::to_string(y) +
                           " is outside the render texture");
    };
    ClassBinder<RenderTexture>(vm.classes(), "Engine.RenderTexture")
        .base<Object>()
        .readOnly("width", [](RenderTexture& t) { return t.width(); })
        .readOnly("height", [](RenderTexture& t) { return t.height(); })
        .method("GetPixel",
                [inside](RenderTexture& t, int x, int y) {
                    inside(t, x, y);
                    // A double holds every unsigned 32-bit number exactly, so a value such as
                    // 0xff0000ff (4278190335) keeps all its bits and stays positive.
                    return static_cast<double>(t.pixel(x, y));
                })
        .method("SetPixel", [inside](RenderTexture& t, int x, int y, std::uint32_t rgba) {
            inside(t, x, y);
            t.setPixel(x, y, rgba);
        });
    LibraryBinder(vm.classes(), "Engine.Graphics")
        .function("Blit", [](RenderTexture& source, RenderTexture& destination) {
            blit(source, destination);
        });
}

void registerCamera(ClassRegistry& registry) {
    ClassBinder<Camera>(registry, "Engine.Camera")
        .base<Component>()
        .variable("backgroundColor", &Camera::backgroundColor)
        .variable("targetTexture", &Camera::targetTexture)
        .method("Render", [](Camera& camera) { camera.render(); });
}

void installRenderLua(Installer& installer) {
    installer.script("Engine.Render", &registerEngineRender);
}

}  // namespace keel::platform
