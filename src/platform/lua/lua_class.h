#pragma once

// Declarative binding of C++ classes and static libraries to Lua.
//
//   ClassBinder<SoundManager>(vm.classes(), "SoundManager")
//       .base<Component>()
//       .method("StopBGM", &SoundManager::StopBGM)
//       .method("PlayBGM", overloads(
//           [](SoundManager& s, const std::string& clip) { s.PlayBGM(clip); },
//           [](SoundManager& s, const std::string& clip, bool loop) {
//               s.PlayBGM(clip, loop);
//           }))
//       .variable("enableMusic", &SoundManager::enableMusic)
//       .readOnly("playing", &SoundManager::isPlaying)
//       .staticVariable("Active", [] { return SoundManager::Active.get(); },
//                       [](SoundManager* s) { SoundManager::Active = s; });
//
// A member is one callable or overloads(...) of several; each callable is a
// form. Instance forms take the object first (T&); member function pointers
// are bound to T. A member with one form called with another number of values
// raises "no overload for method takes 'N' arguments"; with several forms the
// first one whose count and Lua types fit is called, else "invalid arguments
// to method: Class.member". Optional trailing arguments are forms with fewer
// parameters. Conversions are those of lua_value.h.
//
// Each member becomes one lua_CFunction made for its forms at compile time.
// A function known at compile time can be given as a template argument
// (method<&T::Stop>("Stop"), staticFunction<&f>("F"), variable<&T::on>("on"))
// and is then called directly, not through a stored pointer; a captureless
// lambda is called the same way.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/lua/lua_class_registry.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

template <class... F>
struct OverloadSet {
    std::tuple<F...> forms;
};

// Several forms of one member, tried in this order.
template <class... F>
OverloadSet<std::decay_t<F>...> overloads(F&&... forms) {
    return {{std::forward<F>(forms)...}};
}

// A New form for a plain class: std::make_shared<T>(args...). A class that
// can make shared pointers to itself (enable_shared_from_this) is pushed
// through the userdata cache at once; others only when C++ takes one.
template <class T, class... A>
auto construct() {
    if constexpr (requires(T & t) { t.weak_from_this(); }) {
        return [](A... args) { return std::make_shared<T>(std::move(args)...); };
    } else {
        return [](A... args) { return NewObject<T>{std::make_shared<T>(std::move(args)...)}; };
    }
}

namespace detail {

template <class... P>
struct TypeList {};

template <class F>
struct Signature : Signature<decltype(&F::operator())> {};
template <class R, class... P>
struct Signature<R (*)(P...)> {
    using Result = R;
    using Params = TypeList<P...>;
};
template <class R, class... P>
struct Signature<R (*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...)> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) noexcept> : Signature<R (*)(P...)> {};
template <class R, class C, class... P>
struct Signature<R (C::*)(P...) const noexcept> : Signature<R (*)(P...)> {};

// ---- results ---------------------------------------------------------------

// Where a call that keeps nothing for later puts its (never) pending result.
struct NoPending {};

// Where a New puts its object: the userdata made for it beforehand.
struct ReservedBox {
    BoundObject* box;
    bool shared = false;  // something else holds the object too
};

template <class T>
inline constexpr bool isNewObject = false;
template <class T>
inline constexpr bool isNewObject<NewObject<T>> = true;

template <class V>
concept RawPushable = requires(lua_State* L, const V& value) {
    ValueOf<V>::rawPush(L, value);
};

template <class V>
inline constexpr bool isPlainNumber = std::is_arithmetic_v<V> || std::is_same_v<V, std::nullptr_t>;

// Pushes a stored result (may raise); returns the count of values.
template <class V>
int pushValues(lua_State* L, const V& value) {
    if constexpr (isInstanceOf<V, std::optional>) {
        if (value)
            return pushValues(L, *value);
        lua_pushnil(L);
        return 1;
    } else if constexpr (isInstanceOf<V, std::tuple> || isInstanceOf<V, std::pair>) {
        int count = 0;
        std::apply(
            [L, &count](const auto&... element) { ((count += pushValues(L, element)), ...); },
            value);
        return count;
    } else {
        ValueOf<V>::rawPush(L, value);
        return 1;
    }
}

