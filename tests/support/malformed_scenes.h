#pragma once

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>

namespace keel::test {

// Scene documents that the scene builder and keel-pack must refuse whole, each
// with the fault line it is refused with (or a part of it).
struct MalformedScene {
    const char* label;
    std::string document;
    const char* fault;
};

inline void PrintTo(const MalformedScene& scene, std::ostream* out) {
    *out << scene.label;
}

// {"name":"s","objects":[tree]}
inline std::string sceneOf(const std::string& tree) {
    return R"({"name":"s","objects":[)" + tree + "]}";
}

// A chain of `levels` scene objects, each the only child of the one above;
// the innermost holds `innermost` as its members.
inline std::string chainOf(std::size_t levels, const std::string& innermost = "") {
    std::string text;
    for (std::size_t i = 1; i < levels; ++i)
        text += R"({"name":"n","children":[)";
    text += "{" + innermost + "}";
    for (std::size_t i = 1; i < levels; ++i)
        text += "]}";
    return text;
}

inline const MalformedScene kMalformedScenes[] = {
    {"not an object", "[]", "not a JSON object"},
    {"no objects", "{}", R"("objects" must be a list of scene objects)"},
    {"objects not a list", R"({"objects":{}})", R"("objects" must be a list of scene objects)"},
    {"scene name a number", R"({"name":1,"objects":[]})", R"("name" must be a text)"},
    {"object not an object", sceneOf("7"), "objects[0]: a scene object must be a JSON object"},
    {"object name a number", sceneOf(R"({"name":5})"), R"(objects[0]: "name" must be a text)"},
    {"active a text", sceneOf(R"({"active":"yes"})"), R"("active" must be true or false)"},
    {"children a number", sceneOf(R"({"children":7})"),
     R"("children" must be a list of scene objects)"},
    {"child a number", sceneOf(R"({"children":[{},3]})"),
     "objects[0].children[1]: a scene object must be a JSON object"},
    {"components not a list", sceneOf(R"({"components":{"type":"A"}})"),
     R"("components" must be a list of components)"},
    {"component a number", sceneOf(R"({"components":[3]})"),
     "objects[0].components[0]: a component must be a JSON object"},
    {"component without a type", sceneOf(R"({"components":[{"fields":{}}]})"),
     R"("type" must be a text)"},
    {"component type a number", sceneOf(R"({"components":[{"type":"A"},{"type":7}]})"),
     R"(objects[0].components[1]: "type" must be a text)"},
    {"fields not an object", sceneOf(R"({"components":[{"type":"A","fields":[1]}]})"),
     R"("fields" must be a JSON object)"},
    {"position of two numbers", sceneOf(R"({"position":[1,2]})"),
     R"("position" must be a list of three numbers)"},
    {"position holding a text", sceneOf(R"({"position":[1,"2",3]})"),
     R"("position" must be a list of three numbers)"},
    {"position beyond a float", sceneOf(R"({"position":[1e300,0,0]})"),
     R"("position" must be a list of three numbers)"},
    {"scale a number", sceneOf(R"({"scale":5})"), R"("scale" must be a list of three numbers)"},
    {"fault deep in the tree",
     R"({"objects":[{"name":"a"},{"children":[{"children":[{"name":false}]}]}]})",
     R"(objects[1].children[0].children[0]: "name" must be a text)"},
    {"object tree deeper than 100 levels", sceneOf(chainOf(101)),
     "scene objects nested deeper than 100 levels"},
};

// A test name made of a case's label: every character that is no letter or digit becomes '_'.
inline std::string testNameOf(const MalformedScene& scene) {
    std::string name = scene.label;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

}  // namespace keel::test
