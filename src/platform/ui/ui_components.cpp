/*
 * Builds the tables that map scene field names to setters for the UI components and hands them to
 * the registry. A setter reads a typed value from JSON and stores it through a method or straight
 * into a member. References take two routes: assets are loaded at once from the build context's
 * bundle, while paths to other objects go to resolveLater together with a function that stores
 * what was found. The fields common to graphics and to controls are built by shared templates, to
 * which each type adds its own.
 */
#include "platform/ui/ui_components.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/bundle/asset.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/mesh_effects.h"
#include "platform/ui/text.h"

namespace keel::platform {

using Fields = std::map<std::string, ComponentRegistry::FieldSetter>;

// The scene fields of the UI components; the values are read by the platform's
// field readers, which refuse what does not fit.
struct UiSceneFields {
    // Loads the asset a field names from the bundle in the build context. A JSON null gives an
    // empty handle, so a scene can state that there is no asset; a missing or unloaded bundle, or
    // a name the bundle cannot supply as a T, throws with the name in the message.
    template <class T>
    static Handle<Object> asset(const Json& v, const BuildContext& context) {
        if (v.is_null())
            return {};
        const std::string name = textField(v);
        // The context can hold no bundle, and a bundle can be unloaded while its object still
        // exists, so both cases are tested before loading.
        AssetBundle* bundle = context.bundle.as<AssetBundle>().get();
        if (!bundle || bundle->isUnloaded())
            throw std::invalid_argument("'" + name + "' has no bundle to come from");
        Handle<T> found = bundle->loadAsset<T>(name);
        if (!found)
            throw std::invalid_argument("no asset '" + name + "' in bundle '" + bundle->name() +
                                        "'");
        // The type was checked by loading as T; the result is then widened to Object, so one
        // return type serves sprites and textures.
        return Handle<Object>(found.get());
    }

    template <class T, class Fn>
    static ComponentRegistry::FieldSetter field(Fn fn) {
        return ComponentRegistry::field<T>(fn);
    }

    static Fields rectTransform() {
        return {
            {"anchorMin", field<RectTransform>([](RectTransform& r, const Json& v) {
                 // The layout values are written straight to the members, each independent of the
                 // others, so these five setters do not rely on the order in which the fields
                 // arrive.
                 r.anchorMin_ = vec2Field(v);
             })},
            {"anchorMax", field<RectTransform>([](RectTransform& r, const Json& v) {
                 r.anchorMax_ = vec2Field(v);
             })},
            {"pivot", field<RectTransform>(
                          [](RectTransform& r, const Json& v) { r.pivot_ = vec2Field(v); })},
            {"sizeDelta", field<RectTransform>([](RectTransform& r, const Json& v) {
                 r.sizeDelta_ = vec2Field(v);
             })},
            {"anchoredPosition", field<RectTransform>([](RectTransform& r, const Json& v) {
                 r.anchoredPosition_ = vec2Field(v);
             })},
        };
    }

    // Adds the fields shared by graphics to a table the caller goes on filling. T needs setColor
    // and raycastTarget.
    template <class T>
    static void addGraphicFields(Fields& f) {
        f["color"] = field<T>([](T& g, const Json& v) { g.setColor(colorField(v)); });
        f["raycastTarget"] = field<T>([](T& g, const Json& v) { g.raycastTarget = boolField(v); });
        // Decided at compile time, so a T that does not derive from MaskableGraphic needs no
        // maskable member and its table has no such field.
        if constexpr (std::is_base_of_v<MaskableGraphic, T>)
            f["maskable"] = field<T>([](T& g, const Json& v) { g.maskable = boolField(v); });
    }

    // Adds a field whose value is a path to another object. The object is not looked up here: the
    // path goes to resolveLater, and bind runs with the result. Since bind is a plain function
    // pointer, the lambdas passed in cannot capture anything. They must also accept a null object,
    // which the ones in this struct turn into an empty reference.
    template <class T>
    static void refer(Fields& f, const char* name, void (*bind)(T&, SceneObject*)) {
        // Copied into a string that the setter captures by value, because the setter outlives this
        // call.
        const std::string what = std::string(name);
        f[name] = field<T>([what, bind](T& control, const Json& v) {
            // The first argument is a label for the reference, such as "Slider.fillRect". The
            // callback receives a Selectable, and the cast back to T holds because the control
            // passed in was a T.
            control.resolveLater(
                control.typeName() + "." + what, textField(v),
                [bind](Selectable& s, SceneObject* found) { bind(static_cast<T&>(s), found); });
        });
    }

    // The starting table for each control; toggle, slider and inputField add their own fields to
    // the copy they get back, and Button uses it unchanged.
    template <class T>
    static Fields selectable() {
        Fields f;
        f["interactable"] = field<T>([](T& s, const Json& v) { s.setInteractable(boolField(v)); });
        refer<T>(f, "targetGraphic", [](T& s, SceneObject* o) {
            // A found object without a Graphic is stored like a missing one if getComponent gives
            // null; neither case throws here.
            s.targetGraphic = o ? o->getComponent<Graphic>() : nullptr;
        });
        return f;
    }