template <class V>
int pushPointee(lua_State* L, const V* const& value) {
    return pushValues(L, *value);
}

template <class V>
inline constexpr bool isRawPushableResult = [] {
    if constexpr (isInstanceOf<V, std::tuple>) {
        return []<class... X>(std::tuple<X...>*) {
            return (isRawPushableResult<std::remove_cvref_t<X>> && ...);
        }(static_cast<V*>(nullptr));
    } else if constexpr (isInstanceOf<V, std::optional>) {
        return isRawPushableResult<typename V::value_type>;
    } else if constexpr (isInstanceOf<V, std::pair>) {
        return isRawPushableResult<std::remove_cvref_t<typename V::first_type>> &&
               isRawPushableResult<std::remove_cvref_t<typename V::second_type>>;
    } else {
        return RawPushable<V>;
    }
}();

// Makes a call's result (make() gives it) and hands it to Lua: numbers and
// booleans at once (that cannot raise), anything else into the pending
// result, made there in place, pushed once the call has unwound. Types with
// only a (self-protecting) push are pushed here.
template <class R, class Out, class Make>
int deliver(lua_State* L, Out& out, const Make& make) {
    using V = std::remove_cvref_t<R>;
    if constexpr (std::is_same_v<Out, ReservedBox>) {
        // Nothing here allocates in Lua: the userdata exists already.
        V value = make();
        auto& object = value.object;
        if constexpr (std::is_polymorphic_v<typename V::Element>)
            out.box->identity = dynamic_cast<const void*>(object.get());
        else
            out.box->identity = object.get();
        out.shared = object.use_count() != 1;  // then the caller caches it
        void* pointer = object.get();
        out.box->owner = std::shared_ptr<void>(std::move(object), pointer);
        return 0;
    } else if constexpr (isPlainNumber<V>) {
        ValueOf<V>::rawPush(L, make());
        return 1;
    } else if constexpr (!isRawPushableResult<V>) {
        return ValueOf<V>::push(L, make());
    } else if constexpr (std::is_lvalue_reference_v<R>) {
        const V& value = make();
        out.template emplace<const V*, &pushPointee<V>>([&value] { return &value; });
        return 0;
    } else if constexpr (!PendingResult::fits<V>) {
        return ValueOf<V>::push(L, make());
    } else if constexpr (std::is_same_v<V, std::string>) {
        out.emplaceText(make);
        return 0;
    } else {
        out.template emplace<V, &pushValues<V>>(make);
        return 0;
    }
}

// ---- forms -----------------------------------------------------------------

// The compile-time shape of one form: a callable F (R)(P...).
template <class F, class R, class... P>
struct FormShape {
    static constexpr int arity = static_cast<int>(sizeof...(P));

    static bool matches([[maybe_unused]] lua_State* L, [[maybe_unused]] int base) {
        return matchAll(L, base, std::index_sequence_for<P...>{});
    }

