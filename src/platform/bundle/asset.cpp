/*
 * Turns an asset's stored bytes into a typed object, and writes the small JSON descriptions that
 * some kinds have as their data. makeAsset() chooses by type: text, template, scene and preset
 * bytes are wrapped unchecked, a manifest goes to BundleManifest, and the other stored kinds go to
 * makeDescribed(), which parses the description and reads its fields through DescriptionReader.
 * The raw bytes move into the described asset beside the values read from them. A failure gives
 * null, and its reason travels back through the error strings.
 */
#include "platform/bundle/asset.h"

#include <cmath>
#include <limits>

#include "platform/bundle/bundle_manifest.h"
#include "platform/json/json.h"
#include "platform/json/json_limits.h"

namespace keel::platform {
namespace {

Bytes toBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Reads the optional fields of a JSON description; the first bad field
// leaves its reason in error.
class DescriptionReader {
public:
    DescriptionReader(const Json& doc, std::string& error) : doc_(doc), error_(error) {}

    // A missing key is no error: it returns true and leaves out as the caller set it. Callers
    // chain the reads with ||, so the first bad field ends the chain and its reason is the one
    // kept.
    bool integer(const char* key, int& out) {
        if (!doc_.contains(key))
            return true;
        const Json& value = doc_[key];
        // The type is tested first, since the value can be fetched as an integer only when it is
        // one. The range is tested in 64 bits before narrowing: 3000000000 is refused, not wrapped
        // to a negative int.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
            value.get<std::int64_t>() > std::numeric_limits<int>::max()) {
            return fail(key, "a whole number from 0");
        }
        out = value.get<int>();
        return true;
    }

    template <class Number>
    bool number(const char* key, Number& out, bool nonNegative) {
        if (!doc_.contains(key))
            return true;
        const Json& value = doc_[key];
        if (!value.is_number())
            return fail(key, "a number");
        const double number = value.get<double>();
        // With nonNegative set, -0.5 is refused, as for a length; without it, -0.5 passes, as for
        // a sprite's x.
        if (!std::isfinite(number) || (nonNegative && number < 0)) {
            return fail(key, nonNegative ? "a number from 0" : "a finite number");
        }
        out = static_cast<Number>(number);
        return true;
    }

    bool text(const char* key, std::string& out) {
        if (!doc_.contains(key))
            return true;
        if (!doc_[key].is_string())
            return fail(key, "a text");
        out = doc_[key].get<std::string>();
        return true;
    }

private:
    // Returns false in every case, so that a reader can record the reason and fail in one
    // statement. A bad width gives: field "width" must be a whole number from 0.
    bool fail(const char* key, const char* expected) {
        error_ = std::string("field \"") + key + "\" must be " + expected;
        return false;
    }

    // References: the document and the error text must outlive the reader.
    const Json& doc_;
    std::string& error_;
};

std::optional<Json> parseDescription(const Bytes& bytes, std::string& error) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<Json> doc = parseJsonBounded(text);
    // An array or a bare number is valid JSON too, but has no keys to look fields up by.
    if (!doc || !doc->is_object()) {
        error = "the description is not a JSON object";
        return std::nullopt;
    }
    return doc;
}

// The target may be null, for a caller that does not want the reason.
void setError(std::string* target, const std::string& text) {
    if (target)
        *target = text;
}

std::unique_ptr<Asset> makeDescribed(AssetType type, std::string path, Bytes bytes,
                                     std::string& error) {
    auto doc = parseDescription(bytes, error);
    if (!doc)
        return nullptr;
    DescriptionReader read(*doc, error);
    // Each case sets its defaults before reading, because the reader leaves missing fields
    // untouched: {"width": 64} makes a texture 64 wide and 0 high. The path and bytes are moved
    // only once all fields have been read.
    switch (type) {
        case AssetType::Texture: {
            int width = 0, height = 0;
            if (!read.integer("width", width) || !read.integer("height", height))
                return nullptr;
            return std::make_unique<TextureAsset>(std::move(path), std::move(bytes), width, height);
        }
        case AssetType::Sprite: {
            std::string texture;
            SpriteAsset::Rect rect;
            if (!read.text("texture", texture) || !read.number("x", rect.x, false) ||
                !read.number("y", rect.y, false) || !read.number("width", rect.width, true) ||
                !read.number("height", rect.height, true)) {
                return nullptr;
            }
            return std::make_unique<SpriteAsset>(std::move(path), std::move(bytes),
                                                 std::move(texture), rect);
        }
        case AssetType::AudioClip: {
            double length = 0;
            int frequency = 0, channels = 0;
            if (!read.number("length", length, true) || !read.integer("frequency", frequency) ||
                !read.integer("channels", channels)) {
                return nullptr;
            }
            return std::make_unique<AudioClipAsset>(std::move(path), std::move(bytes), length,
                                                    frequency, channels);
        }
        case AssetType::VideoClip: {
            double length = 0;
            int width = 0, height = 0;
            if (!read.number("length", length, true) || !read.integer("width", width) ||
                !read.integer("height", height)) {
                return nullptr;
            }
            return std::make_unique<VideoClipAsset>(std::move(path), std::move(bytes), length,
                                                    width, height);
        }
        case AssetType::Font: {
            // Taken from the path before the path is moved away below; a "name" in the description
            // replaces it.
            std::string fontName = assetNameOf(path);
            int size = 0;
            if (!read.text("name", fontName) || !read.integer("size", size))
                return nullptr;
            return std::make_unique<FontAsset>(std::move(path), std::move(bytes),
                                               std::move(fontName), size);
        }
        // Reached by a type that has no description to read, whatever its bytes hold.
        default:
            error = "not a described asset type";
            return nullptr;
    }
}

}  // namespace

