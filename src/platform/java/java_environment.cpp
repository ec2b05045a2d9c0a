#include "platform/java/java_environment.h"

#include <algorithm>
#include <utility>

#include "platform/scene/world.h"

namespace keel::platform {
namespace {

// The live environments, newest last (main thread).
std::vector<JavaEnvironment*>& liveEnvironments() {
    // Built on first use, so an environment made during static initialisation elsewhere still
    // finds the list ready.
    static std::vector<JavaEnvironment*> environments;
    return environments;
}

[[noreturn]] void noClass(std::string_view name) {
    throw JavaException("java.lang.NoClassDefFoundError", std::string(name));
}

}  // namespace

// ---- class references ------------------------------------------------------

JavaClassRef::JavaClassRef(JavaEnvironment& env, std::shared_ptr<JavaClassDef> def)
    : env_(&env), def_(std::move(def)) {
    // The thread must not hold env_->mutex_ already, here or in the destructor: a std::mutex
    // cannot be locked twice by one thread.
    std::lock_guard lock(env_->mutex_);
    ++env_->heldClassRefs_;
}

// The count travels with env_: the source is left with null, so its destructor skips the decrement
// and one held reference still counts as one.
JavaClassRef::JavaClassRef(JavaClassRef&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)), def_(std::move(other.def_)) {}

JavaClassRef::~JavaClassRef() {
    if (!env_)
        return;
    std::lock_guard lock(env_->mutex_);
    --env_->heldClassRefs_;
}

// ---- UI thread -------------------------------------------------------------

void UiThreadQueue::post(std::shared_ptr<JavaRunnable> runnable) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(runnable));
}