    template <class Out>
    static int invoke(const F& fn, lua_State* L, int base, const CallSite& site, Out& out) {
        return call(fn, L, base, site, out, std::index_sequence_for<P...>{});
    }

private:
    template <std::size_t... I>
    static bool matchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
                         std::index_sequence<I...>) {
        return (ValueOf<P>::is(L, base + static_cast<int>(I)) && ...);
    }

    template <class Out, std::size_t... I>
    static int call(const F& fn, [[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
                    [[maybe_unused]] const CallSite& site, [[maybe_unused]] Out& out,
                    std::index_sequence<I...>) {
        // Braced initialisation converts the arguments left to right.
        std::tuple<typename ParameterOf<P>::Stored...> args{
            ParameterOf<P>::get(L, base + static_cast<int>(I), site)...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(fn, ParameterOf<P>::pass(std::get<I>(args))...);
            return 0;
        } else {
            return deliver<R>(L, out, [&]() -> R {
                return std::invoke(fn, ParameterOf<P>::pass(std::get<I>(args))...);
            });
        }
    }
};

template <class F, class R, class P>
struct ShapeFrom;
template <class F, class R, class... P>
struct ShapeFrom<F, R, TypeList<P...>> {
    using type = FormShape<F, R, P...>;
};

// The shape of a callable (lambda, function pointer).
template <class F>
using ShapeOf =
    typename ShapeFrom<F, typename Signature<F>::Result, typename Signature<F>::Params>::type;

// Whether a callable's result may wait in a PendingResult (see deliver).
template <class F>
inline constexpr bool resultMayPend =
    !std::is_void_v<typename Signature<F>::Result> &&
    !isPlainNumber<std::remove_cvref_t<typename Signature<F>::Result>>;

// A form behind the Form interface (variables, indexers).
template <class F>
class CallableForm final : public Form {
public:
    explicit CallableForm(F fn) : Form(!resultMayPend<F>), fn_(std::move(fn)) {}

    int arity() const override { return ShapeOf<F>::arity; }
    bool matches(lua_State* L, int base) const override { return ShapeOf<F>::matches(L, base); }
    int invoke(lua_State* L, int base, const CallSite& site, PendingResult& out) const override {
        return ShapeOf<F>::invoke(fn_, L, base, site, out);
    }
    int invokePlain(lua_State* L, int base, const CallSite& site) const override {
        if constexpr (resultMayPend<F>) {
            throw std::logic_error("a form whose result may wait was run as a plain one");
        } else {
            NoPending unused;
            return ShapeOf<F>::invoke(fn_, L, base, site, unused);
        }
    }

private:
    F fn_;
};

// A member function pointer as a callable taking the object (as T) first.
template <class T, class M>
struct MemberBinder;
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...)> {
    static auto bind(R (C::*fn)(P...)) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
    template <R (C::*Fn)(P...)>
    static auto bindFixed() {
        return [](T& self, P... args) -> R { return (self.*Fn)(std::forward<P>(args)...); };
    }
};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) const> {
    static auto bind(R (C::*fn)(P...) const) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
    template <R (C::*Fn)(P...) const>
    static auto bindFixed() {
        return [](T& self, P... args) -> R { return (self.*Fn)(std::forward<P>(args)...); };
    }
};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) noexcept> {
    static auto bind(R (C::*fn)(P...) noexcept) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
    template <R (C::*Fn)(P...) noexcept>
    static auto bindFixed() {
        return [](T& self, P... args) -> R { return (self.*Fn)(std::forward<P>(args)...); };
    }
};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) const noexcept> {
    static auto bind(R (C::*fn)(P...) const noexcept) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
    template <R (C::*Fn)(P...) const noexcept>
    static auto bindFixed() {
        return [](T& self, P... args) -> R { return (self.*Fn)(std::forward<P>(args)...); };
    }
};

// What a form is kept as: member function pointers become callables on T.
template <class T, class F>
auto callableOf(F fn) {
    if constexpr (std::is_member_function_pointer_v<F>)
        return MemberBinder<T, F>::bind(fn);
    else
        return fn;
}

// A function known at compile time (member function pointer, function
// pointer) as a captureless callable: called directly, not through a pointer.
template <class T, auto Fn>
auto fixedCallable() {
    using F = decltype(Fn);
    if constexpr (std::is_member_function_pointer_v<F>) {
        return MemberBinder<T, F>::template bindFixed<Fn>();
    } else {
        using S = Signature<F>;
        return []<class R, class... P>(std::type_identity<R>, TypeList<P...>) {
            return [](P... args) -> R { return Fn(std::forward<P>(args)...); };
        }(std::type_identity<typename S::Result>{}, typename S::Params{});
    }
}

template <class T, class F>
std::unique_ptr<Form> makeForm(F fn) {
    auto callable = callableOf<T>(std::move(fn));
    return std::make_unique<CallableForm<decltype(callable)>>(std::move(callable));
}

[[noreturn]] void throwNoOverload(int count);

[[noreturn]] void throwInvalidArguments(const CallSite& site);

