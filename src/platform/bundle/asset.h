#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/files.h"
#include "platform/scene/object.h"

namespace keel::platform {

// Kinds of asset a bundle holds. The numbers are the type codes of the
// bundle container; Any is no stored type, it matches every kind in look-ups.
enum class AssetType : std::uint32_t {
    Any = 0,
    Text = 1,  // text or raw bytes (a ".bytes" or ".txt" file)
    Texture = 2,
    Sprite = 3,
    Template = 4,
    Scene = 5,
    AudioClip = 6,
    VideoClip = 7,
    Font = 8,
    TextAnimationPreset = 9,
    Manifest = 10,
};

// A stored type code (1..10).
bool isStoredAssetType(std::uint32_t code);
std::string_view assetTypeName(AssetType type);

// An asset loaded from a bundle. It keeps its raw bytes; the typed kinds below
// add what they read from them. Assets are engine objects: handles to one read
// as none once it has been destroyed (see AssetStore).
class Asset : public Object {
public:
    Asset(AssetType type, std::string path, Bytes bytes);

    AssetType type() const { return type_; }
    // The full name in its bundle, e.g. "assets/lua_ab/main.bytes".
    const std::string& path() const { return path_; }
    // The file name without folder and extension, e.g. "main".
    const std::string& name() const { return name_; }
    const Bytes& bytes() const { return bytes_; }

protected:
    std::string_view bytesAsText() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }

private:
    AssetType type_;
    std::string path_;
    std::string name_;
    Bytes bytes_;
};

// "a/b/main.lua.bytes" -> "main.lua"; the part after the last "/" up to its
// last ".".
std::string assetNameOf(std::string_view path);

// Text or bytes: the data as it is.
class TextAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Text;
    TextAsset(std::string path, Bytes bytes) : Asset(kType, std::move(path), std::move(bytes)) {}
    std::string_view text() const { return bytesAsText(); }
};

// Kinds whose data is a JSON document kept as text for the layer that builds
// on it: templates and scenes (trees of scene objects, instantiated by the
// scene layer) and text-animation presets. The text is not checked here.
class JsonTextAsset : public Asset {
public:
    using Asset::Asset;
    std::string_view json() const { return bytesAsText(); }
};

class TemplateAsset final : public JsonTextAsset {
public:
    static constexpr AssetType kType = AssetType::Template;
    TemplateAsset(std::string path, Bytes bytes)
        : JsonTextAsset(kType, std::move(path), std::move(bytes)) {}
};

class SceneAsset final : public JsonTextAsset {
public:
    static constexpr AssetType kType = AssetType::Scene;
    SceneAsset(std::string path, Bytes bytes)
        : JsonTextAsset(kType, std::move(path), std::move(bytes)) {}
};

class TextAnimationPresetAsset final : public JsonTextAsset {
public:
    static constexpr AssetType kType = AssetType::TextAnimationPreset;
    TextAnimationPresetAsset(std::string path, Bytes bytes)
        : JsonTextAsset(kType, std::move(path), std::move(bytes)) {}
};

// The kinds below keep a small JSON description as their data; each field is
// optional (missing: 0, or the text named). describe() writes one.

// {"width": int >= 0, "height": int >= 0}
class TextureAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Texture;
    TextureAsset(std::string path, Bytes bytes, int width, int height)
        : Asset(kType, std::move(path), std::move(bytes)), width_(width), height_(height) {}
    static Bytes describe(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
};

// {"texture": text (name of a texture, "" when none), "x", "y", "width",
//  "height": numbers, the sprite's rectangle in its texture; sizes >= 0}
class SpriteAsset final : public Asset {
public:
    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
    };
    static constexpr AssetType kType = AssetType::Sprite;
    SpriteAsset(std::string path, Bytes bytes, std::string texture, Rect rect)
        : Asset(kType, std::move(path), std::move(bytes)),
          texture_(std::move(texture)),
          rect_(rect) {}
    static Bytes describe(std::string_view texture, Rect rect);

    const std::string& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }

private:
    std::string texture_;
    Rect rect_;
};

// {"length": seconds >= 0, "frequency": samples per second, int >= 0,
//  "channels": int >= 0}
class AudioClipAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::AudioClip;
    AudioClipAsset(std::string path, Bytes bytes, double length, int frequency, int channels)
        : Asset(kType, std::move(path), std::move(bytes)),
          length_(length),
          frequency_(frequency),
          channels_(channels) {}
    static Bytes describe(double lengthSeconds, int frequency = 44100, int channels = 2);

    double length() const { return length_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }

private:
    double length_;
    int frequency_;
    int channels_;
};

// {"length": seconds >= 0, "width": int >= 0, "height": int >= 0}
class VideoClipAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::VideoClip;
    VideoClipAsset(std::string path, Bytes bytes, double length, int width, int height)
        : Asset(kType, std::move(path), std::move(bytes)),
          length_(length),
          width_(width),
          height_(height) {}
    static Bytes describe(double lengthSeconds, int width, int height);

    double length() const { return length_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    double length_;
    int width_;
    int height_;
};

// {"name": text (the font's family name; default: the asset's name),
//  "size": int >= 0, the design size in pixels}
class FontAsset final : public Asset {
public:
    static constexpr AssetType kType = AssetType::Font;
    FontAsset(std::string path, Bytes bytes, std::string fontName, int size)
        : Asset(kType, std::move(path), std::move(bytes)),
          fontName_(std::move(fontName)),
          size_(size) {}
    static Bytes describe(std::string_view fontName, int size);

    const std::string& fontName() const { return fontName_; }
    int size() const { return size_; }

private:
    std::string fontName_;
    int size_;
};

// Makes the typed asset for stored data; nullptr with a reason when the data
// does not fit its type (a bad description).
std::unique_ptr<Asset> makeAsset(AssetType type, std::string path, Bytes bytes, std::string* error);

}  // namespace keel::platform
