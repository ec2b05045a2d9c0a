#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lua/lua_vm.h"
#include "script_host/script_classes.h"

namespace keel::test {
namespace {

// Each registration appends its class's name to the VM's global list "order".
ScriptClasses::Register appending(const std::string& name) {
    return [name](platform::LuaVm& vm) {
        const platform::LuaCallResult ran =
            vm.runString("order = (order or '') .. '" + name + " '");
        ASSERT_TRUE(ran.ok()) << ran.error;
    };
}

std::string registeredOrder(const ScriptClasses& classes) {
    platform::LuaVm vm;
    classes.registerAll(vm);
    return vm.runString("return order").text.value_or("<none>");
}

TEST(ScriptClassesOrder, ClassesTakeTheirPlaceInTheGlobalOrderWhateverOrderTheyCome) {
    ScriptClasses classes;
    for (const char* name : {"declared types", "Tween", "LuaNet", "DebugLog", "Engine", "ABRef"})
        classes.add(name, appending(name));
    const std::vector<std::string> expected = {"DebugLog", "LuaNet", "ABRef",
                                               "Tween",    "Engine", "declared types"};
    EXPECT_EQ(classes.names(), expected);
    EXPECT_EQ(registeredOrder(classes), "DebugLog LuaNet ABRef Tween Engine declared types ");
}

TEST(ScriptClassesOrder, ASecondRegistrationUnderOneNameReplacesTheFirst) {
    ScriptClasses classes;
    classes.add("NetHead", appending("first"));
    classes.add("NetCrypto", appending("NetCrypto"));
    classes.add("NetHead", appending("second"));
    EXPECT_EQ(classes.names(), (std::vector<std::string>{"NetCrypto", "NetHead"}));
    EXPECT_EQ(registeredOrder(classes), "NetCrypto second ");
}

TEST(ScriptClassesOrder, UnlistedClassesFollowTheirAnchorAndTheAnchorStaysFirst) {
    ScriptClasses classes;
    classes.add("Tween", appending("Tween"));
    classes.addAfter("VeskRichText", "WidgetA", appending("WidgetA"));
    classes.addAfter("VeskRichText", "WidgetB", appending("WidgetB"));
    classes.add("VeskRichText", appending("VeskRichText"));
    classes.add("SkeletonHelper", appending("SkeletonHelper"));
    EXPECT_EQ(classes.names(), (std::vector<std::string>{"SkeletonHelper", "VeskRichText",
                                                         "WidgetA", "WidgetB", "Tween"}));
}

TEST(ScriptClassesOrder, NamesOutsideTheOrderAreRefused) {
    ScriptClasses classes;
    EXPECT_THROW(classes.add("NoSuchClass", appending("x")), std::invalid_argument);
    EXPECT_THROW(classes.addAfter("NoSuchAnchor", "Widget", appending("x")), std::invalid_argument);
    EXPECT_TRUE(classes.names().empty());
}

}  // namespace
}  // namespace keel::test