// A bound function with its forms, and the lua_CFunction that dispatches
// among them: one form must match the count of values; with several, the
// first whose count and types match is called.
template <class... C>
struct BoundFunction final : FunctionRecord {
    std::tuple<C...> forms;

    explicit BoundFunction(std::tuple<C...> f) : forms(std::move(f)) {}

    static int entry(lua_State* L) {
        if constexpr (makesNewObjects) {
            if (const ClassInfo* cls = record(L)->newClass)
                return newObjectEntry(L, cls);
        }
        if constexpr (stateless) {
            // Nothing to read from the record unless a call fails.
            const int count = runGuarded(L, dispatchStateless);
            if (count == kRaiseError)
                return lua_error(L);
            return count;
        } else if constexpr (!(resultMayPend<C> || ...)) {
            // Callables with data giving numbers, booleans or nothing: the
            // record is read for them, but nothing waits to be pushed, so no
            // level of its own is needed.
            const int count = runGuarded(L, [](lua_State* S) {
                NoPending unused;
                return record(S)->dispatch(S, unused);
            });
            if (count == kRaiseError)
                return lua_error(L);
            return count;
        } else {
            const FunctionUpvalue& running = runningFunction(L);
            return runEntry(L, *running.entries, [&running](lua_State* S, PendingResult& out) {
                return static_cast<const BoundFunction*>(running.record)->dispatch(S, out);
            });
        }
    }

    // Every form gives a NewObject (construct<T>()).
    static constexpr bool makesNewObjects = (isNewObject<typename Signature<C>::Result> && ...);

    // Whether every form's object is exactly of that type.
    static bool allMake(const std::type_info& type) {
        if constexpr (makesNewObjects)
            return ((typeid(typename Signature<C>::Result::Element) == type) && ...);
        else
            return false;
    }

private:
    // New: the userdata is made before the C++ object, while no C++ object
    // lives that a memory error could skip; the call then fills it in.
    static int newObjectEntry(lua_State* L, const ClassInfo* cls) {
        const int count = lua_gettop(L);
        ReservedBox out{reservePlainBox(L, cls)};
        runEntry<false>(L, *cls->entries, [count, &out](lua_State* S, PendingResult&) {
            record(S)->dispatch(S, count, out);  // the box waits above the arguments
            return 0;
        });
        lua_settop(L, count + 1);
        if (!out.shared)
            return 1;
        // Something else holds the object too: it may come back from C++.
        const int cached = runGuarded(L, [count, &out](lua_State* S) {
            cacheBox(S, count + 1, *out.box);
            return 1;
        });
        return cached == kRaiseError ? lua_error(L) : 1;
    }

    // Captureless callables giving numbers, booleans or nothing: such a call
    // keeps nothing for later and reads its record only when it fails.
    static constexpr bool stateless =
        !(resultMayPend<C> || ...) &&
        ((std::is_empty_v<C> && std::is_default_constructible_v<C>)&&...);

    static const BoundFunction* record(lua_State* L) {
        return static_cast<const BoundFunction*>(runningRecord(L));
    }

    static int dispatchStateless(lua_State* L) {
        NoPending unused;
        const int count = lua_gettop(L);
        if constexpr (sizeof...(C) == 1) {
            using Form = std::tuple_element_t<0, std::tuple<C...>>;
            using Shape = ShapeOf<Form>;
            if (count != Shape::arity)
                throwNoOverload(count);
            return Shape::invoke(Form{}, L, 1, upvalueSite, unused);
        } else {
            int pushed = -1;
            tryStateless(L, count, unused, pushed, std::index_sequence_for<C...>{});
            if (pushed < 0)
                throwInvalidArguments(record(L)->site);
            return pushed;
        }
    }

    template <std::size_t... I>
    static void tryStateless(lua_State* L, int count, NoPending& out, int& pushed,
                             std::index_sequence<I...>) {
        (tryStatelessForm<I>(L, count, out, pushed) || ...);
    }

