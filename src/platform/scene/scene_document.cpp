/*
 * Checks the JSON shape of a scene or of a single object tree and reports the first fault it
 * meets. Both entry points make a fresh checker, which goes depth first: an object's own members,
 * then its components, then its children. Each step into a list puts its place on a shared path
 * and takes it off when the element is sound, so the path names the culprit when a message is
 * built.
 */
#include "platform/scene/scene_document.h"

#include <cmath>
#include <limits>
#include <vector>

namespace keel::platform {
namespace {

using Fault = std::optional<std::string>;

// Walks one document, keeping the way down to the object in hand so that a
// fault can say where it is.
class DocumentChecker {
public:
    Fault scene(const Json& doc) {
        if (!doc.is_object())
            return fault("not a JSON object");
        if (auto name = doc.find("name"); name != doc.end() && !name->is_string())
            return fault("\"name\" must be a text");
        const auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            return fault("\"objects\" must be a list of scene objects");
        return eachObject(*objects, "objects", 1);
    }

    Fault tree(const Json& root) { return object(root, 1); }

private:
    Fault object(const Json& o, std::size_t depth) {
        if (!o.is_object())
            return fault("a scene object must be a JSON object");
        // An absent member passes, but one present as null is a fault, since null has the wrong
        // type.
        if (auto name = o.find("name"); name != o.end() && !name->is_string())
            return fault("\"name\" must be a text");
        if (auto active = o.find("active"); active != o.end() && !active->is_boolean())
            return fault("\"active\" must be true or false");
        for (const char* key : {"position", "rotation", "scale"}) {
            if (auto v = o.find(key); v != o.end() && !isVector3(*v))
                return fault("\"" + std::string(key) + "\" must be a list of three numbers");
        }
        if (auto list = o.find("components"); list != o.end()) {
            if (Fault f = components(*list))
                return f;
        }
        const auto children = o.find("children");
        if (children == o.end())
            return std::nullopt;
        if (!children->is_array())
            return fault("\"children\" must be a list of scene objects");
        // A root has depth 1, so an object at depth 100 passes with an empty list and fails with a
        // single child. Testing before the recursion bounds the stack whatever the input.
        if (!children->empty() && depth >= kMaxSceneObjectDepth) {
            return fault("scene objects nested deeper than " +
                         std::to_string(kMaxSceneObjectDepth) + " levels");
        }
        return eachObject(*children, "children", depth + 1);
    }

    Fault eachObject(const Json& list, const char* member, std::size_t depth) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            // Stays on the path when a fault returns, so a checker serves one document only.
            way_.push_back(std::string(member) + "[" + std::to_string(i) + "]");
            if (Fault f = object(list[i], depth))
                return f;
            way_.pop_back();
        }
        return std::nullopt;
    }

    // An unknown type name passes here; SceneBuilder skips an entry for which the registry makes
    // no component.
    Fault components(const Json& list) {
        if (!list.is_array())
            return fault("\"components\" must be a list of components");
        for (std::size_t i = 0; i < list.size(); ++i) {
            way_.push_back("components[" + std::to_string(i) + "]");
            const Json& c = list[i];
            if (!c.is_object())
                return fault("a component must be a JSON object");
            if (auto type = c.find("type"); type == c.end() || !type->is_string())
                return fault("\"type\" must be a text");
            if (auto fields = c.find("fields"); fields != c.end() && !fields->is_object())
                return fault("\"fields\" must be a JSON object");
            way_.pop_back();
        }
        return std::nullopt;
    }

    static bool isVector3(const Json& v) {
        if (!v.is_array() || v.size() != 3)
            return false;
        for (const Json& n : v) {
            if (!n.is_number())
                return false;
            // Read as a double so that a number such as 1e39, too large for the floats of a Vec3,
            // can be seen and refused.
            const double d = n.get<double>();
            if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
                return false;
        }
        return true;
    }

    // "where: message"; a way of more than a few steps keeps its first and
    // last steps, so that the line stays short for a deep tree.
    Fault fault(const std::string& message) const {
        if (way_.empty())
            return message;
        constexpr std::size_t kHead = 2;
        constexpr std::size_t kTail = 3;
        std::string where;
        for (std::size_t i = 0; i < way_.size(); ++i) {
            // With seven steps, i is 2 here: ".(2 more)" is added, i becomes 3, and the loop goes
            // on at 4, which leaves steps 4, 5 and 6 as the tail. Five steps or fewer are written
            // in full.
            if (way_.size() > kHead + kTail && i == kHead) {
                where += ".(" + std::to_string(way_.size() - kHead - kTail) + " more)";
                i = way_.size() - kTail - 1;
                continue;
            }
            if (!where.empty())
                where += '.';
            where += way_[i];
        }
        return where + ": " + message;
    }

    std::vector<std::string> way_;
};

}  // namespace

std::optional<std::string> sceneDocumentFault(const Json& scene) {
    return DocumentChecker().scene(scene);
}

std::optional<std::string> templateFault(const Json& tree) {
    return DocumentChecker().tree(tree);
}

}  // namespace keel::platform