UiThreadQueue::Drained UiThreadQueue::runPending() {
    std::deque<std::shared_ptr<JavaRunnable>> batch;
    {
        // Swapping out the whole queue lets the runnables run unlocked, so one may post() another
        // without deadlock; the new one waits for the next runPending().
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    Drained drained;
    for (const auto& runnable : batch) {
        // Counted before it runs, so a runnable that throws is included: three runnables of which
        // the second throws give ran 3 and one error.
        ++drained.ran;
        try {
            runnable->run();
        } catch (const std::exception& e) {
            drained.errors.emplace_back(e.what());
        } catch (...) {
            drained.errors.emplace_back("unknown exception");
        }
    }
    return drained;
}

std::size_t UiThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

// ---- activity --------------------------------------------------------------

JavaActivity::JavaActivity(UiThreadQueue& uiThread) : JavaObject(kClassName), uiThread_(uiThread) {
    defineMethod("runOnUiThread", {JavaType::Object}, JavaType::Void, [this](Args args) {
        // args[0] exists and is an Object, because invoke() matches the argument count and types
        // before it calls this body; it may still be null.
        JavaRef object = args[0].asObject();
        if (!object)
            throw JavaException("java.lang.NullPointerException", "runOnUiThread(null)");
        auto runnable = std::dynamic_pointer_cast<JavaRunnable>(object);
        if (!runnable)
            throw JavaException("java.lang.ClassCastException",
                                object->className() + " cannot be cast to java.lang.Runnable");
        uiThread_.post(std::move(runnable));
        return JavaValue();
    });
    defineMethod("getSystemService", {JavaType::String}, JavaType::Object, [this](Args args) {
        const std::optional<std::string> name = args[0].asString();
        // A null name takes the same path as an unknown one and ends in a null Object, not an
        // exception.
        auto found = name ? services_.find(*name) : services_.end();
        return JavaValue::object(found == services_.end() ? nullptr : found->second);
    });
}

void JavaActivity::addSystemService(std::string name, JavaRef service) {
    services_[std::move(name)] = std::move(service);
}

// ---- environment -----------------------------------------------------------

JavaEnvironment::JavaEnvironment() {
    installBuiltIns();
    liveEnvironments().push_back(this);
}

// The fallback stays out of liveEnvironments(), since current() turns to it only when that list is
// empty.
JavaEnvironment::JavaEnvironment(Fallback) : registered_(false) {
    installBuiltIns();
}

JavaEnvironment::~JavaEnvironment() {
    // Erases by value, not from the back, so environments may go in any order: with A, B and C
    // live, destroying B leaves C current.
    if (registered_)
        std::erase(liveEnvironments(), this);
}

JavaEnvironment& JavaEnvironment::current() {
    if (!liveEnvironments().empty())
        return *liveEnvironments().back();
    static JavaEnvironment fallback{Fallback{}};
    return fallback;
}

void JavaEnvironment::installBuiltIns() {
    // Made first, because the player class below stores it in its static field.
    activity_ = std::make_shared<JavaActivity>(uiThread_);
    defineClass({kPlayerClass, nullptr, {{"currentActivity", JavaValue::object(activity_)}}});
    defineClass({kContextClass,
                 nullptr,
                 {{"TELEPHONY_SERVICE", JavaValue::string(std::string(kTelephonyService))}}});
}

void JavaEnvironment::defineClass(JavaClassDef def) {
    auto shared = std::make_shared<JavaClassDef>(std::move(def));
    std::lock_guard lock(mutex_);
    // std::move is only a cast here, so the key is read before the assignment empties shared. When
    // a name is replaced, references found earlier keep the old definition, which they co-own.
    classes_[shared->name] = std::move(shared);
}

void JavaEnvironment::setStaticField(std::string_view className, std::string field,
                                     JavaValue value) {
    // classNamed() locks mutex_ itself, so the lookup has to finish before the lock below is
    // taken.
    std::shared_ptr<JavaClassDef> def = classNamed(className);
    if (!def)
        noClass(className);
    std::lock_guard lock(mutex_);
    def->staticFields[std::move(field)] = std::move(value);
}

void JavaEnvironment::setCurrentActivity(JavaRef activity) {
    // Only the static field changes; activity() still returns the object made in
    // installBuiltIns().
    setStaticField(kPlayerClass, "currentActivity", JavaValue::object(std::move(activity)));
}

std::shared_ptr<JavaClassDef> JavaEnvironment::classNamed(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto found = classes_.find(name);
    return found == classes_.end() ? nullptr : found->second;
}

JavaClassRef JavaEnvironment::findClass(std::string_view name) {
    std::shared_ptr<JavaClassDef> def = classNamed(name);
    if (!def)
        noClass(name);
    // The reference's constructor takes mutex_, which classNamed() has released by now.
    return JavaClassRef(*this, std::move(def));
}

JavaValue JavaEnvironment::getStatic(const JavaClassRef& cls, std::string_view field) {
    JavaEvent event{JavaEvent::Kind::StaticField, cls.name(), std::string(field), {}, {}, {}};
    {
        // The value is copied into the event under the lock, and the block ends before observe(),
        // so an observer may call back into the environment.
        std::lock_guard lock(mutex_);
        auto found = cls.def_->staticFields.find(field);
        if (found != cls.def_->staticFields.end())
            event.result = found->second;
        else
            event.error = "java.lang.NoSuchFieldError: " + cls.name() + "." + std::string(field);
    }
    observe(event);
    if (!event.error.empty())
        throw JavaException("java.lang.NoSuchFieldError", cls.name() + "." + std::string(field));
    return event.result;
}

JavaRef JavaEnvironment::newObject(std::string_view className) {
    // Held until the function is left, by an exception too, so it counts in heldClassRefs() while
    // the constructor and the observer run.
    JavaClassRef cls = findClass(className);
    JavaEvent event{JavaEvent::Kind::NewObject, cls.name(), "<init>", {}, {}, {}};
    if (!cls.def_->construct) {
        event.error = "java.lang.NoSuchMethodError: " + cls.name() + ".<init>()";
        observe(event);
        throw JavaException("java.lang.NoSuchMethodError", cls.name() + ".<init>()");
    }
    JavaRef object;
    try {
        object = cls.def_->construct();
    } catch (const std::exception& e) {
        event.error = e.what();
        observe(event);
        // Rethrows the same exception object, so the caller can still catch it by its own type.
        throw;
    }
    event.result = JavaValue::object(object);
    observe(event);
    return object;
}

JavaValue JavaEnvironment::call(const JavaRef& target, std::string_view method,
                                std::vector<JavaValue> args) {
    if (!target) {
        throw JavaException("java.lang.NullPointerException",
                            "calling " + JavaObject::signature(method, args) + " on null");
    }
    JavaEvent event{
        JavaEvent::Kind::Call, target->describe(), std::string(method), std::move(args), {}, {}};
    try {
        // args was moved into the event, so the call has to read the arguments from there.
        event.result = target->invoke(method, event.args);
    } catch (const std::exception& e) {
        event.error = e.what();
        observe(event);
        throw;
    }
    observe(event);
    return event.result;
}

void JavaEnvironment::sendMessage(std::string objectName, std::string method,
                                  std::string argument) {
    // Observed first and from copies, since the strings are moved into postMessage() below. With
    // no current World the observer still sees the event, but nothing is queued.
    observe({JavaEvent::Kind::Message, objectName, method, {JavaValue::string(argument)}, {}, {}});
    if (World* world = World::current())
        world->postMessage(std::move(objectName), std::move(method), std::move(argument));
}

int JavaEnvironment::heldClassRefs() const {
    std::lock_guard lock(mutex_);
    return heldClassRefs_;
}

void JavaEnvironment::setObserver(std::function<void(const JavaEvent&)> observer) {
    observer_ = std::move(observer);
}

void JavaEnvironment::observe(const JavaEvent& event) const {
    // Calling an empty std::function would throw std::bad_function_call.
    if (observer_)
        observer_(event);
}

}  // namespace keel::platform