// Relies on Text being the lowest stored code, Manifest the highest, and no gaps between them. A
// type added after Manifest is refused until the upper bound here is moved.
bool isStoredAssetType(std::uint32_t code) {
    return code >= static_cast<std::uint32_t>(AssetType::Text) &&
           code <= static_cast<std::uint32_t>(AssetType::Manifest);
}

std::string_view assetTypeName(AssetType type) {
    switch (type) {
        case AssetType::Any:
            return "any";
        case AssetType::Text:
            return "text";
        case AssetType::Texture:
            return "texture";
        case AssetType::Sprite:
            return "sprite";
        case AssetType::Template:
            return "template";
        case AssetType::Scene:
            return "scene";
        case AssetType::AudioClip:
            return "audio clip";
        case AssetType::VideoClip:
            return "video clip";
        case AssetType::Font:
            return "font";
        case AssetType::TextAnimationPreset:
            return "text-animation preset";
        case AssetType::Manifest:
            return "manifest";
    }
    // Reached only by a value outside the enumerators, such as a number cast to AssetType.
    return "unknown";
}

std::string assetNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    // The folder is cut off first, so a dot in a folder name does not count: "a.b/main" gives
    // "main".
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.rfind('.');
    // A dot at the very start is no extension: ".bytes" keeps its whole name instead of becoming
    // empty.
    if (dot != std::string_view::npos && dot > 0)
        file = file.substr(0, dot);
    return std::string(file);
}

// Members are initialised in the order of their declaration, so path_ is filled before name_ is
// made from it. The name must come from path_, as the parameter has been moved from by then.
Asset::Asset(AssetType type, std::string path, Bytes bytes)
    : type_(type), path_(std::move(path)), name_(assetNameOf(path_)), bytes_(std::move(bytes)) {}

// The keys here must match those makeDescribed() reads. A key renamed on one side only would count
// as missing, and the field would silently become 0.
Bytes TextureAsset::describe(int width, int height) {
    OrderedJson doc;
    doc["width"] = width;
    doc["height"] = height;
    return toBytes(doc.dump());
}

Bytes SpriteAsset::describe(std::string_view texture, Rect rect) {
    OrderedJson doc;
    doc["texture"] = texture;
    doc["x"] = rect.x;
    doc["y"] = rect.y;
    doc["width"] = rect.width;
    doc["height"] = rect.height;
    return toBytes(doc.dump());
}

// Values are written unchecked, so the caller keeps to the ranges: a negative length or frequency
// is written here but refused when the asset is made.
Bytes AudioClipAsset::describe(double lengthSeconds, int frequency, int channels) {
    OrderedJson doc;
    doc["length"] = lengthSeconds;
    doc["frequency"] = frequency;
    doc["channels"] = channels;
    return toBytes(doc.dump());
}

Bytes VideoClipAsset::describe(double lengthSeconds, int width, int height) {
    OrderedJson doc;
    doc["length"] = lengthSeconds;
    doc["width"] = width;
    doc["height"] = height;
    return toBytes(doc.dump());
}

// An empty name is written as it is and read back as empty; only a missing key brings in the
// asset's name.
Bytes FontAsset::describe(std::string_view fontName, int size) {
    OrderedJson doc;
    doc["name"] = fontName;
    doc["size"] = size;
    return toBytes(doc.dump());
}

// The error text is written only on failure; after a success it still holds what the caller had in
// it.
std::unique_ptr<Asset> makeAsset(AssetType type, std::string path, Bytes bytes,
                                 std::string* error) {
    std::string reason;
    std::unique_ptr<Asset> asset;
    switch (type) {
        // These four kinds cannot have a bad description, so they return at once and skip the
        // error handling at the end.
        case AssetType::Text:
            return std::make_unique<TextAsset>(std::move(path), std::move(bytes));
        case AssetType::Template:
            return std::make_unique<TemplateAsset>(std::move(path), std::move(bytes));
        case AssetType::Scene:
            return std::make_unique<SceneAsset>(std::move(path), std::move(bytes));
        case AssetType::TextAnimationPreset:
            return std::make_unique<TextAnimationPresetAsset>(std::move(path), std::move(bytes));
        case AssetType::Manifest:
            asset = BundleManifest::create(std::move(path), std::move(bytes), &reason);
            break;
        case AssetType::Any:
            reason = "no asset type";
            break;
        // Takes the described kinds, and also values outside the enumerators, which
        // makeDescribed() turns down with a reason.
        default:
            asset = makeDescribed(type, std::move(path), std::move(bytes), reason);
            break;
    }
    if (!asset)
        setError(error, reason);
    return asset;
}

}  // namespace keel::platform
