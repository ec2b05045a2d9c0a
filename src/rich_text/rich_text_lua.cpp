#include "rich_text/rich_text_lua.h"

#include <string>

#include "platform/lua/lua_class.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/lua/tween_lua.h"
#include "platform/ui/mask.h"
#include "rich_text/typewriter.h"
#include "rich_text/vesk_rich_text.h"

namespace keel {
namespace {

using platform::LuaFunctionRef;

// SetClick's two forms are told apart by the count of arguments alone: its
// arguments are converted inside the form, so a value of the wrong type is
// the binding layer's type error for that argument rather than "invalid
// arguments".
LuaFunctionRef clickFunction(platform::LuaAny fn) {
    return platform::ValueOf<LuaFunctionRef>::get(fn.L, fn.index, platform::upvalueSite);
}

// A camera passes as its scene object or as any component on it.
platform::Handle<platform::SceneObject> cameraObject(platform::LuaAny value) {
    platform::Object* cam =
        platform::ValueOf<platform::Object*>::get(value.L, value.index, platform::upvalueSite);
    if (auto* object = dynamic_cast<platform::SceneObject*>(cam))
        return object;
    if (auto* component = dynamic_cast<platform::Component*>(cam))
        return &component->sceneObject();
    return {};
}

template <std::string* Format>
void formatVariable(platform::ClassBinder<VeskRichText>& binder, const char* name) {
    binder.staticVariable(
        name, [] { return *Format; }, [](std::string value) { *Format = std::move(value); });
}

// LuaUtils.DOText types into a widget, so it joins the utility library with
// the widget's registration. A nil end text is an error after the animation
// mode was turned on, and makes no tween.
platform::Tween doText(VeskRichText& target, platform::LuaAny endValue, float duration) {
    if (endValue.type() != LUA_TSTRING) {
        target.SetAnimation(true);
        throw platform::LuaError("bad argument #2 to 'LuaUtils.DOText' (string expected, got " +
                                 std::string(lua_typename(endValue.L, endValue.type())) + ")");
    }
    std::size_t size = 0;
    const char* text = lua_tolstring(endValue.L, endValue.index, &size);
    return typewrite(target, std::string(text, size), duration);
}

}  // namespace

void registerVeskRichText(platform::ClassRegistry& registry) {
    platform::ClassBinder<VeskRichText> binder(registry, "VeskRichText");
    binder.base<platform::MaskableGraphic>()
        .method("SetClick",
                platform::overloads(
                    [](VeskRichText& w, platform::LuaAny fn) { w.SetClick(clickFunction(fn), {}); },
                    [](VeskRichText& w, platform::LuaAny fn, platform::LuaAny cam) {
                        LuaFunctionRef click = clickFunction(fn);  // argument #2 before #3
                        w.SetClick(std::move(click), cameraObject(cam));
                    }))
        .method("SetAnimation", [](VeskRichText& w, bool on) { w.SetAnimation(on); })
        .method("GetLines", [](VeskRichText& w) { return w.GetLines(); })
        .variable(
            "text", [](VeskRichText& w) { return w.text(); },
            [](VeskRichText& w, std::string text) { w.setText(std::move(text)); })
        .variable(
            "color", [](VeskRichText& w) { return w.textColor(); },
            [](VeskRichText& w, platform::Color c) { w.setTextColor(c); })
        .variable(
            "fontSize", [](VeskRichText& w) { return w.fontSize(); },
            [](VeskRichText& w, std::int32_t size) { w.setFontSize(size); })
        .readOnly("preferredWidth", [](VeskRichText& w) { return w.preferredWidth(); })
        .readOnly("preferredHeight", [](VeskRichText& w) { return w.preferredHeight(); })
        .staticVariable(
            "getBundle", [] { return VeskRichText::getBundle; },
            [](LuaFunctionRef fn) { VeskRichText::getBundle = std::move(fn); });
    formatVariable<&VeskRichTextPaths::emotePngPathFormat>(binder, "emotePngPathFormat");
    formatVariable<&VeskRichTextPaths::animEmotePrefabPathFormat>(binder,
                                                                  "animEmotePrefabPathFormat");
    formatVariable<&VeskRichTextPaths::cIconPngPathFormat>(binder, "cIconPngPathFormat");
    formatVariable<&VeskRichTextPaths::aniTextPathFormat>(binder, "aniTextPathFormat");
    platform::LibraryBinder(registry, "LuaUtils").function<&doText>("DOText");
}

}  // namespace keel