    template <std::size_t I>
    static bool tryStatelessForm(lua_State* L, int count, NoPending& out, int& pushed) {
        using Form = std::tuple_element_t<I, std::tuple<C...>>;
        using Shape = ShapeOf<Form>;
        if (count != Shape::arity || !Shape::matches(L, 1))
            return false;
        pushed = Shape::invoke(Form{}, L, 1, upvalueSite, out);
        return true;
    }

    template <class Out>
    int dispatch(lua_State* L, Out& out) const {
        return dispatch(L, lua_gettop(L), out);
    }

    // count: the values of the call (any above them are the caller's).
    template <class Out>
    int dispatch(lua_State* L, int count, Out& out) const {
        if constexpr (sizeof...(C) == 1) {
            using Shape = ShapeOf<std::tuple_element_t<0, std::tuple<C...>>>;
            if (count != Shape::arity)
                throwNoOverload(count);
            return Shape::invoke(std::get<0>(forms), L, 1, site, out);
        } else {
            int pushed = -1;
            tryForms(L, count, out, pushed, std::index_sequence_for<C...>{});
            if (pushed < 0)
                throwInvalidArguments(site);
            return pushed;
        }
    }

    template <class Out, std::size_t... I>
    void tryForms(lua_State* L, int count, Out& out, int& pushed, std::index_sequence<I...>) const {
        (tryForm<I>(L, count, out, pushed) || ...);
    }

    template <std::size_t I, class Out>
    bool tryForm(lua_State* L, int count, Out& out, int& pushed) const {
        using Shape = ShapeOf<std::tuple_element_t<I, std::tuple<C...>>>;
        if (count != Shape::arity || !Shape::matches(L, 1))
            return false;
        pushed = Shape::invoke(std::get<I>(forms), L, 1, site, out);
        return true;
    }
};

template <class T>
inline constexpr bool isOverloadSet = false;
template <class... F>
inline constexpr bool isOverloadSet<OverloadSet<F...>> = true;

// The record of a member: its forms as callables on T.
template <class T, class F>
auto makeFunction(F&& fn) {
    if constexpr (isOverloadSet<std::decay_t<F>>) {
        return std::apply(
            [](auto&... each) {
                using Record = BoundFunction<decltype(callableOf<T>(each))...>;
                return std::make_unique<Record>(std::make_tuple(callableOf<T>(each)...));
            },
            fn.forms);
    } else {
        using Callable = decltype(callableOf<T>(std::decay_t<F>(std::forward<F>(fn))));
        return std::make_unique<BoundFunction<Callable>>(
            std::tuple<Callable>(callableOf<T>(std::decay_t<F>(std::forward<F>(fn)))));
    }
}

// Getter and setter forms from data member pointers, member functions or callables.
template <class T, class G>
std::unique_ptr<Form> makeGetter(G get) {
    if constexpr (std::is_member_object_pointer_v<G>) {
        return makeForm<T>([get](T & self) -> const auto& { return self.*get; });
    } else {
        return makeForm<T>(std::move(get));
    }
}

template <class T, class M, class C>
auto fieldSetter(M C::*field) {
    return [field](T& self, M value) { self.*field = std::move(value); };
}

template <class T, class S>
std::unique_ptr<Form> makeSetter(S set) {
    if constexpr (std::is_member_object_pointer_v<S>) {
        return makeForm<T>(fieldSetter<T>(set));
    } else {
        return makeForm<T>(std::move(set));
    }
}

template <class T, auto Field>
std::unique_ptr<Form> makeFixedGetter() {
    return makeForm<T>([](T & self) -> const auto& { return self.*Field; });
}

template <class T, auto Field>
std::unique_ptr<Form> makeFixedSetter() {
    using M = std::remove_cvref_t<decltype(std::declval<T&>().*Field)>;
    return makeForm<T>([](T& self, M value) { self.*Field = std::move(value); });
}

template <class G>
std::unique_ptr<Form> makeStaticGetter(G get) {
    if constexpr (std::is_pointer_v<G> && !std::is_function_v<std::remove_pointer_t<G>>) {
        return makeForm<void>([get]() -> const auto& { return *get; });
    } else {
        return makeForm<void>(std::move(get));
    }
}