    static Fields textFields() {
        Fields f;
        addGraphicFields<Text>(f);
        f["text"] = field<Text>([](Text& t, const Json& v) { t.setText(textField(v)); });
        f["font"] = field<Text>([](Text& t, const Json& v) {
            const std::string name = textField(v);
            // The name is looked up among the built-in fonts, not in the bundle. An unknown name
            // throws before setFont, so the text keeps the font it had.
            Font* font = Font::builtin(name);
            if (!font)
                throw std::invalid_argument("no built-in font '" + name + "'");
            t.setFont(font);
        });
        f["fontSize"] = field<Text>([](Text& t, const Json& v) {
            // Both ends are accepted, so 0 and Font::kMaxSize pass and -1 is refused rather than
            // clamped.
            t.setFontSize(intInRange(v, {0, Font::kMaxSize}, OutOfRange::Refuse));
        });
        f["fontStyle"] = field<Text>([](Text& t, const Json& v) {
            t.setFontStyle(static_cast<FontStyle>(intInRange(v, {0, 3}, OutOfRange::Refuse)));
        });
        f["alignment"] = field<Text>([](Text& t, const Json& v) {
            // The range must match TextAnchor, since the cast itself checks nothing: 7 becomes
            // LowerCenter, and 9 is refused before the cast. Extending the enum means raising this
            // limit too.
            t.setAlignment(static_cast<TextAnchor>(intInRange(v, {0, 8}, OutOfRange::Refuse)));
        });
        f["lineSpacing"] =
            field<Text>([](Text& t, const Json& v) { t.setLineSpacing(floatField(v)); });
        f["supportRichText"] =
            field<Text>([](Text& t, const Json& v) { t.supportRichText = boolField(v); });
        f["horizontalOverflow"] = field<Text>([](Text& t, const Json& v) {
            // The bounds cover the two modes exactly: 0 wraps lines and 1 lets them overflow.
            t.setHorizontalOverflow(
                static_cast<HorizontalWrapMode>(intInRange(v, {0, 1}, OutOfRange::Refuse)));
        });
        f["verticalOverflow"] = field<Text>([](Text& t, const Json& v) {
            t.setVerticalOverflow(
                static_cast<VerticalWrapMode>(intInRange(v, {0, 1}, OutOfRange::Refuse)));
        });
        return f;
    }

    static Fields toggle() {
        Fields f = selectable<Toggle>();
        f["isOn"] = field<Toggle>([](Toggle& t, const Json& v) {
            t.isOn_ = boolField(v);  // before the toggle is placed: no group to ask
        });
        refer<Toggle>(f, "graphic", [](Toggle& t, SceneObject* o) {
            t.graphic = o ? o->getComponent<Graphic>() : nullptr;
            // isOn is written straight to its member, which leaves the graphic alone, so the
            // graphic is brought into line with the state here, once it is known.
            t.showGraphic();
        });
        refer<Toggle>(f, "group", [](Toggle& t, SceneObject* o) {
            // Joining goes through setGroup rather than a plain assignment, and a missing object
            // or component passes null to it.
            t.setGroup(o ? o->getComponent<ToggleGroup>() : nullptr);
        });
        return f;
    }

    static Fields slider() {
        Fields f = selectable<Slider>();
        // The limits, the whole-number flag and the value go through the slider's setters, while
        // direction and the two rectangles are stored directly.
        f["minValue"] =
            field<Slider>([](Slider& s, const Json& v) { s.setMinValue(floatField(v)); });
        f["maxValue"] =
            field<Slider>([](Slider& s, const Json& v) { s.setMaxValue(floatField(v)); });
        f["wholeNumbers"] =
            field<Slider>([](Slider& s, const Json& v) { s.setWholeNumbers(boolField(v)); });
        f["value"] = field<Slider>([](Slider& s, const Json& v) { s.setValue(floatField(v)); });
        f["direction"] = field<Slider>([](Slider& s, const Json& v) {
            s.direction = static_cast<Slider::Direction>(intInRange(v, {0, 3}, OutOfRange::Refuse));
        });
        refer<Slider>(f, "fillRect", [](Slider& s, SceneObject* o) {
            // The field names an object, but the slider keeps that object's RectTransform, or null
            // when nothing was found.
            s.fillRect = o ? RectTransform::of(*o) : nullptr;
        });
        refer<Slider>(f, "handleRect", [](Slider& s, SceneObject* o) {
            s.handleRect = o ? RectTransform::of(*o) : nullptr;
        });
        return f;
    }

