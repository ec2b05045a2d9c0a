#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bundle/asset.h"
#include "platform/containers/ordered_map.h"
#include "platform/lua/lua_ref.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/mask.h"
#include "platform/ui/pointer_events.h"
#include "rich_text/vesk_rich_text_layout.h"

namespace keel {

// Marks the objects that a rich text spawned for its inline assets; only
// these are destroyed when the widget clears them.
class VeskAssetIdentify : public platform::Component {
public:
    std::string typeName() const override { return "VeskAssetIdentify"; }
};

// Two callback types scripts may name; nothing calls through them.
struct VeskDelegateUtil {
    using VoidDelegate = std::function<void(platform::SceneObject*, platform::PointerEventData*)>;
    using StringDelegate = std::function<void(const std::string&)>;
};

// The rich-text widget: a maskable UI graphic that holds markup and its
// settings, parses and lays it out when they change, fills its mesh with the
// laid-out quads, spawns its inline assets as children after every mesh fill
// and reports link clicks to a Lua function.
class VeskRichText : public platform::MaskableGraphic,
                     public VeskRichTextLayout,
                     public platform::PointerClickReceiver,
                     public platform::PointerDownReceiver,
                     public platform::PointerUpReceiver,
                     public platform::BeginDragReceiver,
                     public platform::EndDragReceiver {
public:
    VeskRichText() = default;
    ~VeskRichText() override;

    std::string typeName() const override { return "VeskRichText"; }
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    // The information line written for an asset that no loaded bundle holds.
    static constexpr std::string_view kMissingAssetLine =
        "===============VeskRichText.LoadAsset asset not exit!!! 资源不存在！！！：";
    static constexpr const char* kBuiltInFontName = "Arial.ttf";

    // Optional Lua function: asset path in, bundle name out.
    static inline platform::LuaFunctionRef getBundle;

    // ---- settings (each setter stores, then parses and/or lays out) ----
    const std::string& text() const { return m_Text; }
    void setText(std::string markup);
    platform::Color textColor() const { return toColor(m_TColor); }
    void setTextColor(const platform::Color& c);
    std::int32_t maxChars() const { return m_MaxChars; }
    void setMaxChars(std::int32_t n);
    bool enableRichText() const { return m_EnableRichText; }
    void setEnableRichText(bool on);
    RichTextFont* font() const { return m_Font; }
    void setFont(RichTextFont* font);
    std::int32_t fontSize() const { return m_FontSize; }
    void setFontSize(std::int32_t size);
    void setLineHeght(float v);
    void setLineSpacing(float v);
    void setOffCharX(float v);
    void setIsAutoAdaptiveWidthHeight(bool on);
    void setIsCustomWidthToNewLine(bool on);
    void setCustomWidthToNewLine(float v);
    void setIsNeedOutLine(bool on);
    void setOutLineColor(platform::Color32 c);
    void setHorizontalOverflow(HorizontalOverflow mode);
    void setVerticalOverflow(VerticalOverflow mode);
    void setAlignment(std::int32_t anchor);  // 0..8; others are ignored

    // ---- operations ----
    void ParseText();
    void SetClick(platform::LuaFunctionRef fn, platform::Handle<platform::SceneObject> cam);
    void SetAnimation(bool on) { m_inAnimation = on; }
    std::int32_t GetLines() const { return static_cast<std::int32_t>(m_Lines.size()); }

    // Layout-element answers.
    float preferredWidth() const { return m_PreferredWidth; }
    float preferredHeight() const { return m_PreferredHeight; }
    float minWidth() const { return 0; }
    float minHeight() const { return 0; }
    float flexibleWidth() const { return -1; }
    float flexibleHeight() const { return -1; }
    int layoutPriority() const { return 0; }
    void CalculateLayoutInputHorizontal() {}
    void CalculateLayoutInputVertical() {}

    // The texture the mesh is drawn with: the font's, or none.
    platform::Handle<platform::Object> mainTexture() const override;

    // ---- inline assets ----
    // The bundle name derived from an asset path; none for a path too short
    // for the prefix units it drops, without a "/" after them, or whose name
    // could never be a bundle's (empty, "..", reserved: ResMgr::IsSafeBundleName).
    static std::optional<std::string> GetBundleName(std::string_view assetPath);
    // The asset from an already loaded bundle; none (with the information
    // line) when it is missing.
    platform::Handle<platform::Asset> LoadAsset(const std::string& path,
                                                platform::AssetType type) const;
    void PreLoadAsset();
    void UpdateAssetGo();
    void ClearAssetGo();

    // Widget-local point of a screen position as uiCamera sees it, through the
    // whole pose below the root canvas (the raycast's own conversion); none
    // under no screen-space canvas or below a transform scaled to zero.
    std::optional<platform::Vec2> screenToLocal(platform::Vec2 screen) const;

    // Pointer events.
    void OnPointerClick(platform::PointerEventData* eventData) override;
    void OnPointerDown(platform::PointerEventData*) override {}
    void OnPointerUp(platform::PointerEventData*) override {}
    void OnBeginDrag(platform::PointerEventData*) override { m_IsDrag = true; }
    void OnEndDrag(platform::PointerEventData*) override { m_IsDrag = false; }

    void OnRectTransformDimensionsChange() override;

    // Stored settings of the widget itself (the layout holds the rest).
    std::string m_Text;
    std::int32_t m_MaxChars = 1000;
    bool m_IsNeedOutLine = false;
    platform::Color32 m_OutLineColor{0, 0, 0, 255};
    bool m_IsAutoAdaptiveWidthHeight = false;
    bool m_EnableRichText = true;

    // Run-time state.
    platform::Handle<platform::SceneObject> uiCamera;
    platform::LuaFunctionRef OnClick;
    bool m_inAnimation = false;
    bool m_IsDrag = false;
    bool m_IsPopulateMeshDone = false;
    platform::OrderedMap<int> m_PreLoadAssetDic;
    std::string m_RefHeightGoName = "VeskRichTextRefHeightGo";

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnPopulateMesh(platform::MeshBuilder& mesh) override;

    platform::Rect layoutRect() const override;
    platform::Vec2 layoutPivot() const override;
    void layoutChanged() override { setVerticesDirty(); }

private:
    void reparse();
    void populateLine(const LineData& line, platform::MeshBuilder& mesh, int& j) const;
    platform::SceneObject* spawn(const AssetData& asset);
    void autoSize();

    std::optional<platform::Font::TextureRebuiltEvent::ListenerId> fontListener_;
};

}  // namespace keel