template <class S>
std::unique_ptr<Form> makeStaticSetter(S set) {
    if constexpr (std::is_pointer_v<S> && !std::is_function_v<std::remove_pointer_t<S>>) {
        using M = std::remove_pointer_t<S>;
        return makeForm<void>([set](M value) { *set = std::move(value); });
    } else {
        return makeForm<void>(std::move(set));
    }
}

inline std::string lastPathPart(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

}  // namespace detail

// Whether the class table becomes a global (its path) or stays internal (for
// types that scripts only receive, never name).
enum class Expose { Global, Hidden };

template <class T>
class ClassBinder {
public:
    // path: the global, dotted for module tables ("Engine.UI.Button"); error
    // texts name the class by its last part.
    ClassBinder(ClassRegistry& registry, std::string_view path, Expose expose = Expose::Global)
        : registry_(registry),
          cls_(registry.addClass(typeid(T), detail::lastPathPart(path),
                                 std::is_base_of_v<Object, T>)) {
        if constexpr (std::is_same_v<T, Object>) {
            cls_.accepts = [](const Object&) { return true; };
        } else if constexpr (std::is_base_of_v<Object, T>) {
            cls_.accepts = [](const Object& object) {
                return dynamic_cast<const T*>(&object) != nullptr;
            };
        }
        detail::createClassTable(registry.state(), cls_,
                                 expose == Expose::Global ? path : std::string_view());
    }

    // Members not found on this class are looked up on B's (registered before).
    template <class B>
    ClassBinder& base() {
        static_assert(std::is_base_of_v<B, T>);
        static_assert(std::is_base_of_v<Object, B> == std::is_base_of_v<Object, T>);
        const ClassInfo* base = registry_.find(typeid(B));
        if (!base)
            throw std::logic_error("base class of " + cls_.name + " is not registered");
        cls_.base = base;
        cls_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        registry_.baseChanged(cls_);
        return *this;
    }

    template <class F>
    ClassBinder& method(std::string_view name, F&& fn) {
        return function(name, CallSite::Kind::Method, std::forward<F>(fn));
    }
    // The same with the function fixed at compile time: method<&T::Stop>("Stop").
    template <auto Fn>
    ClassBinder& method(std::string_view name) {
        return function(name, CallSite::Kind::Method, detail::fixedCallable<T, Fn>());
    }

    template <class F>
    ClassBinder& staticFunction(std::string_view name, F&& fn) {
        return function(name, CallSite::Kind::Static, std::forward<F>(fn));
    }
    template <auto Fn>
    ClassBinder& staticFunction(std::string_view name) {
        return function(name, CallSite::Kind::Static, detail::fixedCallable<void, Fn>());
    }

    // New: callables (or overloads) returning std::shared_ptr<T>; see construct().
    template <class F>
    ClassBinder& constructor(F&& fn) {
        auto& record = addFunction("New", CallSite::Kind::Constructor, std::forward<F>(fn));
        using Record = std::remove_reference_t<decltype(record)>;
        if constexpr (Record::makesNewObjects && !std::is_base_of_v<Object, T>) {
            if (record.allMake(typeid(T)))
                record.newClass = &cls_;
        }
        return *this;
    }

    template <class G, class S>
    ClassBinder& variable(std::string_view name, G get, S set) {
        addVariable(false, name, detail::makeGetter<T>(std::move(get)),
                    detail::makeSetter<T>(std::move(set)));
        return *this;
    }
    template <class M, class C>
    requires(!std::is_function_v<M>) ClassBinder& variable(std::string_view name, M C::*field) {
        return variable(name, field, field);
    }
    // A data member fixed at compile time: variable<&T::enabled>("enabled").
    template <auto Field>
    requires std::is_member_object_pointer_v<decltype(Field)> ClassBinder& variable(
        std::string_view name) {
        addVariable(false, name, detail::makeFixedGetter<T, Field>(),
                    detail::makeFixedSetter<T, Field>());
        return *this;
    }
    template <class G>
    ClassBinder& readOnly(std::string_view name, G get) {
        addVariable(false, name, detail::makeGetter<T>(std::move(get)), nullptr);
        return *this;
    }
    template <auto Field>
    requires std::is_member_object_pointer_v<decltype(Field)> ClassBinder& readOnly(
        std::string_view name) {
        addVariable(false, name, detail::makeFixedGetter<T, Field>(), nullptr);
        return *this;
    }

