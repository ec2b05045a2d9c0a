/*
 * Exercises the bridge between Lua scripts and the Java SDK object in both directions. Going out,
 * c:Init calls tq_init directly, while the later requests are posted to the UI thread's queue and
 * run when drainOnUiThread empties it. Coming back, java.sendMessage queues a text for the
 * connector's scene object, and the next world.step hands it to the function of that name in the
 * table given to c:Bind. Requests need a successful Init first; without one they make no Java
 * call, and Pay answers through PayFailedCallBack before it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sdk_fixture.h"

namespace keel::test {
namespace {

using platform::JavaType;

// Strings appear by content and other arguments by Java type, so one comparison checks types and
// texts together. A boxed 3 becomes "<java.lang.Integer>", which means its value has to be checked
// separately; a null String becomes "<null>".
std::vector<std::string> textsOf(const platform::ScriptedJavaObject::Call& call) {
    std::vector<std::string> texts;
    for (const auto& arg : call.args)
        texts.push_back(arg.type() == JavaType::String
                            ? arg.asString().value_or("<null>")
                            : "<" + std::string(platform::javaTypeName(arg.type())) + ">");
    return texts;
}

class SdkConnectorTest : public SdkFixture {
protected:
    // The connector is held in the Lua global c, which belongs to the current VM; a test that
    // starts a new VM has to set c again.
    SdkConnectorTest() { run("LuaSdk.Create() c = LuaSdk.Active.m_connector"); }

    SdkConnector& connector() { return *LuaSdk::Active->m_connector; }
    // Valid only once Init has made an object, as at(0) throws on an empty list. It stays the
    // first object even after a failed Init is followed by another.
    platform::ScriptedJavaObject& sdk() { return *sdkObjects.at(0); }

    // Binds a table that records every answer as "Name:text" in `got`.
    void bindRecorder() {
        // Each handler compares self with t, so the recorded text also proves that the bound table
        // was passed as the first argument.
        run(R"lua(got = {}
            t = {}
            for _, name in ipairs({"PaySuccessCallBackWithoutOrderid", "PaySuccessCallBack",
                "PayFailedCallBack", "PayCallBack", "LoginCallBack", "SwitchCallBack",
                "GeneralCallBack"}) do
              t[name] = function(self, text)
                got[#got + 1] = name .. ":" .. text .. (self == t and "" or " (not the table)")
              end
            end
            c:Bind(t))lua");
    }
    std::string got() { return text("return table.concat(got, '|')"); }
};

TEST_F(SdkConnectorTest, CreateTwiceMakesOneObjectAndNoJavaCall) {
    run("LuaSdk.Create()");
    EXPECT_EQ(objectsNamed(SdkConnector::kObjectName), 1);
    // Creating the connector makes only the scene object; the Java object is made in Init.
    EXPECT_TRUE(sdkObjects.empty());
    EXPECT_FALSE(connector().setUp());
}

TEST_F(SdkConnectorTest, InitCallsTqInitOnceOnTheMainThreadAndCachesItsText) {
    EXPECT_EQ(text("return c:Init()"), "init ok");
    EXPECT_EQ(text("return c:Init()"), "init ok");
    ASSERT_EQ(sdkObjects.size(), 1u);
    const auto calls = sdk().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "tq_init");
    // Init returns the SDK's text to the script, so tq_init has to run on the calling thread and
    // cannot be posted like the other requests.
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());
    EXPECT_EQ(calls[0].args[0].asObject(), java.activityRef());
    // The SDK is given the scene object's name and the receiver names it will answer to, so these
    // must agree with the names that Bind looks up.
    EXPECT_EQ(textsOf(calls[0]),
              (std::vector<std::string>{"<java.lang.Object>", SdkConnector::kObjectName,
                                        "PaySuccessCallBack", "PayFailedCallBack"}));
    // The class reference taken to make the object has been released by the time Init returns.
    EXPECT_EQ(java.heldClassRefs(), 0);
    EXPECT_TRUE(connector().setUp());
}

TEST_F(SdkConnectorTest, RequestsRunOnTheUiThreadWithTheirExactArguments) {
    run("c:Init()");
    // Pay, EnterGame and LogEvent are each called with and without their last text; the rows below
    // expect "" in Java where it was left out.
    run(R"(c:Login() c:Switch()
        c:Pay('info', 'sid', 'uid', 'pid', 'name', '6.00')
        c:Pay('info2', 'sid2', 'uid2', 'pid2', 'name2', '7.00', 'ext')
        c:EnterGame('acc', 'uid', 'sid') c:EnterGame('acc', 'uid', 'sid', 'ext')
        c:LogEvent(3.7) c:LogEvent(-2, 'ext'))");
    EXPECT_EQ(sdk().callNames(), std::vector<std::string>{"tq_init"}) << "posted, not run";
    EXPECT_EQ(java.uiThread().pending(), 8u);

    const std::thread::id ui = drainOnUiThread();
    EXPECT_TRUE(drained.errors.empty());
    auto calls = sdk().calls();
    ASSERT_EQ(calls.size(), 9u);
    // Eight posted requests follow tq_init. Removing that first call, which ran on the main
    // thread, leaves only UI-thread calls and lines up the indices with rows.
    calls.erase(calls.begin());
    for (const auto& call : calls)
        EXPECT_EQ(call.thread, ui) << call.method;
    struct Row {
        const char* method;
        std::vector<std::string> texts;
    } const rows[] = {
        {"tq_login", {}},
        {"tq_switch", {}},
        {"tq_pay", {"info", "sid", "uid", "pid", "name", "6.00", ""}},
        {"tq_pay", {"info2", "sid2", "uid2", "pid2", "name2", "7.00", "ext"}},
        {"tq_enter", {"acc", "uid", "sid", ""}},
        {"tq_enter", {"acc", "uid", "sid", "ext"}},
        {"tq_log", {"<java.lang.Integer>", ""}},
        {"tq_log", {"<java.lang.Integer>", "ext"}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].method, rows[i].method);
        EXPECT_EQ(textsOf(calls[i]), rows[i].texts);
    }
    EXPECT_EQ(calls[6].args[0].asInteger(), 3) << "3.7 boxed as the Integer 3";
    EXPECT_EQ(calls[7].args[0].asInteger(), -2);
}

TEST_F(SdkConnectorTest, BeforeInitRequestsMakeNoJavaCallAndPayFailsAtOnce) {
    bindRecorder();
    run("c:Login() c:Switch() c:EnterGame('a', 'u', 's') c:LogEvent(1)");
    EXPECT_EQ(got(), "");
    EXPECT_EQ(text("c:Pay('i', 's', 'u', 'p', 'n', '1') return table.concat(got, '|')"),
              "PayFailedCallBack:")
        << "called with the table and the empty text before Pay returns";
    EXPECT_TRUE(sdkObjects.empty());
    EXPECT_EQ(java.uiThread().pending(), 0u);
    // The handler runs inside c:Pay, so its error passes through Pay to the calling script.
    EXPECT_EQ(errorOf("c:Bind({PayFailedCallBack = function() error('in handler') end}) "
                      "c:Pay('i', 's', 'u', 'p', 'n', '1')")
                      .find("in handler") != std::string::npos,
              true)
        << "the handler's error reaches the script that paid";
}

TEST_F(SdkConnectorTest, AnswersReachTheBoundTableByReceiverName) {
    bindRecorder();
    // Each message carries its own receiver's name, so a text delivered to the wrong function
    // would show as a mismatched pair.
    for (const char* name :
         {"PaySuccessCallBackWithoutOrderid", "PaySuccessCallBack", "PayFailedCallBack",
          "PayCallBack", "LoginCallBack", "SwitchCallBack", "GeneralCallBack"})
        java.sendMessage(SdkConnector::kObjectName, name, std::string("{\"n\": \"") + name + "\"}");
    // An empty text is still an answer: it must arrive as the last entry, "PaySuccessCallBack:",
    // and not be dropped.
    java.sendMessage(SdkConnector::kObjectName, "PaySuccessCallBack", "");
    EXPECT_EQ(got(), "") << "delivered in a frame";
    world.step(0.25);
    EXPECT_EQ(
        got(),
        "PaySuccessCallBackWithoutOrderid:{\"n\": \"PaySuccessCallBackWithoutOrderid\"}|"
        "PaySuccessCallBack:{\"n\": \"PaySuccessCallBack\"}|"
        "PayFailedCallBack:{\"n\": \"PayFailedCallBack\"}|PayCallBack:{\"n\": \"PayCallBack\"}|"
        "LoginCallBack:{\"n\": \"LoginCallBack\"}|SwitchCallBack:{\"n\": \"SwitchCallBack\"}|"
        "GeneralCallBack:{\"n\": \"GeneralCallBack\"}|PaySuccessCallBack:");
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SdkConnectorTest, OnlyTheFunctionsFoundAtBindAreCalled) {
    // Bind looks the functions up once and follows __index, so LoginCallBack is found in base.
    // PayCallBack is added to t after Bind, and message "b" therefore calls nothing.
    run(R"(got = {}
        base = {LoginCallBack = function(self, text) got[#got + 1] = 'login ' .. text end}
        t = setmetatable({}, {__index = base})
        c:Bind(t)
        t.PayCallBack = function() got[#got + 1] = 'pay' end)");
    java.sendMessage(SdkConnector::kObjectName, "LoginCallBack", "a");
    java.sendMessage(SdkConnector::kObjectName, "PayCallBack", "b");
    world.step(0.25);
    EXPECT_EQ(text("return table.concat(got, '|')"), "login a")
        << "inherited functions count; later changes are not seen";

    // An explicit nil is a valid argument that unbinds the table, unlike c:Bind() with no
    // argument, which is an error.
    run("c:Bind(nil)");
    java.sendMessage(SdkConnector::kObjectName, "LoginCallBack", "c");
    world.step(0.25);
    EXPECT_EQ(text("return table.concat(got, '|')"), "login a") << "unbound: dropped";
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(SdkConnectorTest, AnswersAreDroppedAfterALuaRestartUntilTheNewScriptsBind) {
    bindRecorder();
    // The connector lives in the world and outlasts the VM that owns its bound table. A message
    // arriving now must be dropped without calling into the disposed VM.
    startVm();
    java.sendMessage(SdkConnector::kObjectName, "LoginCallBack", "old");
    world.step(0.25);
    EXPECT_TRUE(log.errors().empty());

    // The new VM gets the same C++ connector; only the Lua side has to be bound again.
    setGlobal("c", connector());
    bindRecorder();
    java.sendMessage(SdkConnector::kObjectName, "LoginCallBack", "new");
    world.step(0.25);
    EXPECT_EQ(got(), "LoginCallBack:new");
}

TEST_F(SdkConnectorTest, AJavaErrorInInitReachesTheScriptAndKeepsNothing) {
    // The fake reads initError when it is made, so this has to be set before Init creates the
    // object.
    initError = "no network";
    EXPECT_EQ(errorOf("c:Init()"), "java.lang.IllegalStateException: no network");
    EXPECT_FALSE(connector().setUp());
    EXPECT_EQ(java.heldClassRefs(), 0);
    run("c:Login()");
    EXPECT_EQ(java.uiThread().pending(), 0u) << "a failed set-up is not a set-up";
    bindRecorder();
    run("c:Pay('i', 's', 'u', 'p', 'n', '1')");
    EXPECT_EQ(got(), "PayFailedCallBack:");

    // The change affects only the next object made; the first fake keeps its throwing tq_init, so
    // a successful Init proves that a second object was created.
    initError.clear();
    EXPECT_EQ(text("return c:Init()"), "init ok") << "the next Init sets up again";
    ASSERT_EQ(sdkObjects.size(), 2u);
    EXPECT_EQ(sdkObjects[1]->callNames(), std::vector<std::string>{"tq_init"});
    run("c:Login()");
    drainOnUiThread();
    EXPECT_EQ(sdkObjects[1]->callNames(), (std::vector<std::string>{"tq_init", "tq_login"}));
    EXPECT_EQ(sdkObjects[0]->callNames(), std::vector<std::string>{"tq_init"})
        << "the object whose set-up failed is never called again";
}

TEST_F(SdkConnectorTest, MissingSdkClassIsALuaError) {
    // Defining the class again with a null constructor makes creation itself fail, a step earlier
    // than a tq_init that throws.
    java.defineClass({SdkConnector::kJavaClass, nullptr, {}});
    EXPECT_EQ(errorOf("c:Init()"), "java.lang.NoSuchMethodError: com.tarnHelper.<init>()");
    EXPECT_EQ(java.heldClassRefs(), 0);
    EXPECT_FALSE(connector().setUp());
}

TEST_F(SdkConnectorTest, ANullAnswerIsNilOnceThenTheEmptyTextIsCached) {
    // The first Init passes the null through as nil, but the cache stores it as the empty text.
    // The results are thus nil, "", "", with tq_init called once.
    initAnswer = JavaValue::null(JavaType::String);
    EXPECT_EQ(value("c:Init()"), "nil");
    EXPECT_EQ(value("c:Init()"), "");
    EXPECT_EQ(value("c:Init()"), "");
    EXPECT_EQ(sdk().callNames(), std::vector<std::string>{"tq_init"});
}

TEST_F(SdkConnectorTest, ANullActivityLeavesTheConnectorNotSetUp) {
    // With a null activity tq_init still runs and its text is returned, yet setUp() stays false.
    // Init returning a text is therefore no proof that requests will be sent.
    java.setCurrentActivity(nullptr);
    EXPECT_EQ(text("return c:Init()"), "init ok");
    EXPECT_TRUE(sdk().calls()[0].args[0].isNull());
    EXPECT_FALSE(connector().setUp());
    bindRecorder();
    run("c:Login() c:Pay('i', 's', 'u', 'p', 'n', '1')");
    EXPECT_EQ(got(), "PayFailedCallBack:");
    EXPECT_EQ(java.uiThread().pending(), 0u);
}

TEST_F(SdkConnectorTest, WrongArgumentsRaiseTheBindingErrors) {
    // Methods with optional arguments report "invalid arguments", while those with a fixed count
    // report how many they got. That count includes c itself, so c:Init(1) counts as 2 and
    // c:Bind() as 1. Pay also refuses the number 6 where it expects a text.
    struct Row {
        const char* code;
        const char* error;
    } const rows[] = {
        {"c:Pay('1', '2', '3', '4', '5')", "invalid arguments to method: SdkConnector.Pay"},
        {"c:Pay('1', '2', '3', '4', '5', '6', '7', '8')",
         "invalid arguments to method: SdkConnector.Pay"},
        {"c:Pay('1', '2', '3', '4', '5', 6)", "invalid arguments to method: SdkConnector.Pay"},
        {"c:EnterGame('1', '2')", "invalid arguments to method: SdkConnector.EnterGame"},
        {"c:EnterGame('1', '2', '3', '4', '5')",
         "invalid arguments to method: SdkConnector.EnterGame"},
        {"c:LogEvent()", "invalid arguments to method: SdkConnector.LogEvent"},
        {"c:LogEvent('x')", "invalid arguments to method: SdkConnector.LogEvent"},
        {"c:LogEvent(1, 'x', 'y')", "invalid arguments to method: SdkConnector.LogEvent"},
        {"c:Bind()", "no overload for method takes '1' arguments"},
        {"c:Init(1)", "no overload for method takes '2' arguments"},
        {"c:Login(1)", "no overload for method takes '2' arguments"},
        {"c:Switch(1)", "no overload for method takes '2' arguments"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(errorOf(row.code), row.error);
    }
    // Every row was refused before any Java object was made, including c:Init(1).
    EXPECT_TRUE(sdkObjects.empty());
}

}  // namespace
}  // namespace keel::test
