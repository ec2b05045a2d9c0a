/*
 * Runs installFramework on local registries, so the results do not depend on what other tests have
 * registered, and checks that component types and script classes both arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"
#include "script_host/script_classes.h"
#include "startup/framework_install.h"

namespace keel::test {
namespace {

// One component type of every subsystem and platform kind that has any.
const char* const kOneTypeOfEach[] = {
    "RectTransform", "Canvas",         "VideoPlayer",  "SkeletonAnimation", "Camera",
    "Collider",      "ParticleSystem", "Light",        "LuaBehaviour",      "LuaAniEvent",
    "Launch",        "GameMgr",        "ABRef",        "UI_AutoAspect",     "UIBinding",
    "AudioSource",   "UISound",        "SoundManager", "MyEffect",          "MyMoveTarget",
    "VeskRichText",
};

TEST(FrameworkInstall, RegistersTheComponentTypesOfEverySubsystemAndKind) {
    platform::ComponentRegistry registry;
    platform::Installer installer = platform::Installer::forComponents(registry);
    installFramework(installer);
    // Each type stands for one part of the framework, so a name reported by the trace points at
    // the part whose installation was left out.
    for (const char* type : kOneTypeOfEach) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(registry.contains(type));
    }
}

TEST(FrameworkInstall, BothTogetherFillBothAndASecondInstallAddsNoClass) {
    ScriptClasses classes;
    platform::ComponentRegistry registry;
    // With both targets given, a single pass fills the component registry and the script classes.
    platform::Installer installer(&registry, &classes);
    installFramework(installer);
    const std::vector<std::string> names = classes.names();
    ASSERT_FALSE(names.empty());
    // Registration order matters here: DebugLog comes first and the declared types close the list.
    EXPECT_EQ(names.front(), "DebugLog");
    EXPECT_EQ(names.back(), "declared types");
    EXPECT_TRUE(registry.contains("GameMgr"));

    installFramework(installer);
    // Comparing the full list catches a duplicate as well as a changed order after the second
    // install.
    EXPECT_EQ(classes.names(), names);
}

}  // namespace
}  // namespace keel::test
