#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"

namespace keel {

// The post-render hook of the camera on its scene object: the bound table's
// "OnRenderImage" gets the rendered image and the image to fill; without
// that handler the image is copied through unchanged.
class LuaRender : public platform::Component, public platform::RenderImageReceiver {
public:
    static constexpr std::array<std::string_view, 1> kHandlerNames = {"OnRenderImage"};

    std::string typeName() const override { return "LuaRender"; }

    void Bind(const platform::LuaTableRef& lua);
    const platform::BoundTable& binding() const { return m_Lua; }

    void OnRenderImage(platform::RenderTexture& source,
                       platform::RenderTexture& destination) override;

private:
    platform::BoundTable m_Lua;
};

}  // namespace keel