    // Statics: pointers to variables, or callables () -> R and (V).
    template <class G, class S>
    ClassBinder& staticVariable(std::string_view name, G get, S set) {
        addVariable(true, name, detail::makeStaticGetter(std::move(get)),
                    detail::makeStaticSetter(std::move(set)));
        return *this;
    }
    template <class M>
    requires(!std::is_function_v<M>) ClassBinder& staticVariable(std::string_view name,
                                                                 M* variable) {
        return staticVariable(name, variable, variable);
    }
    template <class G>
    ClassBinder& staticReadOnly(std::string_view name, G get) {
        addVariable(true, name, detail::makeStaticGetter(std::move(get)), nullptr);
        return *this;
    }

    // The text form given by __tostring (default: the class name).
    template <class F>
    ClassBinder& toText(F text) {
        cls_.toText = [text = std::move(text), name = cls_.name](lua_State* L, int index) {
            const CallSite site{name, "__tostring", CallSite::Kind::Method};
            return std::string(std::invoke(text, *LuaValue<T>::get(L, index, site)));
        };
        return *this;
    }

    // obj[key] and obj[key] = value for keys that are no member:
    // get (T&, K) -> R and set (T&, K, V).
    template <class G, class S>
    ClassBinder& indexer(G get, S set) {
        cls_.indexer.site = CallSite{cls_.name, "this", CallSite::Kind::Method};
        cls_.indexer.entries = cls_.entries;
        cls_.indexer.get = detail::makeForm<T>(std::move(get));
        cls_.indexer.set = detail::makeForm<T>(std::move(set));
        registry_.indexerChanged(cls_);
        return *this;
    }

    const ClassInfo& info() const { return cls_; }

private:
    template <class F>
    ClassBinder& function(std::string_view name, CallSite::Kind kind, F&& fn) {
        addFunction(name, kind, std::forward<F>(fn));
        return *this;
    }

    template <class F>
    auto& addFunction(std::string_view name, CallSite::Kind kind, F&& fn) {
        auto& record = registry_.addFunction(detail::makeFunction<T>(std::forward<F>(fn)));
        record.site = CallSite{cls_.name, std::string(name), kind};
        detail::setMemberFunction(registry_.state(), cls_.tableRef, name,
                                  &std::remove_reference_t<decltype(record)>::entry, &record);
        return record;
    }

    void addVariable(bool isStatic, std::string_view name, std::unique_ptr<Form> get,
                     std::unique_ptr<Form> set) {
        registry_.addVariable(cls_, isStatic, name, std::move(get), std::move(set));
    }

    ClassRegistry& registry_;
    ClassInfo& cls_;
};

// A static library: a plain table of functions.
class LibraryBinder {
public:
    LibraryBinder(ClassRegistry& registry, std::string_view path)
        : registry_(registry),
          name_(detail::lastPathPart(path)),
          tableRef_(detail::createLibraryTable(registry.state(), path)) {}

    template <class F>
    LibraryBinder& function(std::string_view name, F&& fn) {
        auto& record = registry_.addFunction(detail::makeFunction<void>(std::forward<F>(fn)));
        record.site = CallSite{name_, std::string(name), CallSite::Kind::Static};
        detail::setMemberFunction(registry_.state(), tableRef_, name,
                                  &std::remove_reference_t<decltype(record)>::entry, &record);
        return *this;
    }
    // The same with the function fixed at compile time: function<&save>("Save").
    template <auto Fn>
    LibraryBinder& function(std::string_view name) {
        return function(name, detail::fixedCallable<void, Fn>());
    }

private:
    ClassRegistry& registry_;
    std::string name_;
    int tableRef_;
};

}  // namespace keel::platform
