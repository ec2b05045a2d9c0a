/*
 * Exercises a simulated Java side that C++ code calls by class, method and argument types. A
 * JavaEnvironment holds the defined classes, resolves calls on scripted objects that answer, throw
 * and record, and queues runnables until some thread drains them as the UI thread. Java errors
 * arrive as JavaException, and most checks compare their full text. Messages go the other way:
 * they are sent from any thread and reach a component of the world during its next step.
 * Environments nest, and the newest one alive is the current one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/java_environment.h"
#include "platform/java/scripted_java_object.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel::platform {
namespace {

using T = JavaType;

// Gives the error text, or a marker that no Java error equals, so a call that unexpectedly
// succeeds shows up as a plain mismatch. Other exception types pass through and fail the test.
std::string errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const JavaException& e) {
        return e.what();
    }
    return "<no error>";
}

TEST(JavaBridge, ClassesStaticFieldsAndObjectsByName) {
    JavaEnvironment java;
    EXPECT_EQ(&JavaEnvironment::current(), &java);
    // The factory hands out this same object, so newObject() can be checked by pointer.
    auto made = std::make_shared<ScriptedJavaObject>("com.example.Thing");
    java.defineClass(
        {"com.example.Thing", [made] { return made; }, {{"LIMIT", JavaValue::integer(7)}}});
    // A class without a factory can be found, but not constructed.
    java.defineClass({"com.example.NoConstructor", nullptr, {}});

    {
        // The reference is held for this scope, so the count is 1 inside and 0 after it, although
        // one of the lookups in between throws.
        const JavaClassRef cls = java.findClass("com.example.Thing");
        EXPECT_EQ(java.heldClassRefs(), 1);
        EXPECT_EQ(java.getStatic(cls, "LIMIT").asInteger(), 7);
        EXPECT_EQ(errorOf([&] { java.getStatic(cls, "MISSING"); }),
                  "java.lang.NoSuchFieldError: com.example.Thing.MISSING");
    }
    EXPECT_EQ(java.heldClassRefs(), 0) << "released in every case";
    EXPECT_EQ(java.newObject("com.example.Thing"), made);
    EXPECT_EQ(errorOf([&] { java.newObject("com.example.Missing"); }),
              "java.lang.NoClassDefFoundError: com.example.Missing");
    EXPECT_EQ(errorOf([&] { java.newObject("com.example.NoConstructor"); }),
              "java.lang.NoSuchMethodError: com.example.NoConstructor.<init>()");
    // The two failed constructions must not leave a class reference behind either.
    EXPECT_EQ(java.heldClassRefs(), 0);

    // The built-ins: the player class's activity and the context's service name.
    const JavaClassRef player = java.findClass(JavaEnvironment::kPlayerClass);
    EXPECT_EQ(java.getStatic(player, "currentActivity").asObject(), java.activityRef());
    java.setCurrentActivity(nullptr);
    // The field is read again through the same class reference and follows the change of activity.
    EXPECT_EQ(java.getStatic(player, "currentActivity").asObject(), nullptr);
    const JavaClassRef context = java.findClass(JavaEnvironment::kContextClass);
    EXPECT_EQ(java.getStatic(context, "TELEPHONY_SERVICE").asString(), "phone");
}

TEST(JavaBridge, MethodsAreFoundByNameAndArgumentTypes) {
    JavaEnvironment java;
    auto object = std::make_shared<ScriptedJavaObject>("com.example.Thing");
    // Overloads are told apart by their full list of argument types, so three answers can share
    // one name.
    object->answers("put", {T::String}, JavaValue::string(std::string("string form")))
        .answers("put", {T::Integer}, JavaValue::string(std::string("integer form")))
        .answers("put", {T::Object, T::String}, JavaValue::integer(2));

    EXPECT_EQ(java.call(object, "put", {JavaValue::string(std::string("a"))}).asString(),
              "string form");
    EXPECT_EQ(java.call(object, "put", {JavaValue::integer(3)}).asString(), "integer form");
    EXPECT_EQ(java.call(object, "put", {JavaValue::null(T::String)}).asString(), "string form")
        << "a null keeps its declared type";
    EXPECT_EQ(java.call(object, "put",
                        {JavaValue::object(java.activityRef()), JavaValue::null(T::String)})
                  .asInteger(),
              2);

    // Lookups that must fail. The first passes a null declared as Object: it does not match the
    // String overload, although its value would fit there.
    struct Row {
        std::vector<JavaValue> args;
        const char* error;
    } const rows[] = {
        {{JavaValue::object(nullptr)},
         "java.lang.NoSuchMethodError: com.example.Thing.put(java.lang.Object)"},
        {{}, "java.lang.NoSuchMethodError: com.example.Thing.put()"},
        {{JavaValue::string(std::string("a")), JavaValue::string(std::string("b"))},
         "java.lang.NoSuchMethodError: com.example.Thing.put(java.lang.String, java.lang.String)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(errorOf([&] { java.call(object, "put", row.args); }), row.error);
    }
    // With no receiver there is no class to name, so the text gives the method and its argument
    // types instead.
    EXPECT_EQ(errorOf([&] { java.call(nullptr, "put", {JavaValue::integer(1)}); }),
              "java.lang.NullPointerException: calling put(java.lang.Integer) on null");
    EXPECT_EQ(object->calls().size(), 4u) << "only the calls that found their method";
    // Index 3 is the last successful call, the one with two arguments.
    EXPECT_EQ(object->calls()[3].args[0].asObject(), java.activityRef());
}

TEST(JavaBridge, ValuesConvertOnlyToTheirOwnType) {
    EXPECT_EQ(errorOf([] { JavaValue::integer(1).asString(); }),
              "java.lang.ClassCastException: java.lang.Integer cannot be cast to java.lang.String");
    // An integer has no null form in C++, so unboxing a null fails, whereas a null string becomes
    // nullopt below.
    EXPECT_EQ(errorOf([] { JavaValue::null(T::Integer).asInteger(); }),
              "java.lang.NullPointerException: unboxing a null Integer");
    EXPECT_EQ(JavaValue::string(std::optional<std::string>()).asString(), std::nullopt);
    EXPECT_EQ(JavaValue::string(std::string("x")).describe(), "\"x\"");
    EXPECT_EQ(JavaValue::null(T::Object).describe(), "null");
}

TEST(JavaBridge, ThrownJavaErrorsPassThroughTheCall) {
    JavaEnvironment java;
    auto object = std::make_shared<ScriptedJavaObject>("com.example.Thing");
    object->throws("go", {}, "java.lang.IllegalStateException", "not ready");
    EXPECT_EQ(errorOf([&] { java.call(object, "go"); }),
              "java.lang.IllegalStateException: not ready");
    // The call is recorded even though it throws, because its method was found.
    EXPECT_EQ(object->callNames(), std::vector<std::string>{"go"});
}

TEST(JavaBridge, RunOnUiThreadQueuesRunnablesForTheThreadThatDrains) {
    JavaEnvironment java;
    auto object = std::make_shared<ScriptedJavaObject>("com.example.Thing");
    object->answers("step", {T::Integer});
    const JavaRef activity = java.activityRef();
    // Posts a runnable that calls step(n) when it is run. It runs after this lambda has returned
    // and on another thread, so n is copied and the object is kept alive by a shared pointer; java
    // is held by reference and must outlive the drain.
    auto post = [&](std::int32_t n) {
        java.call(activity, "runOnUiThread",
                  {JavaValue::object(std::make_shared<JavaRunnable>([&java, object, n] {
                      java.call(object, "step", {JavaValue::integer(n)});
                  }))});
    };
    post(1);
    post(2);
    // The failing runnable sits between 2 and 3, so a drain that stopped at the first error would
    // never reach 3.
    java.call(activity, "runOnUiThread", {JavaValue::object(std::make_shared<JavaRunnable>([] {
                  throw JavaException("java.lang.RuntimeException", "boom");
              }))});
    post(3);
    EXPECT_TRUE(object->calls().empty()) << "nothing runs before the UI thread drains";
    EXPECT_EQ(java.uiThread().pending(), 4u);

    // Written by the UI thread and read after join(), which orders the two accesses without a
    // lock.
    UiThreadQueue::Drained drained;
    std::thread ui([&] { drained = java.uiThread().runPending(); });
    // The id has to be taken before join(): a joined std::thread no longer has one.
    const std::thread::id uiId = ui.get_id();
    ui.join();
    EXPECT_EQ(drained.ran, 4u);
    EXPECT_EQ(drained.errors, std::vector<std::string>{"java.lang.RuntimeException: boom"});
    const auto calls = object->calls();
    ASSERT_EQ(calls.size(), 3u) << "a failing runnable does not stop the others";
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Calls arrive in the order of posting, so the call at index 0 carries 1, and the last
        // carries 3.
        EXPECT_EQ(calls[i].args[0].asInteger(), static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(calls[i].thread, uiId);
        EXPECT_NE(calls[i].thread, std::this_thread::get_id());
    }

    EXPECT_EQ(errorOf([&] { java.call(activity, "runOnUiThread", {JavaValue::object(object)}); }),
              "java.lang.ClassCastException: com.example.Thing cannot be cast to "
              "java.lang.Runnable");
    EXPECT_EQ(errorOf([&] { java.call(activity, "runOnUiThread", {JavaValue::null(T::Object)}); }),
              "java.lang.NullPointerException: runOnUiThread(null)");
    // The refused arguments failed at the call itself and were not queued.
    EXPECT_EQ(java.uiThread().pending(), 0u);
}

TEST(JavaBridge, ARunnablePostedWhileDrainingRunsAtTheNextDrain) {
    JavaEnvironment java;
    int runs = 0;
    // Posts itself again whenever it runs. A drain that went on until the queue was empty would
    // never return; one that takes just what was pending at its start runs it once and leaves the
    // new one waiting.
    std::function<void()> again = [&] {
        ++runs;
        java.uiThread().post(std::make_shared<JavaRunnable>(again));
    };
    java.uiThread().post(std::make_shared<JavaRunnable>(again));
    EXPECT_EQ(java.uiThread().runPending().ran, 1u);
    EXPECT_EQ(java.uiThread().runPending().ran, 1u);
    EXPECT_EQ(runs, 2);
}

// Notes how many updates had run when a message came in, which places the delivery before or after
// Update() within a frame. The views are copied into strings because the text behind them need not
// outlive the call.
class Receiver : public Component {
public:
    bool OnMessage(std::string_view method, std::string_view argument) override {
        received.push_back(std::string(method) + ":" + std::string(argument) + " updates " +
                           std::to_string(updates));
        return true;
    }
    void Update() override { ++updates; }

    std::vector<std::string> received;
    int updates = 0;
};

TEST(JavaBridge, MessagesFromJavaReachTheNamedObjectInTheMessagePhase) {
    World world;
    JavaEnvironment java;
    Receiver& receiver = world.createObject("target").addComponent<Receiver>();
    // This frame brings the update count to 1 before the message is sent.
    world.step(0.25);
    std::thread ui([&] { java.sendMessage("target", "Answer", "from java"); });
    ui.join();
    EXPECT_TRUE(receiver.received.empty()) << "delivered on the main thread, in a frame";
    world.step(0.25);
    // The second step would raise the count to 2 in its update, so seeing 1 means the message came
    // first.
    EXPECT_EQ(receiver.received, std::vector<std::string>{"Answer:from java updates 1"})
        << "before the frame's updates";
}

TEST(JavaBridge, TheObserverSeesEveryCrossing) {
    World world;
    JavaEnvironment java;
    std::vector<std::string> seen;
    // Writes one entry per event, marked when the event carries an error text.
    java.setObserver(
        [&](const JavaEvent& e) { seen.push_back(e.member + (e.error.empty() ? "" : " failed")); });
    auto object = std::make_shared<ScriptedJavaObject>("com.example.Thing");
    object->answers("go", {});
    java.defineClass({"com.example.Thing", [object] { return object; }, {}});
    java.getStatic(java.findClass(JavaEnvironment::kPlayerClass), "currentActivity");
    java.call(java.newObject("com.example.Thing"), "go");
    // No answer was given for this name, so the call throws, but the observer still has to hear of
    // it.
    EXPECT_ANY_THROW(java.call(object, "stop"));
    // No object has this name; the message is reported all the same, since it did cross over.
    java.sendMessage("nobody", "Answer", "x");
    // Defining and finding a class leave no entry here; the field read, the construction, the
    // calls and the message do.
    EXPECT_EQ(seen, (std::vector<std::string>{"currentActivity", "<init>", "go", "stop failed",
                                              "Answer"}));
}

TEST(JavaBridge, TheNewestLiveEnvironmentIsCurrent) {
    // Taken while this test has no environment of its own. The last lines check that the same one
    // returns once both scopes have ended, and that it knows the built-in player class.
    JavaEnvironment& fallback = JavaEnvironment::current();
    {
        JavaEnvironment outer;
        {
            JavaEnvironment inner;
            EXPECT_EQ(&JavaEnvironment::current(), &inner);
        }
        EXPECT_EQ(&JavaEnvironment::current(), &outer);
    }
    EXPECT_EQ(&JavaEnvironment::current(), &fallback);
    EXPECT_NO_THROW(fallback.findClass(JavaEnvironment::kPlayerClass));
}

}  // namespace
}  // namespace keel::platform
