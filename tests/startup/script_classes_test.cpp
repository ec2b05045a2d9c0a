/*
 * Checks what Lua code sees of the installed classes: their names and order, the error texts for
 * wrong arguments, and how the bundle manager, its operations, the bundle holder, the SDK object
 * and the game manager behave when a script uses them. Most tests run short scripts in a VM beside
 * a started manager with three small bundles, then compare the Lua result with the C++ state.
 * Loads move on only when frames are stepped, so checks made before a step see them pending.
 * Static instances are reset around the tests that share them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles/ab_ref.h"
#include "bundles/bundle_fixture.h"
#include "platform/bundle/asset.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/lua/lua_class.h"
#include "script_host/lua_debug_log.h"
#include "script_vm.h"
#include "sdk_bridge/lua_sdk.h"
#include "startup/game_mgr.h"

namespace keel::test {
namespace {

// Text of the packed script asset; the tests only compare it and do not run it.
const char* const kMainText = "print('from core')";

TEST(ScriptClassesInstall, ListsTheClassesInTheirGlobalOrderOnce) {
    installScriptClasses();
    // The second call must add nothing, or the list compared below would hold names twice.
    installScriptClasses();
    const std::vector<std::string> globals = {"DebugLog",
                                              "Profiler",
                                              "LuaBehaviour",
                                              "LuaRender",
                                              "LuaEventTrigger",
                                              "LuaAniEvent",
                                              "LuaUtils",
                                              "LuaBuffer",
                                              "LuaSdk",
                                              "SdkConnector",
                                              "NetCrypto",
                                              "NetHead",
                                              "NetTCPClient",
                                              "LuaNet",
                                              "UWPInput",
                                              "GameMgr",
                                              "ABLoadOperation",
                                              "ABLoadSceneOperation",
                                              "ABLoadAssetOperation",
                                              "ABManager",
                                              "UIButtonScale2",
                                              "UIPositionScale",
                                              "UISizeScale",
                                              "UIButtonScale",
                                              "UIBgScale",
                                              "UIBgScale2",
                                              "PreloadDic",
                                              "UISound",
                                              "SoundManager",
                                              "UIBinding",
                                              "ABRef",
                                              "MyEffect",
                                              "xxAds",
                                              "MyMoveEffect",
                                              "MyMultiEffect",
                                              "MyBloodEffect",
                                              "MyMoveTarget",
                                              "SkeletonHelper",
                                              "VeskRichText"};
    const std::vector<std::string> modules = {"Tween",          "Engine",        "Engine.Render",
                                              "Engine.Physics", "Engine.Events", "Skeleton",
                                              "Base",           "declared types"};
    // The comparison includes the order, with the globals first and the modules behind them, so a
    // class added to the install also needs its place in these lists.
    std::vector<std::string> expected = globals;
    expected.insert(expected.end(), modules.begin(), modules.end());
    EXPECT_EQ(ScriptClasses::shared().names(), expected);

    ScriptVm lua;
    // Only the globals are looked up by name here. The modules are not, since "declared types" is
    // no Lua name; the next loop probes some of their tables instead.
    for (const std::string& name : globals) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lua.value("type(" + name + ")"), "table");
    }
    for (const char* table : {"Tween", "Engine", "Engine.RenderTexture", "Engine.Graphics",
                              "Engine.Collider", "Engine.Collision", "Engine.Events.Event",
                              "Engine.Events.EventString", "Engine.Events.EventFloat",
                              "Engine.Events.EventBool", "Skeleton.TrackEntry", "Base.Byte"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(lua.value(std::string("type(") + table + ")"), "table");
    }
    // The class tables serve as metatables of their values, but these libraries hold functions
    // only and carry no metatable of their own.
    EXPECT_TRUE(
        lua.truth("getmetatable(LuaUtils) == nil and getmetatable(LuaBuffer) == nil and "
                  "getmetatable(DebugLog) == nil and getmetatable(Profiler) == nil and "
                  "getmetatable(xxAds) == nil and getmetatable(UWPInput) == nil"))
        << "the static libraries are plain tables";
}

// A packaged game with three bundles, the manager started on it, a VM with
// every class, and a bundle holder on its own object.
class ScriptClassesTest : public BundleFixture {
protected:
    void SetUp() override {
        BundleFixture::SetUp();
        // The SDK instance is static, so one made by an earlier test would otherwise still be
        // there.
        LuaSdk::Active.reset();
        // "core" has the only asset; the other two are empty, which is enough for tests that look
        // at names, lives and loading states.
        pack({{"core", {}, {{"assets/lua_ab/main.bytes", kMainText}}},
              {"scenes/start", {}, {}},
              {"ui", {}, {}}});
        start();
        // A library for the tests alone: it lets a script read the text of an asset it got, so
        // that the asset can be compared from Lua.
        platform::LibraryBinder(lua.vm.classes(), "Probe")
            .function("text", [](platform::TextAsset& asset) { return std::string(asset.text()); });
        // A short global name for the asset type, used as the third argument of LoadAssetAsync in
        // the scripts below.
        lua.run("TextAsset = Engine.TextAsset");
        lua.setGlobal("holder", holder);
    }

    void TearDown() override {
        LuaSdk::Active.reset();
        BundleFixture::TearDown();
    }

    // Looks the manager up on each call and needs it to exist, so it must not be used while a test
    // has cleared Active.
    ABManager& manager() { return *ABManager::Active; }

    // Loads the bundle and makes it finished.
    void finish(const std::string& bundle) {
        // The call only starts the load; the frames stepped below finish it.
        manager().LoadAssetBundle(bundle);
        ASSERT_TRUE(stepUntil([&] { return manager().GetFinishedAB(bundle) != nullptr; }));
    }

    // Declared before the VM, so it is made first and the VM is destroyed first, while the holder
    // and the fixture's world still exist.
    ABRef& holder = world.createObject("holder").addComponent<ABRef>();
    ScriptVm lua;
};

// A piece of Lua code and the whole error text it has to raise.
struct Row {
    const char* code;
    const char* error;
};

TEST_F(ScriptClassesTest, WrongArgumentsRaiseTheBindingErrors) {
    // The counts in the messages include self. UnLoadAll(1) with a colon therefore reports '2'
    // arguments, and with a dot and no argument it reports '0'. In the same way the number in
    // LoadAssetAsync('core', 'x', 1) is argument #4, after self and the two names. Methods with
    // optional arguments say "invalid arguments" where those with a fixed number name the count.
    const Row rows[] = {
        {"LuaUtils.SaveFile('a/b', 'x', 'y')", "invalid arguments to method: LuaUtils.SaveFile"},
        {"LuaUtils.SaveFile('a/b', true)", "invalid arguments to method: LuaUtils.SaveFile"},
        {"LuaUtils.DeleteDirectory()", "invalid arguments to method: LuaUtils.DeleteDirectory"},
        {"LuaUtils.XorByte(LuaBuffer.ToBytes('a'), {})",
         "invalid arguments to method: LuaUtils.XorByte"},
        {"LuaUtils.GetDid(1)", "no overload for method takes '1' arguments"},
        {"LuaBuffer.ToString(LuaBuffer.ToBytes('a'), 0)",
         "invalid arguments to method: LuaBuffer.ToString"},
        {"ABManager.Active:UnLoadAll(1)", "no overload for method takes '2' arguments"},
        {"ABManager.Active.UnLoadAll()", "no overload for method takes '0' arguments"},
        {"ABManager.UpdateManifest()", "no overload for method takes '0' arguments"},
        {"ABManager.Active:LoadAssetAsync('core', 'x')",
         "no overload for method takes '3' arguments"},
        {"ABManager.Active:LoadAssetAsync('core', 'x', 1)",
         "bad argument #4 to 'ABManager.LoadAssetAsync' (asset type expected, got number)"},
        {"ABManager.Active:LoadSceneAsync('core')",
         "invalid arguments to method: ABManager.LoadSceneAsync"},
        {"ABManager.Active:LoadSceneAsync('core', 's', false, 1)",
         "invalid arguments to method: ABManager.LoadSceneAsync"},
        {"ABManager.Active:SetUnload('core')", "invalid arguments to method: ABManager.SetUnload"},
        {"ABManager.Active:SetUnload('core', true, true, true)",
         "invalid arguments to method: ABManager.SetUnload"},
        {"ABManager.Active:SetABLife()", "invalid arguments to method: ABManager.SetABLife"},
        {"ABManager.Active:SetABLife({core = 1})",
         "invalid arguments to method: ABManager.SetABLife"},
        {"ABManager.Active:IsPreloadDone(1)", "no overload for method takes '2' arguments"},
        {"ABManager.Active.Manifest = nil", "variable 'Manifest' of ABManager is read-only"},
        {"holder:setAb()", "invalid arguments to method: ABRef.setAb"},
        {"holder:setAb('core', true, 1)", "invalid arguments to method: ABRef.setAb"},
        {"holder:getAb(1)", "no overload for method takes '2' arguments"},
        {"LuaSdk.New(1)", "no overload for method takes '1' arguments"},
        {"LuaSdk.Create(1)", "no overload for method takes '1' arguments"},
    };
    for (const Row& row : rows) {
        // Names the code in a failure, since all rows share one comparison.
        SCOPED_TRACE(row.code);
        EXPECT_EQ(lua.errorOf(row.code), row.error);
    }
}

TEST_F(ScriptClassesTest, LoadAssetAsyncFromLuaEndsWithTheAsset) {
    // One name is in upper case and the other asks for an asset that does not exist; both still
    // lead to the bundle "core".
    lua.run(
        "op = ABManager.Active:LoadAssetAsync('CORE', 'assets/lua_ab/main.bytes', TextAsset) "
        "missing = ABManager.Active:LoadAssetAsync('core', 'nothing', TextAsset)");
    EXPECT_TRUE(lua.truth("getmetatable(op) == ABLoadAssetOperation"));
    // No frame has been stepped, so the operation is still pending: not done, progress 0 and no
    // asset.
    EXPECT_EQ(lua.value("op.isDone"), "false");
    EXPECT_EQ(lua.value("op.Progress"), "0");
    EXPECT_EQ(lua.value("op:GetAsset()"), "nil");

    ASSERT_TRUE(stepUntil([&] { return lua.truth("op.isDone and missing.isDone"); }));
    EXPECT_EQ(lua.value("op.Progress"), "1");
    EXPECT_EQ(lua.text("return Probe.text(op:GetAsset())"), kMainText);
    EXPECT_TRUE(lua.truth("op:GetAsset() == op:GetAsset()"));
    // An asset that is not in the bundle still ends its operation; the script sees isDone and a
    // nil asset.
    EXPECT_EQ(lua.value("missing:GetAsset()"), "nil");
    EXPECT_EQ(lua.errorOf("op.isDone = false"),
              "variable 'isDone' of ABLoadAssetOperation is read-only");
    // Each of the two operations counts as a use of "core", also the one that found nothing.
    EXPECT_EQ(manager().usedCount("core"), 2);
}

TEST_F(ScriptClassesTest, LoadSceneAsyncHandsOutASceneOperation) {
    // The third argument is left out in the first call and true in the second, so both forms go
    // through the binding.
    lua.run(
        "op = ABManager.Active:LoadSceneAsync('Scenes/Start', 'start') "
        "added = ABManager.Active:LoadSceneAsync('ui', 'hud', true)");
    EXPECT_TRUE(lua.truth("getmetatable(op) == ABLoadSceneOperation"));
    EXPECT_EQ(lua.value("op.isDone"), "false") << "isDone comes through the base class";
    EXPECT_EQ(lua.value("added.Progress"), "0");
    // The mixed-case 'Scenes/Start' is tracked under its lower-case name, and both loads begin
    // within the call itself.
    EXPECT_TRUE(manager().isLoading("scenes/start"));
    EXPECT_TRUE(manager().isLoading("ui"));
    EXPECT_EQ(manager().operationCount(), 2u);
}

TEST_F(ScriptClassesTest, ComponentValuesCompareEqualAndPassBack) {
    EXPECT_TRUE(lua.truth("ABManager.Active == ABManager.Active"));
    // rawequal passes over any __eq, so handing out the same component twice has to give the very
    // same Lua value. A script can then use it as a table key.
    EXPECT_TRUE(lua.truth("rawequal(ABManager.Active, ABManager.Active)"));
    // The same holder is handed over a second time under another name; it has to equal the first
    // and differ from another component.
    lua.setGlobal("again", holder);
    EXPECT_TRUE(lua.truth("holder == again"));
    EXPECT_TRUE(lua.truth("holder ~= ABManager.Active"));
    EXPECT_EQ(lua.value("holder.gameObject"), "holder");
}

TEST_F(ScriptClassesTest, ManagerVariablesAndBundleLookups) {
    EXPECT_TRUE(lua.truth("ABManager.Active.Manifest ~= nil"));
    // Values set from Lua are read back in C++ first and then from Lua, so both directions are
    // covered.
    lua.run("ABManager.Active.LoadUseWWW = false ABManager.Active.memoryLoad = true");
    EXPECT_FALSE(manager().LoadUseWWW());
    EXPECT_TRUE(manager().memoryLoad());
    EXPECT_EQ(lua.value("ABManager.Active.LoadUseWWW"), "false");
    // Set again from C++ before the load below, so that it does not run with the values the script
    // chose.
    manager().setLoadUseWWW(true);
    manager().setMemoryLoad(false);

    // A lookup of a bundle that is not loaded gives nil and leaves it alone; only finish() below
    // loads it.
    EXPECT_EQ(lua.value("ABManager.Active:GetABSync('core')"), "nil") << "starts no load";
    EXPECT_FALSE(manager().isLoading("core"));
    finish("core");
    EXPECT_TRUE(lua.truth("ABManager.Active:GetABSync('CORE') ~= nil"));
    EXPECT_EQ(lua.value("ABManager.Active:GetABSync('nothing')"), "nil");

    // select('#') counts the returned values, so 0 means that RefAB returns nothing at all, not a
    // nil.
    EXPECT_EQ(lua.number("return select('#', ABManager.Active:RefAB('Core'))"), 0);
    EXPECT_EQ((*manager().finished().find("core"))->Ref(), 1);
    lua.run("ABManager.Active:UnRefAB('core')");
    // 'Core' and 'core' changed the same count, from 0 to 1 and back to 0.
    EXPECT_EQ((*manager().finished().find("core"))->Ref(), 0);

    lua.run(
        "ABManager.Active:SetCache(1, 2) ABManager.Active:SetStayTime(0.5) "
        "ABManager.Active:SetUnload('core', false) ABManager.Active:Dump()");
    // The stay time is one static value for all loaded bundles, not a field of "core".
    EXPECT_EQ(LoadedAB::StayTime, 0.5f);
    EXPECT_FALSE((*manager().finished().find("core"))->unloadMode());
    // With its count back at 0, the bundle is dropped by ReleaseCache, even after SetUnload was
    // called with false.
    lua.run("ABManager.Active:ReleaseCache()");
    EXPECT_FALSE(manager().loaded().contains("core"));
}

TEST_F(ScriptClassesTest, UpdateManifestAndActiveCheckForAMissingManager) {
    finish("core");
    // Even the manifest already in use empties the table of loaded bundles; the manager itself
    // keeps a manifest.
    lua.run("ABManager.UpdateManifest(ABManager.Active.Manifest)");
    EXPECT_TRUE(manager().loaded().empty());
    EXPECT_TRUE(manager().Manifest());

    // Clearing Active from Lua does not destroy the manager. The script's own value still refers
    // to it, so it can be put back.
    lua.run("saved = ABManager.Active ABManager.Active = nil");
    EXPECT_FALSE(ABManager::Active);
    EXPECT_EQ(lua.errorOf("ABManager.UpdateManifest(saved.Manifest)"),
              "ABManager.UpdateManifest: no bundle manager");
    lua.run("ABManager.Active = saved");
    ASSERT_TRUE(ABManager::Active);

    world.destroy(manager().sceneObject());
    // The step lets the destruction take effect before the script looks again.
    world.step(0.25);
    EXPECT_EQ(lua.value("ABManager.Active"), "nil");
    // Three cases to tell apart after the manager is gone: a method call on a kept value names the
    // method and the class, reading a variable from it gives another text, and Active itself is
    // nil.
    EXPECT_EQ(lua.errorOf("saved:Dump()"), "attempt to call Dump on a destroyed ABManager");
    EXPECT_EQ(lua.errorOf("return saved.LoadUseWWW"), "attempt to index LoadUseWWW on a nil value");
    // Here the error comes from Lua, which indexes a nil value, so the test asks only that there
    // is one and leaves its wording open.
    EXPECT_NE(lua.errorOf("ABManager.Active:Dump()"), "<no error>");
    EXPECT_EQ(lua.errorOf("ABManager.UpdateManifest(nil)"),
              "ABManager.UpdateManifest: no bundle manager");
}

TEST_F(ScriptClassesTest, SetABLifeTakesAPreloadDicInItsOrder) {
    // The lives are stored under lower-case names. 'other' is not among the packed bundles and
    // gets no entry, while 'UI' gets one although its life is 0.
    lua.run(
        "d = PreloadDic.New() d:Add('Scenes/Start', 1) d:Add('UI', 0) d:Add('other', 7) "
        "ABManager.Active:SetABLife(d)");
    ASSERT_NE(manager().lifeOf("scenes/start"), nullptr);
    EXPECT_EQ(*manager().lifeOf("scenes/start"), 1);
    ASSERT_NE(manager().lifeOf("ui"), nullptr);
    EXPECT_EQ(*manager().lifeOf("ui"), 0);
    EXPECT_EQ(manager().lifeOf("other"), nullptr);
    EXPECT_EQ(lua.value("ABManager.Active:IsPreloadDone()"), "false");
    // The preload runs over several frames; when it is done, "scenes/start" with life 1 is among
    // the finished bundles.
    ASSERT_TRUE(stepUntil([&] { return lua.truth("ABManager.Active:IsPreloadDone()"); }));
    EXPECT_TRUE(manager().finished().contains("scenes/start"));

    // Entries can also be set by index instead of Add. The second argument false stores the life
    // without loading, and a nil dictionary is accepted and leaves the stored lives as they are.
    lua.run(
        "r = PreloadDic.New() r['ui'] = 1 ABManager.Active:SetABLife(r, false) "
        "ABManager.Active:SetABLife(nil)");
    EXPECT_EQ(*manager().lifeOf("ui"), 1);
    EXPECT_FALSE(manager().isLoading("ui")) << "no preload was asked for";
    EXPECT_TRUE(lua.truth("ABManager.Active:IsPreloadDone()"));
}

TEST_F(ScriptClassesTest, UnsafeBundleNamesFromScriptsAreRefusedWhereTheyEnter) {
    finish("core");
    // Every entry point that takes a bundle name from a script, including the names inside a
    // PreloadDic and the one given to a holder.
    const char* const calls[] = {
        "op = ABManager.Active:LoadAssetAsync(bad, 'x', TextAsset)",
        "scene = ABManager.Active:LoadSceneAsync(bad, 's')",
        "added = ABManager.Active:LoadSceneAsync(bad, 's', true)",
        "sync = ABManager.Active:GetABSync(bad)",
        "ABManager.Active:RefAB(bad)",
        "ABManager.Active:UnRefAB(bad)",
        "ABManager.Active:SetUnload(bad, false)",
        "ABManager.Active:SetUnload(bad, false, true)",
        "d = PreloadDic.New() d:Add(bad, 1) ABManager.Active:SetABLife(d)",
        "holder:setAb(bad)",
    };
    // The capital X shows in the expected message as a small x, so the name is lowered before it
    // is refused.
    lua.run("bad = '../../../../X'");
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // A fresh sink for each call, so exactly one error per call can be checked.
        platform::CapturingLogSink log;
        lua.run(call);
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"refused unsafe bundle name: ../../../../x"});
    }
    // A refused load still hands out an operation that is already done and has no asset. A script
    // that waits for it neither fails on nil nor waits for ever.
    EXPECT_TRUE(lua.truth("op.isDone and op.Progress == 1 and op:GetAsset() == nil"));
    EXPECT_TRUE(lua.truth("scene.isDone and added.isDone and sync == nil"));
    // Nothing of the refused name is left in the operations, the loads or the lives; the one
    // loaded bundle is "core" from the start of the test.
    EXPECT_EQ(manager().operationCount(), 0u);
    EXPECT_FALSE(manager().isLoading("../../../../x"));
    EXPECT_EQ(manager().lifeOf("../../../../x"), nullptr);
    EXPECT_TRUE(manager().IsPreloadDone());
    EXPECT_EQ(manager().loaded().size(), 1u);
}

TEST_F(ScriptClassesTest, BundleHolderTakesItsReferenceFromLua) {
    finish("core");
    // Without a second argument the holder takes a reference, as the count of 1 below shows.
    lua.run("holder:setAb('core')");
    EXPECT_EQ(lua.text("return holder:getAb()"), "core");
    EXPECT_EQ((*manager().finished().find("core"))->Ref(), 1);
    // With false only the stored name changes: no reference is taken for "ui" and the one on
    // "core" is not given back.
    lua.run("holder:setAb('ui', false)");
    EXPECT_EQ(holder.getAb(), "ui");
    EXPECT_EQ((*manager().finished().find("core"))->Ref(), 1) << "no autoref: nothing moves";
}

TEST_F(ScriptClassesTest, LuaSdkVariablesAndItsSingleInstance) {
    lua.run("s = LuaSdk.New()");
    // m_luaData is joined without tostring, which works only because it starts as an empty text;
    // m_name and m_connector start as nil and would raise an error there.
    EXPECT_EQ(lua.text("return s.m_channel .. '|' .. tostring(s.m_name) .. '|' .. s.m_luaData .. "
                       "'|' .. tostring(s.m_connector)"),
              "0|nil||nil");
    EXPECT_EQ(lua.value("s.m_name"), "nil");
    EXPECT_EQ(lua.text("s.m_name = 'x' return s.m_name"), "x");
    // Wrapped in a function because an assignment is a statement, while value() is given an
    // expression.
    EXPECT_EQ(lua.value("(function() s.m_name = nil return s.m_name end)()"), "nil");
    // A number set from Lua is cut toward zero and kept in 16 signed bits. 70000 becomes 70000 -
    // 65536 = 4464, 40000 becomes 40000 - 65536 = -25536, and 3.9 and -3.9 become 3 and -3.
    struct Channel {
        const char* value;
        double stored;
    } const channels[] = {{"70000", 4464}, {"40000", -25536}, {"-1", -1}, {"3.9", 3}, {"-3.9", -3}};
    for (const Channel& c : channels) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(lua.number(std::string("s.m_channel = ") + c.value + " return s.m_channel"),
                  c.stored);
    }

    // New makes an object for the script alone; only Create fills the static Active.
    EXPECT_EQ(lua.value("LuaSdk.Active"), "nil");
    lua.run("LuaSdk.Create() LuaSdk.Create()");
    ASSERT_TRUE(LuaSdk::Active);
    EXPECT_EQ(lua.text("local a = LuaSdk.Active return a.m_channel .. ' ' .. a.m_name"), "8004 kp");
    // Reading Active twice gives the same Lua value, as with the components above.
    EXPECT_TRUE(lua.truth("rawequal(LuaSdk.Active, LuaSdk.Active)"));
    EXPECT_TRUE(lua.truth("getmetatable(LuaSdk.Active.m_connector) == SdkConnector"));
    EXPECT_EQ(lua.value("LuaSdk.Active.m_connector.gameObject"), SdkConnector::kObjectName);

    // The connector is copied over before s replaces the active instance, so the new one still has
    // it.
    lua.run(
        "s.m_connector = LuaSdk.Active.m_connector s.m_name = 'n' s.m_luaData = 'kept' "
        "LuaSdk.Active = s");
    EXPECT_EQ(LuaSdk::Active->m_luaData, "kept");
    EXPECT_EQ(LuaSdk::Active->m_name, "n");
    EXPECT_TRUE(LuaSdk::Active->m_connector);
    // With the VM gone, the C++ side alone holds the object that the script made, and its fields
    // are still readable.
    lua.vm.dispose();
    EXPECT_EQ(LuaSdk::Active->m_luaData, "kept") << "the instance outlives its VM";
}

TEST_F(ScriptClassesTest, GameManagerMembers) {
    // GetVer is expected to give this version, so it is set to a value of the test's own.
    platform::Device::current().appVersion = "2.5.1";
    GameMgr& game = world.createObject("game").addComponent<GameMgr>();
    lua.setGlobal("game", game);
    EXPECT_TRUE(lua.truth("GameMgr.Active == game"));
    // A manager that has not been through a game start has an empty address and port 0.
    EXPECT_EQ(lua.text("return game:GetVer() .. '|' .. game:GetIp() .. '|' .. game:GetPort()"),
              "2.5.1||0");

    // One field gets a game object and the other a component, so both kinds of object are
    // accepted.
    lua.run("game.luaData = 'across restarts' game.logo = game.gameObject game.main_bg = holder");
    EXPECT_EQ(game.luaData(), "across restarts");
    EXPECT_EQ(game.logo.get(), &game.sceneObject());
    EXPECT_EQ(game.main_bg.get(), &holder);
    // login_bg was never set and reads as nil, so tostring adds "nil" right behind the text.
    EXPECT_EQ(lua.value("game.luaData .. tostring(game.login_bg)"), "across restartsnil");
    lua.run("game.logo = nil");
    EXPECT_FALSE(game.logo);
    // The error names the field, the class and both types, so a script author can see which
    // assignment was wrong.
    EXPECT_EQ(lua.errorOf("game.main_bg = 5"),
              "invalid value for 'main_bg' of GameMgr (Object expected, got number)");

    // Active can be cleared and set from Lua; the C++ handle follows both changes.
    lua.run("GameMgr.Active = nil");
    EXPECT_FALSE(GameMgr::Active);
    lua.run("GameMgr.Active = game");
    EXPECT_EQ(GameMgr::Active.get(), &game);
    EXPECT_EQ(lua.errorOf("GameMgr.Active:GetIp(1)"), "no overload for method takes '2' arguments");

    // The device data and the debug log switch are shared by the whole process, so both are set
    // again for the tests that follow.
    platform::Device::current() = platform::Device{};
    LuaDebugLog::setEnabled(true);
}

}  // namespace
}  // namespace keel::test
