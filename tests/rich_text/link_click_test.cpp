/*
 * Checks which screen points trigger a link's click function and how the widget looks from Lua.
 * SetUp starts a script VM on top of the widget fixture, lays out one link and publishes the
 * widget and a camera as globals; scripts register a function that stores the link's argument in
 * the global "clicked", which the tests read back. click() calls the widget's handler directly,
 * while tap() goes through the event system, so only tap() takes masks, drawing order and the
 * raycast into account. The path format and getBundle are static and must be restored after a test
 * changes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/lua/engine/engine_module.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/frame_driver.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/rotation.h"
#include "platform/ui/event_system.h"
#include "platform/ui/lua/engine_ui.h"
#include "platform/ui/mask.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_system.h"
#include "rich_text/rich_text_lua.h"
#include "support/lua_script_helpers.h"
#include "widget_fixture.h"

namespace keel::test {
namespace {

using platform::Vec2;

// A widget with "<url=go>ab</url>" on its first line: the link covers
// widget-local x from -200 (inclusive) to -177 (exclusive) and y from 60 to
// 80, that is screen x 200..223 and y 360..380. Scripts reach the widget as w
// and a camera object as cam.
class RichTextLinks : public RichTextWidgetFixture, public LuaScriptHelpers {
protected:
    void SetUp() override {
        // The base fixture must come first, as it prepares the widget used below. The script
        // reader and the class registrations must be in place before the prelude is started.
        RichTextWidgetFixture::SetUp();
        vm.setScriptReader(
            platform::folderScriptReader(KEEL_SOURCE_DIR "/src/platform/lua/prelude"));
        platform::registerEngineBaseClasses(vm.classes());
        platform::registerUiBaseClasses(vm.classes());
        registerVeskRichText(vm.classes());
        platform::registerEngineModule(vm);
        const platform::LuaCallResult started = platform::startPrelude(vm);
        ASSERT_TRUE(started.ok()) << started.error;
        frame();
        widget.setText("<url=go>ab</url>");
        setGlobal("w", &widget);
        setGlobal("cam", &camera);
    }
    void TearDown() override {
        // A script in TheScriptSurface overwrites this static format. Restoring it here works even
        // when a test stops early at a failed assertion.
        VeskRichTextPaths::emotePngPathFormat = "Assets/ArtRes/UI/Emote/i{0}.png";
        RichTextWidgetFixture::TearDown();
    }

    platform::LuaVm& scriptVm() override { return vm; }

    void click(Vec2 screen) {
        event.position = screen;
        // Calls the handler without a raycast, so the widget receives the click even for a point
        // outside it.
        widget.OnPointerClick(&event);
    }
    // A press and release through the event system: the raycast picks the receiver.
    void tap(Vec2 screen) {
        platform::UiSystem& ui = platform::UiSystem::of(world);
        ui.queueInput({platform::PointerInput::Type::Down, screen, 0});
        // Each input gets a frame of its own, so the press has been handled before the release is
        // queued.
        frame();
        ui.queueInput({platform::PointerInput::Type::Up, screen, 0});
        frame();
    }
    // Gives the text "nil" while no click has set the global.
    std::string clicked() { return value("clicked"); }

    platform::LuaVm vm;
    // Both objects are created in the base fixture's world, which is constructed before these
    // members.
    platform::SceneObject& camera = world.createObject("camera");
    platform::EventSystem& events =
        world.createObject("events").addComponent<platform::EventSystem>();
    platform::PointerEventData event;
};

TEST_F(RichTextLinks, TheRectangleIsHalfOpen) {
    run("w:SetClick(function(arg) clicked = arg end, cam)");
    struct Case {
        Vec2 screen;
        bool hits;
    };
    const Case cases[] = {
        {{200, 360}, true},        // lower-left corner
        {{222.9f, 379.9f}, true},  // just inside the upper-right corner
        {{223, 370}, false},       // right edge
        {{210, 380}, false},       // top edge
        {{199.9f, 370}, false},    // left of it
        {{210, 359.9f}, false},    // below it
    };
    for (const Case& c : cases) {
        // Clears the last hit; otherwise a miss would still read "go" from the case before.
        run("clicked = nil");
        click(c.screen);
        EXPECT_EQ(clicked(), c.hits ? "go" : "nil") << c.screen.x << ", " << c.screen.y;
    }
}

TEST_F(RichTextLinks, AWrappedLinkHasOneRectanglePerLineWithTheSameArgument) {
    // The text is wider than the widget's 400, since each letter takes 13 with its gap. The areas
    // of the first two lines are checked, then a click on the second must give the whole link's
    // argument.
    widget.setText("<url=far>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</url>");
    ASSERT_GE(widget.GetLines(), 2);
    ASSERT_EQ(widget.m_Lines.at(0).linkDatas.size(), 1u);
    ASSERT_EQ(widget.m_Lines.at(1).linkDatas.size(), 1u);
    run("w:SetClick(function(arg) clicked = arg end, cam)");
    click({205, 325});  // the second line: 20 lower
    EXPECT_EQ(clicked(), "far");
}

TEST_F(RichTextLinks, ClicksWaitForTheEndOfADrag) {
    run("w:SetClick(function(arg) clicked = arg end, cam)");
    // Only the handlers are called here: beginning a drag holds clicks back and ending it lets
    // them through again, with no frame needed between.
    widget.OnBeginDrag(&event);
    click({210, 370});
    EXPECT_EQ(clicked(), "nil") << "the release's click comes before the end of the drag";
    widget.OnEndDrag(&event);
    click({210, 370});
    EXPECT_EQ(clicked(), "go");
}

TEST_F(RichTextLinks, AnOverlayCanvasGivesNoClicksWithoutACamera) {
    // Without the second argument the widget has no camera, and an overlay canvas has none to
    // offer, so the click is dropped without an error.
    run("w:SetClick(function(arg) clicked = arg end)");
    click({210, 370});
    EXPECT_EQ(clicked(), "nil");

    // A canvas with a camera lends it on the first click.
    canvasObject.getComponent<platform::Canvas>()->worldCamera = &camera;
    // The camera is looked up again at this click, so the earlier failure does not last. The
    // widget then keeps the camera in uiCamera.
    click({210, 370});
    EXPECT_EQ(clicked(), "go");
    EXPECT_EQ(widget.uiCamera, platform::Handle<platform::SceneObject>(&camera));
    // A null event has to be tolerated; returning without a crash is the whole check.
    widget.OnPointerClick(nullptr);
}

TEST_F(RichTextLinks, LinksTurnWithTheWidget) {
    run("w:SetClick(function(arg) clicked = arg end, cam)");
    // The link's middle, widget-local (-190, 70), and the widget's middle.
    struct Case {
        float degrees;
        Vec2 link;
        Vec2 elsewhere;
    };
    // The widget's middle is at screen (400, 300). Turned by 90 degrees, (-190, 70) becomes (-70,
    // -190), which is screen (330, 110); by 180 degrees it becomes (190, -70), which is (590,
    // 230).
    const Case cases[] = {
        {0, {210, 370}, {400, 300}},
        {90, {330, 110}, {400, 300}},   // (x, y) turns to (-y, x)
        {180, {590, 230}, {210, 370}},  // elsewhere: where the link is unturned
    };
    for (const Case& c : cases) {
        widgetObject.transform().localRotation = platform::angleAxis(c.degrees, {0, 0, 1});
        run("clicked = nil");
        // Uses tap() so that the raycast has to follow the rotation as well as the link test.
        tap(c.elsewhere);
        EXPECT_EQ(clicked(), "nil") << c.degrees;
        tap(c.link);
        EXPECT_EQ(clicked(), "go") << c.degrees;
    }
}

// A viewport with a RectMask2D shows screen x from 300 on: the widget's
// first link lies left of it, its second ("seen", screen x 356..379) inside.
// An unmasked widget with a link of its own lies under the first one.
TEST_F(RichTextLinks, AMaskedLinkLeavesItsClicksToWhatIsShown) {
    platform::SceneObject& underObject = world.createObject("under", &canvasObject);
    VeskRichText& under = underObject.addComponent<VeskRichText>();
    // Same size, place and font as the main widget, so both first links cover the same screen area
    // and the argument tells which widget got the click.
    platform::RectTransform::of(underObject)->setSizeDelta({400, 200});
    under.m_Font = &font;
    under.m_FontSize = 20;
    under.setText("<url=under>ab</url>");
    platform::SceneObject& view = world.createObject("view", &canvasObject);
    platform::RectTransform& viewRect = view.addComponent<platform::RectTransform>();
    // The view is 500 wide around screen x 550, so it spans 300 to 800. Moving the widget by -150
    // inside it cancels the view's own offset of 150 and leaves the widget where it was.
    viewRect.setSizeDelta({500, 600});
    viewRect.setAnchoredPosition({150, 0});
    view.addComponent<platform::RectMask2D>();
    widgetObject.setParent(&view);  // now above "under" in the drawing order
    platform::RectTransform::of(widgetObject)->setAnchoredPosition({-150, 0});
    // Twelve glyphs of 13 each come before the second link, so it starts at 200 + 156 = 356.
    widget.setText("<url=go>ab</url>xxxxxxxxxx<url=seen>ab</url>");
    frame();
    setGlobal("u", &under);
    run("w:SetClick(function(arg) clicked = arg end, cam)");
    run("u:SetClick(function(arg) clicked = arg end, cam)");

    EXPECT_TRUE(truth("w.maskable"));
    // Each tap expects a different argument from the one before, so a stale value cannot pass
    // although "clicked" is not cleared.
    tap({210, 370});
    EXPECT_EQ(clicked(), "under");
    tap({365, 370});
    EXPECT_EQ(clicked(), "seen");

    // With masking off, the same point outside the view belongs to the upper widget again.
    run("w.maskable = false");
    tap({210, 370});
    EXPECT_EQ(clicked(), "go");
}

TEST_F(RichTextLinks, ScreenPointsFollowTheCanvasScaleAndTheWidgetPlace) {
    canvasObject.getComponent<platform::Canvas>()->setScaleFactor(2);
    platform::RectTransform::of(widgetObject)->setAnchoredPosition({10, -20});
    // Canvas 400 x 300: screen (x, y) is canvas (x/2 - 200, y/2 - 150).
    const std::optional<Vec2> local = widget.screenToLocal({420, 240});
    ASSERT_TRUE(local);
    EXPECT_EQ(*local, (Vec2{0, -10}));
}

TEST_F(RichTextLinks, AFailingClickFunctionIsLogged) {
    run("w:SetClick(function(arg) error('boom ' .. arg) end, cam)");
    click({210, 370});
    ASSERT_EQ(log.errors().size(), 1u);
    // Searches for a part of the message because Lua puts the position in the script before it.
    // The error ends in the log and does not escape from the click handler.
    EXPECT_NE(log.errors()[0].find("boom go"), std::string::npos);
}

TEST_F(RichTextLinks, TheScriptSurface) {
    run("w:SetClick(nil)");
    EXPECT_FALSE(widget.OnClick.alive());

    run("w.text = '<b>x</b>'");
    EXPECT_EQ(text("return w.text"), "<b>x</b>");
    // Tags stay in the parsed text, where the mask marks them, and the final newline is added. The
    // text property still returns the markup as written.
    EXPECT_EQ(widget.m_ParsedText, u"<b>x</b>\n");
    // Fractions are cut off, not rounded, and values below 1 are raised to 1.
    run("w.fontSize = 7.9");
    EXPECT_EQ(number("return w.fontSize"), 7);
    run("w.fontSize = -2");
    EXPECT_EQ(widget.fontSize(), 1);
    // Channels are clamped to 0..1 and then cut to bytes: 0.5 * 255 = 127.5 gives 127. Reading the
    // colour back gives the clamped 1, not the 2 that was written.
    run("w.color = Engine.Color.New(2, 0.5, -1, 1)");
    EXPECT_EQ(widget.m_TColor, (platform::Color32{255, 127, 0, 255}));
    EXPECT_EQ(number("return w.color.r"), 1);
    EXPECT_GT(number("return w.preferredWidth"), 0);
    EXPECT_EQ(number("return w.preferredHeight"), 40);
    // The preferred sizes are read-only, so the assignment must raise an error; errorOf returns
    // "<no error>" when none is raised.
    EXPECT_NE(errorOf("w.preferredWidth = 3"), "<no error>");
    EXPECT_EQ(number("return w:GetLines()"), 1);
    run("w:SetAnimation(true)");
    EXPECT_TRUE(widget.m_inAnimation);
    EXPECT_TRUE(truth("w == w"));

    EXPECT_EQ(text("return VeskRichText.emotePngPathFormat"), "Assets/ArtRes/UI/Emote/i{0}.png");
    run("VeskRichText.emotePngPathFormat = 'E/{0}.png'");
    EXPECT_EQ(VeskRichTextPaths::emotePngPathFormat, "E/{0}.png");
    EXPECT_EQ(text("return VeskRichText.aniTextPathFormat"), "Assets/Prefabs/TxtAni/{0}.asset");
    EXPECT_EQ(value("VeskRichText.getBundle"), "nil");
    run("VeskRichText.getBundle = function(p) return 'x' end");
    EXPECT_TRUE(VeskRichText::getBundle.alive());
    EXPECT_EQ(value("type(VeskRichText.getBundle)"), "function");
    // getBundle is static, while the function it holds lives in this test's VM, so it is cleared
    // before the VM goes away.
    run("VeskRichText.getBundle = nil");
    EXPECT_FALSE(VeskRichText::getBundle.alive());
}

TEST_F(RichTextLinks, SetClickTakesItsFormByCountAndChecksEachArgument) {
    const std::string invalid = "invalid arguments to method: VeskRichText.SetClick";
    const std::string bad = "bad argument #";
    struct Case {
        const char* code;
        std::string error;
    };
    // The number of arguments picks the form first, and an explicit nil counts as an argument.
    // Numbers in the messages include the widget itself as 1, so the function is argument 2 and
    // the camera 3. When both are wrong, the first one is reported.
    const Case cases[] = {
        {"w:SetClick()", invalid},
        {"w:SetClick(nil, cam, 3)", invalid},
        {"w:SetClick(5)", bad + "2 to 'VeskRichText.SetClick' (function expected, got number)"},
        {"w:SetClick({}, cam)",
         bad + "2 to 'VeskRichText.SetClick' (function expected, got table)"},
        {"w:SetClick(nil, 'cam')",
         bad + "3 to 'VeskRichText.SetClick' (Object expected, got string)"},
        {"w:SetClick(5, 'cam')",
         bad + "2 to 'VeskRichText.SetClick' (function expected, got number)"},
        {"w:SetClick(function() end, cam)", "<no error>"},
        {"w:SetClick(nil, nil)", "<no error>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.code), c.error) << c.code;
}

TEST_F(RichTextLinks, ScriptsSeeAnAnimatedBlockAsAText) {
    // Parts are text, preset and size: the label must read "Hi" at size 30 although no preset was
    // loaded for "none".
    widget.setText("<ani=Hi&none&30>");
    frame();
    frame();
    run("label = w.transform:GetChild(0).gameObject:GetComponent('Text')");
    EXPECT_EQ(text("return label.text"), "Hi");
    EXPECT_EQ(number("return label.fontSize"), 30);
    // Raw equality requires the very same enum object, not merely one that compares equal.
    EXPECT_TRUE(truth("rawequal(label.alignment, Engine.TextAnchor.MiddleCenter)"));
    EXPECT_FALSE(truth("label.supportRichText"));
}

TEST_F(RichTextLinks, AGetBundleErrorReachesTheWriterOfText) {
    // Setting the text asks getBundle for the emote's path straight away, so its error surfaces in
    // the assignment itself, unlike a click function's error, which is only logged.
    run("VeskRichText.getBundle = function(p) error('no bundle for ' .. p) end");
    EXPECT_NE(
        errorOf("w.text = '<emote=001>'").find("no bundle for Assets/ArtRes/UI/Emote/i001.png"),
        std::string::npos);
    run("VeskRichText.getBundle = nil");
}

}  // namespace
}  // namespace keel::test
