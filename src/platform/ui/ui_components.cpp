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

// Reads scene values, refusing what does not fit.
struct UiSceneFields {
    static float number(const Json& v) {
        if (!v.is_number())
            throw std::invalid_argument("a number is expected");
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            throw std::invalid_argument("the number is out of range");
        return static_cast<float>(d);
    }
    static int integer(const Json& v, int lo = std::numeric_limits<int>::min(),
                       int hi = std::numeric_limits<int>::max()) {
        if (!v.is_number_integer())
            throw std::invalid_argument("an integer is expected");
        const auto i = v.is_number_unsigned() ? static_cast<long double>(v.get<std::uint64_t>())
                                              : static_cast<long double>(v.get<std::int64_t>());
        if (i < lo || i > hi)
            throw std::invalid_argument("the integer is out of range " + std::to_string(lo) + ".." +
                                        std::to_string(hi));
        return static_cast<int>(i);
    }
    static bool boolean(const Json& v) {
        if (!v.is_boolean())
            throw std::invalid_argument("true or false is expected");
        return v.get<bool>();
    }
    static std::string text(const Json& v) {
        if (!v.is_string())
            throw std::invalid_argument("a text is expected");
        return v.get<std::string>();
    }
    static Vec2 vec2(const Json& v) {
        if (!v.is_array() || v.size() != 2)
            throw std::invalid_argument("[x, y] is expected");
        return {number(v[0]), number(v[1])};
    }
    static Color color(const Json& v) {
        if (!v.is_array() || v.size() < 3 || v.size() > 4)
            throw std::invalid_argument("[r, g, b] or [r, g, b, a] is expected");
        return {number(v[0]), number(v[1]), number(v[2]), v.size() == 4 ? number(v[3]) : 1.0f};
    }
    template <class T>
    static Handle<Object> asset(const Json& v, const BuildContext& context) {
        if (v.is_null())
            return {};
        const std::string name = text(v);
        AssetBundle* bundle = context.bundle.as<AssetBundle>().get();
        if (!bundle || bundle->isUnloaded())
            throw std::invalid_argument("'" + name + "' has no bundle to come from");
        Handle<T> found = bundle->loadAsset<T>(name);
        if (!found)
            throw std::invalid_argument("no asset '" + name + "' in bundle '" + bundle->name() +
                                        "'");
        return Handle<Object>(found.get());
    }

    template <class T, class Fn>
    static ComponentRegistry::FieldSetter field(Fn fn) {
        return ComponentRegistry::field<T>(fn);
    }

    static Fields rectTransform() {
        return {
            {"anchorMin",
             field<RectTransform>([](RectTransform& r, const Json& v) { r.anchorMin_ = vec2(v); })},
            {"anchorMax",
             field<RectTransform>([](RectTransform& r, const Json& v) { r.anchorMax_ = vec2(v); })},
            {"pivot",
             field<RectTransform>([](RectTransform& r, const Json& v) { r.pivot_ = vec2(v); })},
            {"sizeDelta",
             field<RectTransform>([](RectTransform& r, const Json& v) { r.sizeDelta_ = vec2(v); })},
            {"anchoredPosition", field<RectTransform>([](RectTransform& r, const Json& v) {
                 r.anchoredPosition_ = vec2(v);
             })},
        };
    }

    template <class T>
    static void addGraphicFields(Fields& f) {
        f["color"] = field<T>([](T& g, const Json& v) { g.setColor(color(v)); });
        f["raycastTarget"] = field<T>([](T& g, const Json& v) { g.raycastTarget = boolean(v); });
        if constexpr (std::is_base_of_v<MaskableGraphic, T>)
            f["maskable"] = field<T>([](T& g, const Json& v) { g.maskable = boolean(v); });
    }

