/*
 * Decides the asset type of a source and turns its fields or bytes into what a bundle may store.
 * The type comes from assetTypeNamed or from the file name through assetTypeOfFile. describeAsset
 * then lets describe read the fields of that type through a FieldReader, which remembers each key
 * asked for, and finish refuses the keys left over. checkAssetFile is the counterpart for assets
 * stored as file bytes. Bad input ends in a PackFailure that begins with the caller's where text.
 */
#include "pack/asset_description.h"

#include <cmath>
#include <limits>

#include "pack/pack_result.h"
#include "pack/scene_check.h"
#include "platform/bundle/asset_names.h"
#include "platform/json/json_limits.h"
#include "platform/log/log_value.h"

namespace keel::pack {
namespace {

using platform::Json;

constexpr std::string_view kTypeKey = "type";
constexpr std::string_view kNameKey = "name";

// Reads the fields of one description, refusing any it does not know.
class FieldReader {
public:
    FieldReader(const Json& fields, std::string_view typeName, const std::string& where)
        : fields_(fields), typeName_(typeName), where_(where) {}

    int integer(const char* key, int fallback) {
        const Json* value = take(key);
        if (!value)
            return fallback;
        // Refuses -1, 2147483648, a text and also 2.0, which JSON parsing keeps as a
        // floating-point number. A field given as null is present, so it is refused here and does
        // not take the fallback. An unsigned value above the 64-bit signed range turns negative in
        // the conversion and fails the first comparison.
        if (!value->is_number_integer() || value->get<std::int64_t>() < 0 ||
            value->get<std::int64_t>() > std::numeric_limits<int>::max()) {
            fail(key, "a whole number from 0 to 2147483647");
        }
        return value->get<int>();
    }

    // A number stored as a float: it must fit one, or it would be stored as
    // an infinity that the description cannot hold.
    float floatNumber(const char* key, float fallback, bool nonNegative) {
        constexpr double kLargest = std::numeric_limits<float>::max();
        const double value = number(key, fallback, nonNegative);
        // Compared as a double, before the cast: 1e39 is finite and passes number(), but lies
        // above the largest float of about 3.4e38.
        if (std::fabs(value) > kLargest) {
            fail(key, nonNegative ? "a number from 0 to 3.4e38 (it is stored as a float)"
                                  : "a number from -3.4e38 to 3.4e38 (it is stored as a float)");
        }
        return static_cast<float>(value);
    }

    double number(const char* key, double fallback, bool nonNegative) {
        const Json* value = take(key);
        if (!value)
            return fallback;
        if (!value->is_number())
            fail(key, "a number");
        const double number = value->get<double>();
        // A sprite's x may be -0.5, while the same value for its width, read with nonNegative set,
        // is refused.
        if (!std::isfinite(number) || (nonNegative && number < 0))
            fail(key, nonNegative ? "a number from 0" : "a finite number");
        return number;
    }

    std::string text(const char* key, std::string fallback) {
        const Json* value = take(key);
        if (!value)
            return fallback;
        if (!value->is_string())
            fail(key, "a text");
        return value->get<std::string>();
    }

    // Throws for a field that no call above asked for.
    void finish() const {
        // Has to run after all reads, since a key not yet asked for looks unknown. A texture with
        // "channels" fails here, because describe asks only for "width" and "height" for that
        // type.
        for (const auto& [key, value] : fields_.items()) {
            if (key != kTypeKey && key != kNameKey && !used(key)) {
                throw PackFailure(where_ + ": field \"" + platform::logValue(key) +
                                  "\" does not apply to a " + std::string(typeName_) + " asset");
            }
        }
    }

private:
    const Json* take(const char* key) {
        // Recorded before the look-up, so used_ lists the fields the type has, whether or not the
        // entry gives them.
        used_.push_back(key);
        const auto it = fields_.find(key);
        return it == fields_.end() ? nullptr : &*it;
    }
    bool used(const std::string& key) const {
        for (const char* name : used_) {
            if (key == name)
                return true;
        }
        return false;
    }
    [[noreturn]] void fail(const char* key, const char* expected) const {
        throw PackFailure(where_ + ": field \"" + key + "\" must be " + expected);
    }

