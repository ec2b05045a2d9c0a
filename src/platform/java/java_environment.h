#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"
#include "platform/java/java_value.h"

namespace keel::platform {

// A stand-in Java class: its no-argument constructor and its static fields.
struct JavaClassDef {
    std::string name;
    std::function<JavaRef()> construct;  // empty: the class has no public constructor
    std::map<std::string, JavaValue, std::less<>> staticFields;
};

class JavaEnvironment;

// A held reference to a Java class, released when it goes (in every case,
// a Java error included).
class JavaClassRef {
public:
    JavaClassRef(JavaClassRef&& other) noexcept;
    JavaClassRef& operator=(JavaClassRef&&) = delete;
    JavaClassRef(const JavaClassRef&) = delete;
    ~JavaClassRef();

    const std::string& name() const { return def_->name; }

private:
    friend class JavaEnvironment;
    JavaClassRef(JavaEnvironment& env, std::shared_ptr<JavaClassDef> def);

    JavaEnvironment* env_;
    std::shared_ptr<JavaClassDef> def_;
};

// The Android UI thread's queue of runnables. Any thread may post; the thread
// that runs them is the UI thread (tests drain it by hand, keel-player once a
// frame on its main thread).
class UiThreadQueue {
public:
    void post(std::shared_ptr<JavaRunnable> runnable);

    struct Drained {
        std::size_t ran = 0;
        std::vector<std::string> errors;  // the texts of runnables that threw
    };
    // Runs, in posting order, the runnables posted before the call; one that
    // throws does not stop the others.
    Drained runPending();
    std::size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<JavaRunnable>> queue_;
};

// The engine's activity: posts runnables to the UI thread and hands out the
// system services it was given ("phone", ...).
class JavaActivity : public JavaObject {
public:
    static constexpr const char* kClassName = "org.keel.engine.KeelActivity";

    explicit JavaActivity(UiThreadQueue& uiThread);

    void addSystemService(std::string name, JavaRef service);

private:
    UiThreadQueue& uiThread_;
    std::map<std::string, JavaRef, std::less<>> services_;
};

// One crossing of the bridge, for an observer (keel-player logs them).
struct JavaEvent {
    enum class Kind { StaticField, NewObject, Call, Message };

    Kind kind = Kind::Call;
    std::string target;  // the class or object; for a message, the scene object
    std::string member;  // the field or method; for a message, the receiver
    std::vector<JavaValue> args;
    JavaValue result;
    std::string error;  // set when the Java side threw
};

// The in-process Android bridge: stand-in Java classes registered by name,
// their static fields, objects made by class name, method calls by name and
// argument types, the activity's UI thread, and messages from Java to a named
// scene object. Every Java error is a JavaException.
//
// It always holds the engine's player class (kPlayerClass, whose static
// field "currentActivity" is the activity), the activity, and
// "android.content.Context" with its "TELEPHONY_SERVICE" field.
//
// One environment is current at a time: the last one made that still lives,
// else an empty one of the process. Classes are defined on the main thread;
// calls, the UI queue and messages may come from any thread.
class JavaEnvironment {
public:
    static constexpr const char* kPlayerClass = "org.keel.engine.KeelPlayer";
    static constexpr const char* kContextClass = "android.content.Context";
    static constexpr const char* kTelephonyService = "phone";

    JavaEnvironment();
    ~JavaEnvironment();
    JavaEnvironment(const JavaEnvironment&) = delete;
    JavaEnvironment& operator=(const JavaEnvironment&) = delete;

    static JavaEnvironment& current();

    // Adds a class, or replaces the one of that name.
    void defineClass(JavaClassDef def);
    // Throws java.lang.NoClassDefFoundError for an unknown class.
    void setStaticField(std::string_view className, std::string field, JavaValue value);

    // Throws java.lang.NoClassDefFoundError for an unknown class.
    JavaClassRef findClass(std::string_view name);
    // Throws java.lang.NoSuchFieldError.
    JavaValue getStatic(const JavaClassRef& cls, std::string_view field);
    // A new object made by its class's no-argument constructor.
    JavaRef newObject(std::string_view className);
    // Calls a method by name and argument types; a null target throws
    // java.lang.NullPointerException.
    JavaValue call(const JavaRef& target, std::string_view method,
                   std::vector<JavaValue> args = {});

    // Java to engine: queues a message with one text for the named scene
    // object of the current World (delivered in its message phase). Safe on
    // any thread while no World is being made or destroyed.
    void sendMessage(std::string objectName, std::string method, std::string argument);

    JavaActivity& activity() { return *activity_; }
    const std::shared_ptr<JavaActivity>& activityRef() const { return activity_; }
    // What the player class's "currentActivity" holds (null allowed).
    void setCurrentActivity(JavaRef activity);
    UiThreadQueue& uiThread() { return uiThread_; }

    // Class references held now; 0 once every user has released its own.
    int heldClassRefs() const;

    // Called for every static field read, object made, call (with its result
    // or error) and message, on the thread that made it.
    void setObserver(std::function<void(const JavaEvent&)> observer);

private:
    friend class JavaClassRef;
    struct Fallback {};
    explicit JavaEnvironment(Fallback);

    void installBuiltIns();
    std::shared_ptr<JavaClassDef> classNamed(std::string_view name) const;
    void observe(const JavaEvent& event) const;

    UiThreadQueue uiThread_;
    std::shared_ptr<JavaActivity> activity_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<JavaClassDef>, std::less<>> classes_;
    int heldClassRefs_ = 0;
    std::function<void(const JavaEvent&)> observer_;
    bool registered_ = true;
};

}  // namespace keel::platform