    template <class T>
    static void refer(Fields& f, const char* name, void (*bind)(T&, SceneObject*)) {
        const std::string what = std::string(name);
        f[name] = field<T>([what, bind](T& control, const Json& v) {
            control.resolveLater(
                control.typeName() + "." + what, text(v),
                [bind](Selectable& s, SceneObject* found) { bind(static_cast<T&>(s), found); });
        });
    }

    template <class T>
    static Fields selectable() {
        Fields f;
        f["interactable"] = field<T>([](T& s, const Json& v) { s.setInteractable(boolean(v)); });
        refer<T>(f, "targetGraphic", [](T& s, SceneObject* o) {
            s.targetGraphic = o ? o->getComponent<Graphic>() : nullptr;
        });
        return f;
    }

    static Fields textFields() {
        Fields f;
        addGraphicFields<Text>(f);
        f["text"] = field<Text>([](Text& t, const Json& v) { t.setText(text(v)); });
        f["font"] = field<Text>([](Text& t, const Json& v) {
            const std::string name = text(v);
            Font* font = Font::builtin(name);
            if (!font)
                throw std::invalid_argument("no built-in font '" + name + "'");
            t.setFont(font);
        });
        f["fontSize"] = field<Text>(
            [](Text& t, const Json& v) { t.setFontSize(integer(v, 0, Font::kMaxSize)); });
        f["fontStyle"] = field<Text>([](Text& t, const Json& v) {
            t.setFontStyle(static_cast<FontStyle>(integer(v, 0, 3)));
        });
        f["alignment"] = field<Text>([](Text& t, const Json& v) {
            t.setAlignment(static_cast<TextAnchor>(integer(v, 0, 8)));
        });
        f["lineSpacing"] = field<Text>([](Text& t, const Json& v) { t.setLineSpacing(number(v)); });
        f["supportRichText"] =
            field<Text>([](Text& t, const Json& v) { t.supportRichText = boolean(v); });
        f["horizontalOverflow"] = field<Text>([](Text& t, const Json& v) {
            t.setHorizontalOverflow(static_cast<HorizontalWrapMode>(integer(v, 0, 1)));
        });
        f["verticalOverflow"] = field<Text>([](Text& t, const Json& v) {
            t.setVerticalOverflow(static_cast<VerticalWrapMode>(integer(v, 0, 1)));
        });
        return f;
    }

    static Fields toggle() {
        Fields f = selectable<Toggle>();
        f["isOn"] = field<Toggle>([](Toggle& t, const Json& v) {
            t.isOn_ = boolean(v);  // before the toggle is placed: no group to ask
        });
        refer<Toggle>(f, "graphic", [](Toggle& t, SceneObject* o) {
            t.graphic = o ? o->getComponent<Graphic>() : nullptr;
            t.showGraphic();
        });
        refer<Toggle>(f, "group", [](Toggle& t, SceneObject* o) {
            t.setGroup(o ? o->getComponent<ToggleGroup>() : nullptr);
        });
        return f;
    }