    static Fields inputField() {
        Fields f = selectable<InputField>();
        f["text"] = field<InputField>(
            [](InputField& i, const Json& v) { i.setTextWithoutNotify(textField(v)); });
        f["characterLimit"] = field<InputField>([](InputField& i, const Json& v) {
            // Only a lower bound is given here: 0 is accepted and -1 is refused.
            i.setCharacterLimit(intInRange(v, {.lo = 0}, OutOfRange::Refuse));
        });
        refer<InputField>(f, "textComponent", [](InputField& i, SceneObject* o) {
            i.textComponent = o ? o->getComponent<Text>() : nullptr;
            // The field's text may have been read before its text component was found, so the
            // current text is copied over now. Without this, the component would go on showing its
            // own scene text.
            if (Text* shown = i.textComponent.get())
                shown->setText(i.text());
        });
        refer<InputField>(f, "placeholder", [](InputField& i, SceneObject* o) {
            i.placeholder = o ? o->getComponent<Graphic>() : nullptr;
        });
        return f;
    }

    // The strings given to add are the type names, and the table keys the field names, that scenes
    // use; renaming either breaks scenes already written with it.
    static void registerAll(ComponentRegistry& registry) {
        registry.add<RectTransform>("RectTransform", rectTransform());
        registry.add<Canvas>(
            "Canvas",
            {{"renderMode", field<Canvas>([](Canvas& c, const Json& v) {
                  // As with the text enums, the range is checked before the cast, so a number
                  // outside 0 to 2 never reaches renderMode.
                  c.renderMode =
                      static_cast<CanvasRenderMode>(intInRange(v, {0, 2}, OutOfRange::Refuse));
              })},
             {"sortingOrder",
              field<Canvas>([](Canvas& c, const Json& v) { c.sortingOrder = intField(v); })},
             {"planeDistance",
              field<Canvas>([](Canvas& c, const Json& v) { c.planeDistance = floatField(v); })}});
        registry.add<CanvasScaler>(
            "CanvasScaler",
            {{"uiScaleMode", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.uiScaleMode = static_cast<CanvasScaler::ScaleMode>(
                      intInRange(v, {0, 2}, OutOfRange::Refuse));
              })},
             {"scaleFactor", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.scaleFactor = floatField(v);
              })},
             {"referenceResolution", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.referenceResolution = vec2Field(v);
              })},
             {"screenMatchMode", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.screenMatchMode = static_cast<CanvasScaler::ScreenMatchMode>(
                      intInRange(v, {0, 2}, OutOfRange::Refuse));
              })},
             {"matchWidthOrHeight", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.matchWidthOrHeight = floatField(v);
              })}});
        registry.add<EventSystem>(
            "EventSystem",
            {{"pixelDragThreshold", field<EventSystem>([](EventSystem& e, const Json& v) {
                  e.pixelDragThreshold = intInRange(v, {.lo = 0}, OutOfRange::Refuse);
              })}});

        Fields image;
        addGraphicFields<Image>(image);
        // An ordinary field setter sees only the value. This kind also receives the build context,
        // which asset needs to reach the bundle.
        image["sprite"] = ComponentRegistry::fieldInContext<Image>(
            [](Image& i, const Json& v, const BuildContext& c) {
                // A null value reaches setSprite as an empty handle, while a failed load throws
                // first and leaves the sprite unchanged.
                i.setSprite(asset<SpriteAsset>(v, c));
            });
        image["preserveAspect"] =
            field<Image>([](Image& i, const Json& v) { i.preserveAspect = boolField(v); });
        registry.add<Image>("Image", image);

        Fields raw;
        addGraphicFields<RawImage>(raw);
        raw["texture"] = ComponentRegistry::fieldInContext<RawImage>(
            [](RawImage& r, const Json& v, const BuildContext& c) {
                r.setTexture(asset<TextureAsset>(v, c));
            });
        raw["uvRect"] = field<RawImage>([](RawImage& r, const Json& v) {
            // The array order is x, y, width, height, so [0, 0, 0.5, 1] gives a rectangle at the
            // origin, 0.5 wide and 1 high.
            const auto [x, y, width, height] = vec4Field(v);
            r.setUvRect({x, y, width, height});
        });
        registry.add<RawImage>("RawImage", raw);

        registry.add<Text>("Text", textFields());
        registry.add<Mask>("Mask", {{"showMaskGraphic", field<Mask>([](Mask& m, const Json& v) {
                                         m.showMaskGraphic = boolField(v);
                                     })}});
        // Registered without a table, as it has no fields of its own to set from a scene.
        registry.add<RectMask2D>("RectMask2D");
        registry.add<Button>("Button", selectable<Button>());
        registry.add<Toggle>("Toggle", toggle());
        registry.add<ToggleGroup>(
            "ToggleGroup",
            {{"allowSwitchOff", field<ToggleGroup>([](ToggleGroup& g, const Json& v) {
                  g.allowSwitchOff = boolField(v);
              })}});
        registry.add<Slider>("Slider", slider());
        registry.add<InputField>("InputField", inputField());
    }
};

// The entry point for the whole layer: the mesh effects keep their own registration function, so
// it has to be called here as well for scenes to use them.
void registerUiComponents(ComponentRegistry& registry) {
    UiSceneFields::registerAll(registry);
    registerMeshEffectComponents(registry);
}

}  // namespace keel::platform