    const Json& fields_;
    std::string_view typeName_;
    const std::string& where_;
    // Holds bare pointers, so keys must outlive the reader; describe passes string literals, which
    // do.
    std::vector<const char*> used_;
};

Bytes describe(AssetType type, FieldReader& read, std::string_view assetName) {
    switch (type) {
        case AssetType::Texture: {
            // Read in its own statement to fix the order. As two arguments of one call, width and
            // height could be read in either order, and with both wrong the message could name
            // either one. The other types follow the same pattern.
            const int width = read.integer("width", 0);
            return platform::TextureAsset::describe(width, read.integer("height", 0));
        }
        case AssetType::Sprite: {
            const std::string texture = read.text("texture", "");
            platform::SpriteAsset::Rect rect;
            rect.x = read.floatNumber("x", 0, false);
            rect.y = read.floatNumber("y", 0, false);
            rect.width = read.floatNumber("width", 0, true);
            rect.height = read.floatNumber("height", 0, true);
            return platform::SpriteAsset::describe(texture, rect);
        }
        case AssetType::AudioClip: {
            const double length = read.number("length", 0, true);
            const int frequency = read.integer("frequency", 44100);
            return platform::AudioClipAsset::describe(length, frequency,
                                                      read.integer("channels", 2));
        }
        case AssetType::VideoClip: {
            const double length = read.number("length", 0, true);
            const int width = read.integer("width", 0);
            return platform::VideoClipAsset::describe(length, width, read.integer("height", 0));
        }
        case AssetType::Font: {
            // "name" is the entry's asset name, so the family goes by "family".
            const std::string family = read.text("family", platform::assetNameOf(assetName));
            return platform::FontAsset::describe(family, read.integer("size", 0));
        }
        // Nothing has been read at this point, so the finish that follows refuses every field but
        // "type" and "name".
        default:
            return {};
    }
}

Json parseJson(const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // When the bounded parser yields no value, a discarded Json takes its place, so the caller
    // needs only the is_discarded test.
    return platform::parseJsonBounded(text).value_or(Json(Json::value_t::discarded));
}

}  // namespace

std::optional<AssetType> assetTypeNamed(std::string_view name) {
    // Walks the enum's codes from Text up to, but not including, Manifest. A new type with a code
    // between them is covered without a change here; one numbered after Manifest would not be
    // found.
    for (auto code = static_cast<std::uint32_t>(AssetType::Text);
         code < static_cast<std::uint32_t>(AssetType::Manifest); ++code) {
        const auto type = static_cast<AssetType>(code);
        if (platform::assetTypeName(type) == name)
            return type;
    }
    return std::nullopt;
}

std::optional<AssetType> assetTypeOfFile(std::string_view path) {
    const std::string lower = platform::lowerAscii(path);
    // The double extensions are tested before ".json", which they also end with: "Main.Scene.json"
    // is a scene, "level.json" a text. In the other order every scene and template would become a
    // text.
    if (lower.ends_with(".scene.json"))
        return AssetType::Scene;
    if (lower.ends_with(".template.json"))
        return AssetType::Template;
    for (const char* extension : {".bytes", ".txt", ".lua", ".json"}) {
        if (lower.ends_with(extension))
            return AssetType::Text;
    }
    return std::nullopt;
}

bool isDescribedType(AssetType type) {
    // These are the types that have a case of their own in describe; a new described type needs an
    // entry in both switches.
    switch (type) {
        case AssetType::Texture:
        case AssetType::Sprite:
        case AssetType::AudioClip:
        case AssetType::VideoClip:
        case AssetType::Font:
            return true;
        default:
            return false;
    }
}

Bytes describeAsset(AssetType type, const Json& fields, std::string_view assetName,
                    const std::string& where) {
    FieldReader read(fields, platform::assetTypeName(type), where);
    Bytes description = describe(type, read, assetName);
    read.finish();
    return description;
}

void checkAssetFile(AssetType type, const Bytes& bytes, const std::string& where,
                    const ComponentCatalog* components) {
    if (type == AssetType::Scene || type == AssetType::Template) {
        // Called only for the exception it may throw; the parsed scene is dropped. Types without a
        // branch here pass with their bytes unread.
        readSceneFile(type, bytes, where, components);
    } else if (type == AssetType::TextAnimationPreset) {
        if (parseJson(bytes).is_discarded())
            throw PackFailure(where + ": not valid JSON");
    }
}

}  // namespace keel::pack