    static Fields slider() {
        Fields f = selectable<Slider>();
        f["minValue"] = field<Slider>([](Slider& s, const Json& v) { s.setMinValue(number(v)); });
        f["maxValue"] = field<Slider>([](Slider& s, const Json& v) { s.setMaxValue(number(v)); });
        f["wholeNumbers"] =
            field<Slider>([](Slider& s, const Json& v) { s.setWholeNumbers(boolean(v)); });
        f["value"] = field<Slider>([](Slider& s, const Json& v) { s.setValue(number(v)); });
        f["direction"] = field<Slider>([](Slider& s, const Json& v) {
            s.direction = static_cast<Slider::Direction>(integer(v, 0, 3));
        });
        refer<Slider>(f, "fillRect", [](Slider& s, SceneObject* o) {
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
            [](InputField& i, const Json& v) { i.setTextWithoutNotify(text(v)); });
        f["characterLimit"] = field<InputField>(
            [](InputField& i, const Json& v) { i.setCharacterLimit(integer(v, 0)); });
        refer<InputField>(f, "textComponent", [](InputField& i, SceneObject* o) {
            i.textComponent = o ? o->getComponent<Text>() : nullptr;
            if (Text* shown = i.textComponent.get())
                shown->setText(i.text());
        });
        refer<InputField>(f, "placeholder", [](InputField& i, SceneObject* o) {
            i.placeholder = o ? o->getComponent<Graphic>() : nullptr;
        });
        return f;
    }

    static void registerAll(ComponentRegistry& registry) {
        registry.add<RectTransform>("RectTransform", rectTransform());
        registry.add<Canvas>(
            "Canvas",
            {{"renderMode", field<Canvas>([](Canvas& c, const Json& v) {
                  c.renderMode = static_cast<CanvasRenderMode>(integer(v, 0, 2));
              })},
             {"sortingOrder",
              field<Canvas>([](Canvas& c, const Json& v) { c.sortingOrder = integer(v); })},
             {"planeDistance",
              field<Canvas>([](Canvas& c, const Json& v) { c.planeDistance = number(v); })}});
        registry.add<CanvasScaler>(
            "CanvasScaler",
            {{"uiScaleMode", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.uiScaleMode = static_cast<CanvasScaler::ScaleMode>(integer(v, 0, 2));
              })},
             {"scaleFactor", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.scaleFactor = number(v);
              })},
             {"referenceResolution", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.referenceResolution = vec2(v);
              })},
             {"screenMatchMode", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.screenMatchMode = static_cast<CanvasScaler::ScreenMatchMode>(integer(v, 0, 2));
              })},
             {"matchWidthOrHeight", field<CanvasScaler>([](CanvasScaler& s, const Json& v) {
                  s.matchWidthOrHeight = number(v);
              })}});
        registry.add<EventSystem>(
            "EventSystem",
            {{"pixelDragThreshold", field<EventSystem>([](EventSystem& e, const Json& v) {
                  e.pixelDragThreshold = integer(v, 0);
              })}});

        Fields image;
        addGraphicFields<Image>(image);
        image["sprite"] = ComponentRegistry::fieldInContext<Image>(
            [](Image& i, const Json& v, const BuildContext& c) {
                i.setSprite(asset<SpriteAsset>(v, c));
            });
        image["preserveAspect"] =
            field<Image>([](Image& i, const Json& v) { i.preserveAspect = boolean(v); });
        registry.add<Image>("Image", image);

        Fields raw;
        addGraphicFields<RawImage>(raw);
        raw["texture"] = ComponentRegistry::fieldInContext<RawImage>(
            [](RawImage& r, const Json& v, const BuildContext& c) {
                r.setTexture(asset<TextureAsset>(v, c));
            });
        raw["uvRect"] = field<RawImage>([](RawImage& r, const Json& v) {
            if (!v.is_array() || v.size() != 4)
                throw std::invalid_argument("[x, y, width, height] is expected");
            r.setUvRect({number(v[0]), number(v[1]), number(v[2]), number(v[3])});
        });
        registry.add<RawImage>("RawImage", raw);

        registry.add<Text>("Text", textFields());
        registry.add<Mask>("Mask", {{"showMaskGraphic", field<Mask>([](Mask& m, const Json& v) {
                                         m.showMaskGraphic = boolean(v);
                                     })}});
        registry.add<RectMask2D>("RectMask2D");
        registry.add<Button>("Button", selectable<Button>());
        registry.add<Toggle>("Toggle", toggle());
        registry.add<ToggleGroup>(
            "ToggleGroup",
            {{"allowSwitchOff", field<ToggleGroup>([](ToggleGroup& g, const Json& v) {
                  g.allowSwitchOff = boolean(v);
              })}});
        registry.add<Slider>("Slider", slider());
        registry.add<InputField>("InputField", inputField());
    }
};

void registerUiComponents(ComponentRegistry& registry) {
    UiSceneFields::registerAll(registry);
    registerMeshEffectComponents(registry);
}

}  // namespace keel::platform
