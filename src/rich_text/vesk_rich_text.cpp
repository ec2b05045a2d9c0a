/*
 * Turns a markup string into glyph quads, clickable link areas and child objects for inline
 * images, animated emotes and animated labels. A new text goes through ParseText(), which also
 * loads the assets the markup names, and then UpdateLines(); a layout setting needs UpdateLines()
 * alone. OnPopulateMesh() draws m_Lines and raises a flag, which the next Update() answers by
 * rebuilding the child objects and fitting the rectangle. Clicks are tested against the link
 * rectangles held in the same lines and passed to a Lua function.
 */
#include "rich_text/vesk_rich_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "bundles/ab_manager.h"
#include "platform/json/json_limits.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/lua/lua_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_builder.h"
#include "platform/text/utf16.h"
#include "platform/text_animation/text_animation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_raycast.h"
#include "rich_text/ui_rich_text_font.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using P = VeskRichTextParser;
using platform::Handle;
using platform::SceneObject;

// Both prefixes are cut by length alone, in UTF-16 units; GetBundleName() does not compare their
// text.
constexpr std::size_t kAssetsPrefixUnits = 7;  // "Assets/"
constexpr std::size_t kArtResPrefixUnits = 7;  // "ArtRes/"

// A sizeDelta the template stores, or none when it is no [x, y] of floats: the
// rectangle then keeps its new size, as it would when built.
std::optional<platform::Vec2> storedSizeDelta(const platform::Json& value) {
    try {
        return platform::vec2Field(value);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// The size of a template's root rectangle as its document stores it; none
// when the root has no rectangle.
std::optional<platform::Vec2> templateRootSize(std::string_view json) {
    // Reads the size from the document, so the layout can have it before the template is spawned.
    const std::optional<platform::Json> tree = platform::parseJsonBounded(json);
    if (!tree || !tree->is_object())
        return std::nullopt;
    const auto components = tree->find("components");
    if (components == tree->end() || !components->is_array())
        return std::nullopt;
    for (const platform::Json& c : *components) {
        if (!c.is_object() || c.value("type", std::string()) != "RectTransform")
            continue;
        // Stays in force when the document stores no usable sizeDelta: a root without "fields"
        // counts as 100 x 100.
        platform::Vec2 size{100.0f, 100.0f};  // a new rectangle's size
        const auto fields = c.find("fields");
        if (fields != c.end() && fields->is_object()) {
            const auto delta = fields->find("sizeDelta");
            if (delta != fields->end())
                size = storedSizeDelta(*delta).value_or(size);
        }
        // The first rectangle found decides; later components are not looked at.
        return size;
    }
    return std::nullopt;
}

}  // namespace

// OnDestroy() normally has removed the listener and reset the id; this covers a widget deleted
// without it.
VeskRichText::~VeskRichText() {
    if (fontListener_)
        platform::Font::textureRebuilt().removeListener(*fontListener_);
}

// ---- lifecycle ----

void VeskRichText::Start() {
    // A font set earlier, by a scene field or setFont(), is kept.
    if (!m_Font)
        m_Font = UiRichTextFont::builtin(kBuiltInFontName);
    // Guards against a second registration. The listener holds a handle, not a bare pointer, so a
    // call that comes after the widget is gone does nothing.
    if (!fontListener_) {
        Handle<VeskRichText> self(this);
        fontListener_ = platform::Font::textureRebuilt().addListener([self](platform::Font* font) {
            if (VeskRichText* w = self.get())
                w->FontTextureRebuilt(font);
        });
    }
    ParseText();
    UpdateLines();
}

// Child objects are created and destroyed here rather than while the mesh is being built.
void VeskRichText::Update() {
    if (m_IsPopulateMeshDone) {
        // Cleared before the call: if resizing the widget leads to a new mesh, the flag raised
        // then must survive for the next frame. The font flag below follows the same order.
        m_IsPopulateMeshDone = false;
        UpdateAssetGo();
    }
    if (m_IsFontTextureDirty) {
        m_IsFontTextureDirty = false;
        UpdateLines();
    }
}

// Resetting the id keeps the destructor from removing the listener again. The base class comes
// last, after the spawned objects, lines and Lua function have been let go.
void VeskRichText::OnDestroy() {
    if (fontListener_) {
        platform::Font::textureRebuilt().removeListener(*fontListener_);
        fontListener_.reset();
    }
    ClearAssetGo();
    m_Lines.clear();
    m_AssetDataDict.clear();
    OnClick = {};
    MaskableGraphic::OnDestroy();
}

void VeskRichText::OnRectTransformDimensionsChange() {
    UpdateLines();
    MaskableGraphic::OnRectTransformDimensionsChange();
}

// Without a rectangle the layout gets an empty area, and layoutPivot() gives the centre.
platform::Rect VeskRichText::layoutRect() const {
    platform::RectTransform* rt = rectTransform();
    return rt ? rt->rect() : platform::Rect{};
}

platform::Vec2 VeskRichText::layoutPivot() const {
    platform::RectTransform* rt = rectTransform();
    return rt ? rt->pivot() : platform::Vec2{0.5f, 0.5f};
}

platform::Handle<platform::Object> VeskRichText::mainTexture() const {
    // The graphic of this platform has no material; the font's texture or none.
    return m_Font ? m_Font->mainTexture() : platform::Handle<platform::Object>{};
}

// ---- settings ----

void VeskRichText::reparse() {
    // Parsing comes first because it replaces the text, mask, parameters and asset sizes that
    // belong to the new markup.
    ParseText();
    UpdateLines();
}

void VeskRichText::setText(std::string markup) {
    m_Text = std::move(markup);
    reparse();
}

void VeskRichText::setTextColor(const platform::Color& c) {
    m_TColor = toColor32(c);
    reparse();
}

void VeskRichText::setMaxChars(std::int32_t n) {
    // A negative count is stored as 0, which cuts the markup to nothing.
    m_MaxChars = std::max(n, 0);
    reparse();
}

void VeskRichText::setEnableRichText(bool on) {
    m_EnableRichText = on;
    reparse();
}

// Null before Start() means the built-in font is picked there; null after it stays, and
// mainTexture() then gives none.
void VeskRichText::setFont(RichTextFont* font) {
    m_Font = font;
    UpdateLines();
}

void VeskRichText::setFontSize(std::int32_t size) {
    // Sizes below 1 become 1, the same bound the scene field uses.
    m_FontSize = std::max(size, 1);
    UpdateLines();
}

void VeskRichText::setLineHeght(float v) {
    m_LineHeght = v;
    UpdateLines();
}

void VeskRichText::setLineSpacing(float v) {
    m_LineSpacing = v;
    UpdateLines();
}

void VeskRichText::setOffCharX(float v) {
    m_OffCharX = v;
    UpdateLines();
}

void VeskRichText::setIsAutoAdaptiveWidthHeight(bool on) {
    m_IsAutoAdaptiveWidthHeight = on;
    UpdateLines();
}

void VeskRichText::setIsCustomWidthToNewLine(bool on) {
    m_IsCustomWidthToNewLine = on;
    UpdateLines();
}

void VeskRichText::setCustomWidthToNewLine(float v) {
    m_CustomWidthToNewLine = v;
    UpdateLines();
}

void VeskRichText::setIsNeedOutLine(bool on) {
    m_IsNeedOutLine = on;
    UpdateLines();
}

void VeskRichText::setOutLineColor(platform::Color32 c) {
    m_OutLineColor = c;
    // The colour is used by the outline quads alone, so with outlines off it is just stored;
    // turning them on later lays out again and picks it up.
    if (m_IsNeedOutLine)
        UpdateLines();
}

void VeskRichText::setHorizontalOverflow(HorizontalOverflow mode) {
    m_HorizontalOverflow = mode;
    UpdateLines();
}

void VeskRichText::setVerticalOverflow(VerticalOverflow mode) {
    m_VerticalOverflow = mode;
    UpdateLines();
}

void VeskRichText::setAlignment(std::int32_t anchor) {
    // A number outside 0..8 is ignored and the current alignment stays, without a new layout.
    if (anchor < 0 || anchor > 8)
        return;
    m_Alignment = anchor;
    UpdateLines();
}

// ---- parse ----

void VeskRichText::ParseText() {
    // An empty text skips the parser and the preload. Just m_ParsedText is reset; the mask,
    // parameters and asset table keep what the previous parse left.
    if (m_Text.empty()) {
        m_ParsedText.clear();
        return;
    }
    // The limit counts UTF-16 units of the markup, tags included, and applies before parsing: with
    // m_MaxChars 5, "<b>abc" is parsed as "<b>ab".
    std::u16string markup = platform::toUtf16(m_Text);
    if (markup.size() > static_cast<std::size_t>(m_MaxChars))
        markup.resize(static_cast<std::size_t>(m_MaxChars));
    RichTextParse parse = P::Parse(markup, m_EnableRichText);
    m_ParsedText = std::move(parse.parsedText);
    m_StrMask = std::move(parse.mask);
    m_ParamDict = std::move(parse.params);
    m_PreLoadAssetDic = std::move(parse.preload);
    // Needs the m_PreLoadAssetDic assigned just above. It runs before the callers' UpdateLines(),
    // so the sizes of inline assets are known by then.
    PreLoadAsset();
}

// ---- mesh ----

void VeskRichText::OnPopulateMesh(platform::MeshBuilder& mesh) {
    // Quad numbers restart at 0 with each mesh, so vertices left from an earlier one would shift
    // what the triangles point at.
    mesh.clear();
    int j = 0;
    for (const LineData& line : m_Lines)
        populateLine(line, mesh, j);
    // Defers the child objects to the next Update().
    m_IsPopulateMeshDone = true;
}

// j numbers the quads across all lines and is the link between vertices and triangles: each quad
// must add exactly four vertices and then raise j by one. Anything that adds vertices without
// doing so makes later triangles point at the wrong corners.
void VeskRichText::populateLine(const LineData& line, platform::MeshBuilder& mesh, int& j) const {
    static constexpr platform::Vec3 kOutline[4] = {{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}};
    // Quad 2 owns vertices 8 to 11 and gives the triangles (8, 9, 10) and (8, 10, 11).
    auto addTriangles = [&mesh](int quad) {
        mesh.addTriangle(4 * quad, 4 * quad + 1, 4 * quad + 2);
        mesh.addTriangle(4 * quad, 4 * quad + 2, 4 * quad + 3);
    };
    for (const CharData& quad : line.charDatas) {
        // The four copies, shifted one unit along each diagonal, go in before the glyph so that it
        // is drawn over them. An outlined character thus costs 5 quads, or 20 vertices; quads of
        // other types are not outlined.
        if (quad.cType == CharData::CharType::Normal && m_IsNeedOutLine) {
            for (const platform::Vec3& offset : kOutline) {
                for (const platform::UIVertex& v : quad.vertices)
                    mesh.addVert(v.position + offset, m_OutLineColor, v.uv0);
                addTriangles(j++);
            }
        }
        for (const platform::UIVertex& v : quad.vertices)
            mesh.addVert(v.position, v.color, v.uv0);
        addTriangles(j++);
    }
}

// ---- inline assets ----

std::optional<std::string> VeskRichText::GetBundleName(std::string_view assetPath) {
    // Takes the folder part of the path as the bundle name. "Assets/ArtRes/UI/My Icons/a.png"
    // gives "UI/MyIcons", while "Assets/Prefabs/UI/a.prefab" keeps its first folder and gives
    // "Prefabs/UI".
    const std::u16string path = platform::toUtf16(assetPath);
    if (path.size() < kAssetsPrefixUnits)
        return std::nullopt;
    std::u16string_view rest = std::u16string_view(path).substr(kAssetsPrefixUnits);
    if (rest.substr(0, 7) != u"Prefabs") {
        if (rest.size() < kArtResPrefixUnits)
            return std::nullopt;
        rest = rest.substr(kArtResPrefixUnits);
    }
    // A file directly under the cut prefix has no folder left, and so no bundle.
    const std::size_t slash = rest.rfind(u'/');
    if (slash == std::u16string_view::npos)
        return std::nullopt;
    std::u16string name(rest.substr(0, slash));
    std::erase(name, u' ');
    std::string bundle = platform::toUtf8(name);
    // Asked for, such a name would be refused with an error line; here it is
    // a malformed path, which counts as a missing asset.
    if (!ResMgr::IsSafeBundleName(bundle))
        return std::nullopt;
    return bundle;
}

platform::Handle<platform::Asset> VeskRichText::LoadAsset(const std::string& path,
                                                          platform::AssetType type) const {
    std::optional<std::string> bundleName;
    // A live Lua function decides the name alone; the path rule is not tried after it, and an
    // error in it is thrown to the caller.
    if (getBundle.alive()) {
        const platform::LuaCallResult named = getBundle.callOrThrow(path);
        bundleName = named.text;
    } else {
        bundleName = GetBundleName(path);
    }
    platform::Handle<platform::Asset> asset;
    ABManager* manager = ABManager::Active.get();
    if (bundleName && manager) {
        if (platform::Handle<platform::AssetBundle> bundle = manager->GetABSync(*bundleName))
            asset = bundle->loadAsset(path, type);
    }
    // No bundle name, no active manager, no bundle and no such asset all end here: one log line
    // and an empty handle, which callers skip.
    if (!asset)
        platform::logInfo(std::string(kMissingAssetLine) + platform::logValue(path));
    return asset;
}

void VeskRichText::PreLoadAsset() {
    // The table is rebuilt from nothing for each parse, so assets the new text no longer names
    // drop out.
    m_AssetDataDict.clear();
    platform::RectTransform* refHeight = nullptr;
    // The first child with the configured name sets a common height for inline assets. Without
    // such a child they keep their own sizes.
    for (SceneObject* child : sceneObject().children()) {
        if (child->name() != m_RefHeightGoName)
            continue;
        refHeight = platform::RectTransform::of(*child);
        // A reference child that can't give a height is an error, not a reason to fall back to the
        // original sizes.
        if (!refHeight)
            throw std::runtime_error("VeskRichText: the reference-height child '" +
                                     m_RefHeightGoName + "' has no UI rectangle");
        break;
    }
    for (const auto& [path, kind] : m_PreLoadAssetDic) {
        AssetData entry;
        entry.assetPath = path;
        // These three kinds are still images and take their size from the sprite's rectangle.
        if (kind == P::RICHTEXT_EMOTE_BASE || kind == P::RICHTEXT_RES_PATH_BASE ||
            kind == P::RICHTEXT_CICON_BASE) {
            auto sprite = LoadAsset(path, platform::AssetType::Sprite).as<platform::SpriteAsset>();
            // A missing asset gets no entry; LoadAsset() has already logged it. The same holds for
            // the other kinds.
            if (!sprite)
                continue;
            entry.obj = sprite.get();
            entry.width = sprite->rect().width;
            entry.height = sprite->rect().height;
        } else if (kind == P::RICHTEXT_ANIM_EMOTE_BASE) {
            auto tmpl =
                LoadAsset(path, platform::AssetType::Template).as<platform::TemplateAsset>();
            if (!tmpl)
                continue;
            const std::optional<platform::Vec2> size = templateRootSize(tmpl->json());
            // UpdateAssetGo() places objects through their rectangle, so a template without one is
            // refused here, before anything is spawned.
            if (!size)
                throw std::runtime_error("VeskRichText: the template '" + path +
                                         "' has no UI rectangle at its root");
            entry.obj = tmpl.get();
            entry.width = size->x;
            entry.height = size->y;
        } else if (kind == P::RICHTEXT_ANIMATION_BASE) {
            auto preset = LoadAsset(path, platform::AssetType::TextAnimationPreset)
                              .as<platform::TextAnimationPresetAsset>();
            if (!preset)
                continue;
            // A preset has no size of its own to read; width and height keep the values a new
            // AssetData has.
            entry.obj = preset.get();
        } else {
            continue;
        }
        // Scales to the reference height and keeps the proportions: a 64 x 32 sprite with a
        // reference of 16 becomes 64 * (16 / 32) = 32 wide and 16 high. A height of 0 gives width
        // 0 instead of a division by zero.
        if (refHeight) {
            const float height = refHeight->rect().height;
            entry.width = entry.height != 0 ? entry.width * (height / entry.height) : 0.0f;
            entry.height = height;
        }
        m_AssetDataDict[path] = std::move(entry);
    }
}

// Finds spawned objects by their marker component, so children placed by a scene, such as the
// reference-height one, are left alone.
void VeskRichText::ClearAssetGo() {
    SceneObject& own = sceneObject();
    for (VeskAssetIdentify* marker : own.getComponentsInChildren<VeskAssetIdentify>(false)) {
        SceneObject& object = marker->sceneObject();
        // The widget's own object is spared even if it carries a marker, as it would be when
        // spawned by another rich text.
        if (&object != &own)
            world().destroy(object);
    }
}

// Makes the object without a parent; UpdateAssetGo() marks, attaches and places it. Null means the
// template is gone or its document can't be parsed, and the caller goes on with the next asset.
SceneObject* VeskRichText::spawn(const AssetData& asset) {
    platform::World& w = world();
    if (asset.aType == P::RICHTEXT_ANIM_EMOTE_BASE) {
        auto tmpl = asset.obj.as<platform::TemplateAsset>();
        if (!tmpl)
            return nullptr;
        const std::optional<platform::Json> tree = platform::parseJsonBounded(tmpl->json());
        if (!tree)
            return nullptr;
        return platform::SceneBuilder(w).instantiate(*tree, nullptr);
    }
    if (asset.aType == P::RICHTEXT_ANIMATION_BASE) {
        // For this kind assetPath supplies both the object's name and the text the label shows.
        SceneObject& object = w.createObject(asset.assetPath);
        object.addComponent<platform::RectTransform>();
        platform::Text& label = object.addComponent<platform::Text>();
        label.setText(asset.assetPath);
        // A font of the rich text's own has no UI face: the text keeps the UI's.
        if (platform::Font* face = m_Font ? m_Font->uiFont() : nullptr)
            label.setFont(face);
        label.setFontSize(asset.size);
        label.setColor(asset.color);
        label.setAlignment(platform::TextAnchor::MiddleCenter);
        label.setVerticalOverflow(platform::VerticalWrapMode::Overflow);
        // The string is shown as it stands, without a second pass over markup.
        label.supportRichText = false;
        label.raycastTarget = true;
        auto preset = asset.obj.as<platform::TextAnimationPresetAsset>();
        // While m_inAnimation is set the label is made without its animation, as plain still text.
        if (preset && !m_inAnimation)
            object.addComponent<platform::TextAnimation>().Play(preset);
        return &object;
    }
    // Any other kind is shown as an image with the loaded object as its sprite.
    SceneObject& object = w.createObject(asset.assetPath);
    object.addComponent<platform::RectTransform>();
    object.addComponent<platform::Image>().sprite = asset.obj;
    return &object;
}

void VeskRichText::UpdateAssetGo() {
    // Nothing is reused: the old objects go first, then one is spawned for each asset in the
    // lines.
    ClearAssetGo();
    for (const LineData& line : m_Lines) {
        for (const AssetData& asset : line.assetDatas) {
            SceneObject* object = spawn(asset);
            if (!object)
                continue;
            // Without the marker the next ClearAssetGo() would not find the object, and copies
            // would pile up.
            object->addComponent<VeskAssetIdentify>();
            // Carries the world position across the change of parent; the anchored position and
            // local z set below then decide the final place.
            const platform::Vec3 placed = object->position();
            object->setParent(&sceneObject());
            object->setPosition(placed);
            platform::RectTransform* rt = platform::RectTransform::of(*object);
            // Also catches a template whose spawned root turns out to have no rectangle.
            if (!rt)
                throw std::runtime_error("VeskRichText: the spawned object '" + object->name() +
                                         "' has no UI rectangle");
            rt->setPivot({0.5f, 0.5f});
            rt->setAnchorMin({0.0f, 1.0f});
            rt->setAnchorMax({0.0f, 1.0f});
            // Drops any scale the template stores, so that the size set next is the size shown.
            object->transform().localScale = {1, 1, 1};
            rt->setSizeDelta({asset.width, asset.height});
            // The anchors sit on the widget's top-left corner; the object's
            // centre goes to (x, y) of the widget's local space.
            const platform::Rect area = layoutRect();
            // With an area from (-50, -20) to (50, 20), an asset centred at (-40, 10) gets (10,
            // -10): 10 right of the top-left corner and 10 below it.
            rt->setAnchoredPosition({asset.x - area.x, asset.y - area.yMax()});
            object->transform().localPosition.z = line.z;
        }
    }
    // Comes after the loop because it changes the rectangle that layoutRect() reads for each
    // placement.
    autoSize();
}

// Fits only the axes whose overflow mode is Overflow, axis 0 being the width and 1 the height.
// With horizontal Overflow alone, the width follows the text and the height stays.
void VeskRichText::autoSize() {
    if (!m_IsAutoAdaptiveWidthHeight)
        return;
    platform::RectTransform* rt = rectTransform();
    if (!rt)
        return;
    const bool wideOpen = m_HorizontalOverflow == HorizontalOverflow::Overflow;
    const bool tallOpen = m_VerticalOverflow == VerticalOverflow::Overflow;
    if (wideOpen)
        rt->setSizeWithCurrentAnchors(0, m_PreferredWidth);
    if (tallOpen)
        rt->setSizeWithCurrentAnchors(1, m_PreferredHeight);
}

// ---- clicks ----

void VeskRichText::SetClick(platform::LuaFunctionRef fn,
                            platform::Handle<platform::SceneObject> cam) {
    // Replaces both values together: a call without a camera clears the one in use, and the next
    // click looks it up on the canvas again.
    OnClick = std::move(fn);
    uiCamera = cam;
}

// None when the widget has no rectangle or the point can't be projected onto it.
std::optional<platform::Vec2> VeskRichText::screenToLocal(platform::Vec2 screen) const {
    platform::RectTransform* rt = rectTransform();
    platform::Vec2 local;
    if (!rt || !platform::screenPointToLocalPointInRectangle(*rt, screen, uiCamera.get(), local))
        return std::nullopt;
    return local;
}

void VeskRichText::OnPointerClick(platform::PointerEventData* eventData) {
    if (!eventData || !OnClick.alive() || m_IsDrag)
        return;
    // The canvas camera is looked up at the first click that needs it and then kept in uiCamera
    // for later ones.
    if (!uiCamera) {
        if (platform::Canvas* canvas = platform::Canvas::nearest(sceneObject()))
            uiCamera = canvas->worldCamera;
    }
    // Without a camera the click is dropped, even if it lies on a link.
    if (!uiCamera)
        return;
    const std::optional<platform::Vec2> point = screenToLocal(eventData->position);
    if (!point)
        return;
    for (const LineData& line : m_Lines) {
        for (const LinkData& link : line.linkDatas) {
            // The first link that contains the point wins, in line order, so overlapping links
            // give a single call.
            if (link.rect.contains(*point)) {
                // Copied: the function may change the text and so the lines.
                const platform::LuaFunctionRef fn = OnClick;
                fn.callOrLog(platform::toUtf8(link.arg));
                // Leaves at once, since after the call the lines being walked may have been
                // replaced. An error in the function is logged and does not reach the event
                // system.
                return;
            }
        }
    }
}

// ---- scene fields ----

namespace {

platform::Color32 color32Of(const platform::Json& v) {
    return platform::Color32::fromChannels(platform::rgba8Field(v));
}

// An enum's number, 0..last.
std::int32_t choiceOf(const platform::Json& v, std::int32_t last) {
    return platform::intInRange(v, {0, last}, platform::OutOfRange::Refuse);
}

// A count of at least the least: smaller and larger integers are brought within.
std::int32_t atLeast(const platform::Json& v, std::int32_t least) {
    return platform::intInRange(v, {.lo = least}, platform::OutOfRange::Clamp);
}

// Wraps a function on the widget and a JSON value into the setter type the registry takes.
template <class Fn>
platform::ComponentRegistry::FieldSetter set(Fn fn) {
    return platform::ComponentRegistry::field<VeskRichText>(fn);
}

}  // namespace

// The setters write the members directly, not through setText() and the like, so loading a scene
// does not parse and lay out once per field; Start() does both. The numeric bounds repeat those of
// the public setters, so change them together.
std::map<std::string, platform::ComponentRegistry::FieldSetter> VeskRichText::sceneFields() {
    using W = VeskRichText;
    using J = platform::Json;
    return {
        {"m_Text", set([](W& w, const J& v) { w.m_Text = platform::textField(v); })},
        {"m_Font", set([](W& w, const J& v) {
             RichTextFont* font = UiRichTextFont::builtin(platform::textField(v));
             // An unknown font name is an error here, whereas a field left out lets Start() choose
             // the built-in font.
             if (!font)
                 throw std::invalid_argument("no built-in font of that name");
             w.m_Font = font;
         })},
        {"m_FontSize", set([](W& w, const J& v) { w.m_FontSize = atLeast(v, 1); })},
        {"m_LineHeght", set([](W& w, const J& v) { w.m_LineHeght = platform::floatField(v); })},
        {"m_LineSpacing", set([](W& w, const J& v) { w.m_LineSpacing = platform::floatField(v); })},
        {"m_OffCharX", set([](W& w, const J& v) { w.m_OffCharX = platform::floatField(v); })},
        {"m_MaxChars", set([](W& w, const J& v) { w.m_MaxChars = atLeast(v, 0); })},
        {"m_IsCustomWidthToNewLine",
         set([](W& w, const J& v) { w.m_IsCustomWidthToNewLine = platform::boolField(v); })},
        {"m_CustomWidthToNewLine",
         set([](W& w, const J& v) { w.m_CustomWidthToNewLine = platform::floatField(v); })},
        {"m_IsNeedOutLine",
         set([](W& w, const J& v) { w.m_IsNeedOutLine = platform::boolField(v); })},
        {"m_OutLineColor", set([](W& w, const J& v) { w.m_OutLineColor = color32Of(v); })},
        {"m_TColor", set([](W& w, const J& v) { w.m_TColor = color32Of(v); })},
        {"m_IsAutoAdaptiveWidthHeight",
         set([](W& w, const J& v) { w.m_IsAutoAdaptiveWidthHeight = platform::boolField(v); })},
        {"m_HorizontalOverflow", set([](W& w, const J& v) {
             // The number is held to 0..1 before the cast, so no value outside the two modes
             // reaches the enum.
             w.m_HorizontalOverflow = static_cast<HorizontalOverflow>(choiceOf(v, 1));
         })},
        {"m_VerticalOverflow", set([](W& w, const J& v) {
             w.m_VerticalOverflow = static_cast<VerticalOverflow>(choiceOf(v, 1));
         })},
        {"m_Alignment", set([](W& w, const J& v) { w.m_Alignment = choiceOf(v, 8); })},
        {"m_EnableRichText",
         set([](W& w, const J& v) { w.m_EnableRichText = platform::boolField(v); })},
    };
}

}  // namespace keel
