/*
 * Binds the UI components, their event data and their enumerations to script classes under Engine.
 * Most bindings are thin lambdas that forward to the C++ getters and setters, so marking a mesh
 * dirty stays the component's own work. registerEngineUi() drives the rest in a fixed order:
 * hidden graphic base classes, their exposure under a script path, the classes that build on them,
 * and last the enumerations. exposeAtPath() works on the raw Lua stack and is run through
 * protectedRun().
 */
#include "platform/ui/lua/engine_ui.h"

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <utility>

#include "platform/bundle/asset.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_enum.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/lua/engine_ui_controls.h"
#include "platform/ui/mask.h"
#include "platform/ui/mesh_effects.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycast.h"

namespace keel::platform {

// ---- enumerations ------------------------------------------------------------------
//
// Engine.RenderMode, Engine.FontStyle, Engine.TextAnchor,
// Engine.RectTransform.Axis, Engine.UI.CanvasScaler.ScaleMode and
// Engine.UI.CanvasScaler.ScreenMatchMode: the members that take these modes
// take only their values, never plain numbers.

namespace {

// SetSizeWithCurrentAnchors's axis: 0 horizontal, 1 vertical.
enum class RectAxis { Horizontal, Vertical };

// The name arrays from here on list their names in enumerator order. In FontStyle, for example,
// BoldAndItalic is 3 and stands fourth in kFontStyleNames. A reordered or added enumerator needs
// the same change in its array.
constexpr std::array kRectAxisNames{"Horizontal", "Vertical"};
constexpr std::array kRenderModeNames{"ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace"};
constexpr std::array kScaleModeNames{"ConstantPixelSize", "ScaleWithScreenSize",
                                     "ConstantPhysicalSize"};
constexpr std::array kScreenMatchModeNames{"MatchWidthOrHeight", "Expand", "Shrink"};
constexpr std::array kFontStyleNames{"Normal", "Bold", "Italic", "BoldAndItalic"};
// Runs row by row from the top, three horizontal positions per row, nine names in all.
constexpr std::array kTextAnchorNames{"UpperLeft",  "UpperCenter",  "UpperRight",
                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                      "LowerLeft",  "LowerCenter",  "LowerRight"};

}  // namespace

// The unnamed namespace is closed above because an explicit specialization has to be declared in a
// namespace that encloses its template. These specializations also have to stand before the
// binders further down that use the enumerations.
template <>
struct Enumeration<RectAxis>
    : ListedEnumeration<RectAxis, static_cast<int>(RectAxis::Vertical) + 1, kRectAxisNames> {
    // The path lies inside the class table of Engine.RectTransform, which is why this enumeration
    // is registered after that class.
    static constexpr const char* kPath = "Engine.RectTransform.Axis";
};

// The count is the last enumerator plus one, here and in the specializations that follow. An
// enumerator added after WorldSpace would be left out until this expression names it.
template <>
struct Enumeration<CanvasRenderMode>
    : ListedEnumeration<CanvasRenderMode, static_cast<int>(CanvasRenderMode::WorldSpace) + 1,
                        kRenderModeNames> {
    static constexpr const char* kPath = "Engine.RenderMode";
};

template <>
struct Enumeration<CanvasScaler::ScaleMode>
    : ListedEnumeration<CanvasScaler::ScaleMode,
                        static_cast<int>(CanvasScaler::ScaleMode::ConstantPhysicalSize) + 1,
                        kScaleModeNames> {
    static constexpr const char* kPath = "Engine.UI.CanvasScaler.ScaleMode";
};

template <>
struct Enumeration<CanvasScaler::ScreenMatchMode>
    : ListedEnumeration<CanvasScaler::ScreenMatchMode,
                        static_cast<int>(CanvasScaler::ScreenMatchMode::Shrink) + 1,
                        kScreenMatchModeNames> {
    static constexpr const char* kPath = "Engine.UI.CanvasScaler.ScreenMatchMode";
};

template <>
struct Enumeration<FontStyle>
    : ListedEnumeration<FontStyle, static_cast<int>(FontStyle::BoldAndItalic) + 1,
                        kFontStyleNames> {
    static constexpr const char* kPath = "Engine.FontStyle";
};

template <>
struct Enumeration<TextAnchor>
    : ListedEnumeration<TextAnchor, static_cast<int>(TextAnchor::LowerRight) + 1,
                        kTextAnchorNames> {
    static constexpr const char* kPath = "Engine.TextAnchor";
};

namespace {

// After the class tables: some of these live in one.
void registerUiEnumerations(ClassRegistry& registry) {
    // RectAxis goes into the table of Engine.RectTransform and the two CanvasScaler modes into
    // that of Engine.UI.CanvasScaler; registerRects() binds both classes.
    registerEnumeration<RectAxis>(registry);
    registerEnumeration<CanvasRenderMode>(registry);
    registerEnumeration<CanvasScaler::ScaleMode>(registry);
    registerEnumeration<CanvasScaler::ScreenMatchMode>(registry);
    registerEnumeration<FontStyle>(registry);
    registerEnumeration<TextAnchor>(registry);
}

// ---- exposing classes registered earlier ------------------------------------

struct ExposeJob {
    std::string_view path;  // "Engine.UI.Graphic"
    // The key in the Lua registry under which the class table is found.
    int tableRef;
};

// Puts the class table at job->path among the globals and creates the tables on the way that are
// absent. It takes the job through a plain pointer and leaves no result on the stack. Lua calls in
// here can raise errors, for instance when memory runs out, so it is meant to run under
// protectedRun().
int exposeAtPath(lua_State* L, void* data) {
    const auto* job = static_cast<const ExposeJob*>(data);
    // The walk starts at the globals table. From here on the top of the stack is the table reached
    // so far.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::string_view rest = job->path;
    // For "Engine.UI.Graphic" the loop handles "Engine" and then "UI", leaving rest as "Graphic",
    // the key to set. A path without a dot skips the loop and is set as a global.
    for (std::size_t dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
        // The length is passed because this piece of the view ends at a dot, not at a null
        // character.
        lua_pushlstring(L, rest.data(), dot);
        // Raw access keeps metamethods on the globals or on a package table from running during
        // the walk.
        lua_rawget(L, -2);
        // Anything but a table under this name, nil included, is replaced by a new table.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, rest.data(), dot);
            // The stack is now parent, new table, key, new table. The rawset on index -4 stores
            // into the parent and pops the key and the copy, so the new table stays on top.
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        // Drops the parent below the child, so the stack does not grow with the length of the
        // path.
        lua_remove(L, -2);
        rest.remove_prefix(dot + 1);
    }
    lua_pushlstring(L, rest.data(), rest.size());
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->tableRef);
    // Index -3 is the table reached by the walk, below the key and the class table; the pop after
    // it removes that table too.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return 0;
}

void expose(ClassRegistry& registry, std::type_index type, std::string_view path) {
    // A missing class means the registration order in C++ is wrong, so it is reported as a
    // logic_error and not as a script error.
    const ClassInfo* cls = registry.find(type);
    if (!cls)
        throw std::logic_error("a class to expose is not registered");
    // The job lives on this stack frame and only views the path; both last until protectedRun()
    // returns.
    ExposeJob job{path, cls->tableRef};
    // A failure inside the protected call comes back as a non-zero status and is turned into a C++
    // exception carrying Lua's error text.
    if (protectedRun(registry.state(), exposeAtPath, &job, 0, 0) != 0)
        throw LuaError(popErrorText(registry.state()));
}

// ---- event system ----------------------------------------------------------------

void registerEventSystems(ClassRegistry& registry) {
    // The current event system is asked for at each read, so scripts see a change without a new
    // binding. The selection can be changed only through SetSelectedGameObject, which goes through
    // the notifying setter.
    ClassBinder<EventSystem>(registry, "Engine.EventSystems.EventSystem")
        .base<Component>()
        .staticReadOnly("current", [] { return EventSystem::current(); })
        .readOnly("currentSelectedGameObject",
                  [](EventSystem& e) { return e.currentSelectedGameObject(); })
        .readOnly("alreadySelecting", [](EventSystem& e) { return e.alreadySelecting(); })
        .method("SetSelectedGameObject",
                [](EventSystem& e, SceneObject* object) { e.setSelectedGameObject(object); })
        .variable<&EventSystem::pixelDragThreshold>("pixelDragThreshold");
    // Bound before PointerEventData, which names it as its base. Scripts can mark an event as
    // used, but this binding gives them no way to take that back.
    ClassBinder<BaseEventData>(registry, "Engine.EventSystems.BaseEventData")
        .base<Object>()
        .readOnly("selectedObject", [](BaseEventData& d) { return d.selectedObject.get(); })
        .readOnly("used", [](BaseEventData& d) { return d.used(); })
        .method("Use", [](BaseEventData& d) { d.use(); });
    // The fields are read-only for scripts. The object references are stored as handles, so the
    // lambdas unwrap them with get().
    ClassBinder<PointerEventData>(registry, "Engine.EventSystems.PointerEventData")
        .base<BaseEventData>()
        .readOnly<&PointerEventData::pointerId>("pointerId")
        .readOnly<&PointerEventData::position>("position")
        .readOnly<&PointerEventData::delta>("delta")
        .readOnly<&PointerEventData::pressPosition>("pressPosition")
        .readOnly<&PointerEventData::dragging>("dragging")
        .readOnly<&PointerEventData::clickCount>("clickCount")
        .readOnly<&PointerEventData::clickTime>("clickTime")
        .readOnly<&PointerEventData::eligibleForClick>("eligibleForClick")
        .readOnly("pointerEnter", [](PointerEventData& d) { return d.pointerEnter.get(); })
        .readOnly("pointerPress", [](PointerEventData& d) { return d.pointerPress.get(); })
        .readOnly("rawPointerPress", [](PointerEventData& d) { return d.rawPointerPress.get(); })
        .readOnly("pointerDrag", [](PointerEventData& d) { return d.pointerDrag.get(); });
}

// ---- rectangles and canvases ---------------------------------------------------------

template <class Get, class Set>
void vec2Variable(ClassBinder<RectTransform>& binder, const char* name, Get get, Set set) {
    // Get and Set are pointers to member functions, captured by value because the binding outlives
    // this call. The helper saves writing the same pair of lambdas for each Vec2 property.
    binder.variable(
        name, [get](RectTransform& r) { return (r.*get)(); },
        [set](RectTransform& r, Vec2 v) { (r.*set)(v); });
}

std::tuple<bool, Vec2> screenToLocal(RectTransform& rect, Vec2 screenPoint, SceneObject* camera) {
    Vec2 local;
    // The out parameter and the success flag are returned together, so a script gets the point as
    // well when the flag is false and has to test the flag first.
    const bool ok = screenPointToLocalPointInRectangle(rect, screenPoint, camera, local);
    return {ok, local};
}

void registerRects(ClassRegistry& registry) {
    // The binder is kept in a variable here, unlike the other classes, because vec2Variable() adds
    // to it in separate calls.
    ClassBinder<RectTransform> rect(registry, "Engine.RectTransform");
    rect.base<Component>();
    vec2Variable(rect, "anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
    vec2Variable(rect, "anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
    vec2Variable(rect, "pivot", &RectTransform::pivot, &RectTransform::setPivot);
    vec2Variable(rect, "sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
    vec2Variable(rect, "anchoredPosition", &RectTransform::anchoredPosition,
                 &RectTransform::setAnchoredPosition);
    rect.readOnly("rect", [](RectTransform& r) { return r.rect(); })
        .method("SetSizeWithCurrentAnchors", [](RectTransform& r, RectAxis axis, float size) {
            // RectAxis has Horizontal as 0 and Vertical as 1, the axis numbers
            // setSizeWithCurrentAnchors() takes. Scripts have to pass an Axis value, not a bare
            // number.
            r.setSizeWithCurrentAnchors(static_cast<int>(axis), size);
        });
    // The form with two arguments is the same conversion with a null camera.
    LibraryBinder(registry, "Engine.RectTransformUtility")
        .function("ScreenPointToLocalPointInRectangle",
                  overloads([](RectTransform& r, Vec2 p) { return screenToLocal(r, p, nullptr); },
                            [](RectTransform& r, Vec2 p, SceneObject* camera) {
                                return screenToLocal(r, p, camera);
                            }));

    // The canvas's scaleFactor goes through setScaleFactor(), whereas the render mode, sorting
    // order and plane distance are plain fields written in place.
    ClassBinder<Canvas>(registry, "Engine.Canvas")
        .base<Component>()
        .variable<&Canvas::renderMode>("renderMode")
        .variable<&Canvas::sortingOrder>("sortingOrder")
        .variable<&Canvas::planeDistance>("planeDistance")
        .variable(
            "worldCamera", [](Canvas& c) { return c.worldCamera.get(); },
            [](Canvas& c, SceneObject* camera) { c.worldCamera = camera; })
        .variable(
            "scaleFactor", [](Canvas& c) { return c.scaleFactor(); },
            [](Canvas& c, float f) { c.setScaleFactor(f); })
        .readOnly("isRootCanvas", [](Canvas& c) { return c.isRootCanvas(); })
        .readOnly("rootCanvas", [](Canvas& c) { return c.rootCanvas(); });

    // Binds public fields directly, so a script write only stores the value; no setter runs at
    // that moment.
    ClassBinder<CanvasScaler>(registry, "Engine.UI.CanvasScaler")
        .base<Component>()
        .variable<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .variable<&CanvasScaler::screenMatchMode>("screenMatchMode")
        .variable<&CanvasScaler::referenceResolution>("referenceResolution")
        .variable<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .variable<&CanvasScaler::scaleFactor>("scaleFactor");
}

// ---- graphics ----------------------------------------------------------------------

void registerGraphics(ClassRegistry& registry) {
    // Properties with a setter are written through it, so Text can react to the change. The text
    // getter states a reference return type because a plain lambda would return a copy of the
    // string. fontName is an empty string when no font is set.
    ClassBinder<Text>(registry, "Engine.UI.Text")
        .base<MaskableGraphic>()
        .variable(
            "text", [](Text& t) -> const std::string& { return t.text(); },
            [](Text& t, std::string s) { t.setText(std::move(s)); })
        .variable(
            "fontSize", [](Text& t) { return t.fontSize(); },
            [](Text& t, int size) { t.setFontSize(size); })
        .variable(
            "fontStyle", [](Text& t) { return t.fontStyle(); },
            [](Text& t, FontStyle style) { t.setFontStyle(style); })
        .variable(
            "alignment", [](Text& t) { return t.alignment(); },
            [](Text& t, TextAnchor anchor) { t.setAlignment(anchor); })
        .variable(
            "lineSpacing", [](Text& t) { return t.lineSpacing(); },
            [](Text& t, float s) { t.setLineSpacing(s); })
        .variable<&Text::supportRichText>("supportRichText")
        .readOnly("fontName", [](Text& t) { return t.font() ? t.font()->name() : std::string(); })
        .readOnly("preferredWidth", [](Text& t) { return t.preferredWidth(); })
        .readOnly("preferredHeight", [](Text& t) { return t.preferredHeight(); });

    // Writes go through setSprite() and not to the public field, since the setter marks the mesh
    // for filling. Reads narrow the handle to SpriteAsset, the type that spriteSize() measures.
    ClassBinder<Image>(registry, "Engine.UI.Image")
        .base<MaskableGraphic>()
        .variable(
            "sprite", [](Image& i) { return i.sprite.as<SpriteAsset>().get(); },
            [](Image& i, SpriteAsset* sprite) { i.setSprite(Handle<Object>(sprite)); })
        .variable<&Image::preserveAspect>("preserveAspect")
        .method("SetNativeSize", [](Image& i) { i.setNativeSize(); });
    // The property takes any Object, but textureSize() measures only a TextureAsset; with anything
    // else SetNativeSize works from a size of (0, 0).
    ClassBinder<RawImage>(registry, "Engine.UI.RawImage")
        .base<MaskableGraphic>()
        .variable(
            "texture", [](RawImage& r) { return r.texture().get(); },
            [](RawImage& r, Object* texture) { r.setTexture(Handle<Object>(texture)); })
        .method("SetNativeSize", [](RawImage& r) { r.setNativeSize(); });
    ClassBinder<Mask>(registry, "Engine.UI.Mask")
        .base<Component>()
        .variable<&Mask::showMaskGraphic>("showMaskGraphic");
    ClassBinder<RectMask2D>(registry, "Engine.UI.RectMask2D").base<Component>();
}

// ---- mesh effects ---------------------------------------------------------------

void setEffectDistance(Shadow& shadow, Vec2 distance) {
    // Infinite and NaN offsets are turned into a script error before the setter is called, so the
    // shadow keeps its previous distance.
    if (!std::isfinite(distance.x) || !std::isfinite(distance.y))
        throw LuaError("Engine.UI.Shadow.effectDistance expects finite numbers");
    shadow.setEffectDistance(distance);
}

void registerMeshEffects(ClassRegistry& registry) {
    ClassBinder<BaseMeshEffect>(registry, "Engine.UI.BaseMeshEffect")
        .base<Component>()
        .readOnly("graphic", [](BaseMeshEffect& e) { return e.graphic(); });
    // Changes go through the setters of Shadow; the distance alone takes the extra path through
    // setEffectDistance() above, which checks its numbers.
    ClassBinder<Shadow>(registry, "Engine.UI.Shadow")
        .base<BaseMeshEffect>()
        .variable(
            "effectColor", [](Shadow& s) { return s.effectColor(); },
            [](Shadow& s, Color c) { s.setEffectColor(c); })
        .variable(
            "effectDistance", [](Shadow& s) { return s.effectDistance(); }, &setEffectDistance)
        .variable(
            "useGraphicAlpha", [](Shadow& s) { return s.useGraphicAlpha(); },
            [](Shadow& s, bool use) { s.setUseGraphicAlpha(use); });
    // Adds no members of its own: colour, distance and alpha use are those bound for Shadow.
    ClassBinder<Outline>(registry, "Engine.UI.Outline").base<Shadow>();
}

}  // namespace

void registerUiBaseClasses(ClassRegistry& registry) {
    // Registered as hidden, so the class can serve as a base before it has a script path; expose()
    // gives it one later. The colour goes through setColor(), which marks the mesh dirty only when
    // the value differs.
    ClassBinder<Graphic>(registry, "Graphic", Expose::Hidden)
        .base<Component>()
        .variable(
            "color", [](Graphic& g) { return g.color(); },
            [](Graphic& g, Color c) { g.setColor(c); })
        .variable<&Graphic::raycastTarget>("raycastTarget")
        .readOnly("rectTransform", [](Graphic& g) { return g.rectTransform(); })
        .readOnly("canvas", [](Graphic& g) { return g.canvas(); })
        .readOnly("mainTexture", [](Graphic& g) { return g.mainTexture().get(); })
        .method("SetVerticesDirty", [](Graphic& g) { g.setVerticesDirty(); });
    ClassBinder<MaskableGraphic>(registry, "MaskableGraphic", Expose::Hidden)
        .base<Graphic>()
        .variable<&MaskableGraphic::maskable>("maskable");
}

void registerEngineUi(ClassRegistry& registry) {
    // The base classes may already have been registered by an earlier call to
    // registerUiBaseClasses(); the test keeps them from being bound twice.
    if (!registry.find(typeid(Graphic)))
        registerUiBaseClasses(registry);
    // Both classes have to be registered by now, or expose() throws.
    expose(registry, typeid(Graphic), "Engine.UI.Graphic");
    expose(registry, typeid(MaskableGraphic), "Engine.UI.MaskableGraphic");
    registerEventSystems(registry);
    registerRects(registry);
    registerGraphics(registry);
    registerMeshEffects(registry);
    registerUiControls(registry);
    // Comes last because several of its paths lie inside class tables bound by the calls above.
    registerUiEnumerations(registry);
}

}  // namespace keel::platform
