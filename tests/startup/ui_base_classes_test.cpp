#include <gtest/gtest.h>

#include <string>

#include "game_fixture.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"
#include "platform/ui/graphic.h"
#include "script_host/script_classes.h"
#include "startup/script_classes_install.h"

namespace keel::test {
namespace {

// A framework widget that is a maskable UI graphic.
class Widget : public platform::MaskableGraphic {
public:
    std::string typeName() const override { return "TestWidget"; }
};

// The script host's VM with one more global class, ahead of the platform's
// module tables, whose registered base is the UI layer's maskable graphic.
class UiBaseClassesTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        installScriptClasses();
        saved_ = ScriptClasses::shared();
        ScriptClasses::shared().addAfter("VeskRichText", "TestWidget", [](platform::LuaVm& vm) {
            platform::ClassBinder<Widget>(vm.classes(), "TestWidget")
                .base<platform::MaskableGraphic>();
        });
    }
    void TearDown() override {
        ScriptClasses::shared() = saved_;
        GameFixture::TearDown();
    }

    ScriptClasses saved_;
};

TEST_F(UiBaseClassesTest, AClassDerivingFromAUiGraphicRegistersBeforeTheEngineModule) {
    platform::CapturingLogSink log;
    source("lua/main.lua", R"(
function Main()
    print("widget " .. type(TestWidget))
end
)");
    pack();
    bootFirstScene();
    ASSERT_TRUE(stepUntil([&] { return log.contains("widget table"); }))
        << (log.errors().empty() ? "no error" : log.errors().front());
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
}  // namespace keel::test
