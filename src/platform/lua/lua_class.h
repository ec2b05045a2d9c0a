#pragma once

// Declarative binding of C++ classes and static libraries to Lua.
//
//   // registry: the VM's class registry (LuaVm::classes()).
//   ClassBinder<SoundManager>(registry, "SoundManager")
//       .base<Component>()
//       .method<&SoundManager::StopBGM>("StopBGM")
//       .method("StopAll", overloads(
//           [](SoundManager& s) { s.StopAll(); },
//           [](SoundManager& s, bool includeBGM) { s.StopAll(includeBGM); }))
//       .variable("enableMusic", &SoundManager::enableMusic, &SoundManager::setEnableMusic)
//       .staticVariable("Active", [] { return SoundManager::Active; },
//                       [](Handle<SoundManager> s) { SoundManager::Active = s; });
//
//   ClassBinder<NetTCPClient>(registry, "NetTCPClient")
//       .constructor(construct<NetTCPClient>())
//       .readOnly("connected", &NetTCPClient::connected);
//
// A member is one callable or overloads(...) of several; each callable is a
// form. Instance forms take the object first (T&). A member with one form
// called with another number of values raises "no overload for method takes
// 'N' arguments"; with several forms the first one whose count and Lua types
// fit is called, else "invalid arguments to method: Class.member". Optional
// trailing arguments are forms with fewer parameters. Conversions are those of
// lua_value.h.
//
// Each member becomes one lua_CFunction made for its forms at compile time.
// A named function is given as a template argument (method<&T::Stop>("Stop"),
// staticFunction<&f>("F"), leafMethod<&T::Add>("Add"), function<&f>("F")) and
// is then called directly; a captureless lambda is called the same way. A
// function pointer given as a value does not compile: its entry would read it
// from the closure on every call. Variables take member pointers either way
// (variable<&T::on>("on") or variable("on", &T::on)); their getters and
// setters are kept with the variable, not in a closure.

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
#include "platform/lua/lua_leaf_call.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {

namespace detail {

// A plain aggregate of values, lighter to compile than std::tuple: element I
// is read with packGet<I>. Braced initialisation fills it left to right.
template <std::size_t I, class T>
struct PackLeaf {
    T value;
};
template <class Indexes, class... T>
struct PackOf;
template <std::size_t... I, class... T>
struct PackOf<std::index_sequence<I...>, T...> : PackLeaf<I, T>... {};
template <class... T>
using Pack = PackOf<std::index_sequence_for<T...>, T...>;

template <std::size_t I, class T>
T& packGet(PackLeaf<I, T>& leaf) {
    return leaf.value;
}
template <std::size_t I, class T>
const T& packGet(const PackLeaf<I, T>& leaf) {
    return leaf.value;
}

template <std::size_t I, class T, class... Rest>
struct NthOf {
    using type = typename NthOf<I - 1, Rest...>::type;
};
template <class T, class... Rest>
struct NthOf<0, T, Rest...> {
    using type = T;
};
template <std::size_t I, class... T>
using Nth = typename NthOf<I, T...>::type;

}  // namespace detail

template <class... F>
struct OverloadSet {
    detail::Pack<F...> forms;
};

// Several forms of one member, tried in this order.
template <class... F>
OverloadSet<std::decay_t<F>...> overloads(F&&... forms) {
    return {{{std::forward<F>(forms)}...}};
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

// A method's first argument, already checked as a bound object (or null).
struct KnownSelf {
    const BoundObject* bound;
};
struct NoKnownSelf {};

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

    // Whether the first parameter is an object of a bound class taken by
    // reference (a method's self).
    static constexpr bool takesSelf = [] {
        if constexpr (sizeof...(P) == 0) {
            return false;
        } else {
            using First = Nth<0, P...>;
            return std::is_lvalue_reference_v<First> &&
                   requires(lua_State * L, const CallSite& site, const BoundObject* bound) {
                ParameterOf<First>::fromBound(L, 1, site, bound);
            };
        }
    }();

    template <class Out>
    static int invoke(const F& fn, lua_State* L, int base, const CallSite& site, Out& out) {
        return call(fn, L, base, site, out, NoKnownSelf{}, std::index_sequence_for<P...>{});
    }

    // invoke() from index 1, whose value the caller checked as self.
    template <class Out>
    static int invokeOnSelf(const F& fn, lua_State* L, KnownSelf self, const CallSite& site,
                            Out& out) requires takesSelf {
        return call(fn, L, 1, site, out, self, std::index_sequence_for<P...>{});
    }

private:
    template <std::size_t... I>
    static bool matchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
                         std::index_sequence<I...>) {
        return (ValueOf<P>::is(L, base + static_cast<int>(I)) && ...);
    }

    template <std::size_t I, class Q, class Self>
    static typename ParameterOf<Q>::Stored argument(lua_State* L, int base, const CallSite& site,
                                                    [[maybe_unused]] Self self) {
        if constexpr (I == 0 && std::is_same_v<Self, KnownSelf>)
            return ParameterOf<Q>::fromBound(L, base, site, self.bound);
        else
            return ParameterOf<Q>::get(L, base + static_cast<int>(I), site);
    }

    template <class Out, class Self, std::size_t... I>
    static int call(const F& fn, [[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
                    [[maybe_unused]] const CallSite& site, [[maybe_unused]] Out& out,
                    [[maybe_unused]] Self self, std::index_sequence<I...>) {
        // Braced initialisation converts the arguments left to right.
        Pack<typename ParameterOf<P>::Stored...> args{{argument<I, P>(L, base, site, self)}...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(fn, ParameterOf<P>::pass(packGet<I>(args))...);
            return 0;
        } else {
            return deliver<R>(L, out, [&]() -> R {
                return std::invoke(fn, ParameterOf<P>::pass(packGet<I>(args))...);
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
    explicit CallableForm(F fn) : Form(ShapeOf<F>::arity, !resultMayPend<F>), fn_(std::move(fn)) {}

    bool matches(lua_State* L, int base) const override { return ShapeOf<F>::matches(L, base); }
    int invoke(lua_State* L, int base, const CallSite& site, PendingResult* out) const override {
        if constexpr (resultMayPend<F>) {
            return ShapeOf<F>::invoke(fn_, L, base, site, *out);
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
    using Callable = decltype(callableOf<T>(std::move(fn)));
    return std::unique_ptr<Form>(new CallableForm<Callable>(callableOf<T>(std::move(fn))));
}

[[noreturn]] void throwNoOverload(int count);

[[noreturn]] void throwInvalidArguments(const CallSite& site);

// The lua_CFunction of a bound function with forms C..., and the record it
// reads: one form must match the count of values; with several, the first
// whose count and types match is called. Forms that hold no state (captureless
// callables) are made when called, and their record is a plain
// FunctionRecord; the others live in a BoundFunction.
template <class... C>
struct BoundFunction final : FunctionRecord {
    Pack<C...> forms;

    explicit BoundFunction(Pack<C...> f) : forms(std::move(f)) {}

    static constexpr bool stateless =
        ((std::is_empty_v<C> && std::is_default_constructible_v<C>)&&...);
    static constexpr bool mayPend = (resultMayPend<C> || ...);
    // Every form gives a NewObject (construct<T>()).
    static constexpr bool makesNewObjects = (isNewObject<typename Signature<C>::Result> && ...);

    // The record to register for these forms (owned by the caller).
    static FunctionRecord* makeRecord(Pack<C...> f) {
        if constexpr (stateless)
            return new FunctionRecord();
        else
            return new BoundFunction(std::move(f));
    }

    // Whether every form's object is exactly of that type.
    static bool allMake(const std::type_info& type) {
        if constexpr (makesNewObjects)
            return ((typeid(typename Signature<C>::Result::Element) == type) && ...);
        else
            return false;
    }

    static int entry(lua_State* L) {
        if constexpr (makesNewObjects) {
            if (const ClassInfo* cls = runningRecord(L)->newClass)
                return newObjectEntry(L, cls);
        }
        if constexpr (!mayPend) {
            // Nothing waits to be pushed, so no level of its own; a stateless
            // call reads its record only when it fails.
            const int count = runGuarded(L, [](lua_State* S) {
                NoPending unused;
                if constexpr (stateless) {
                    return dispatch(S, lua_gettop(S), nullptr, upvalueSite, unused);
                } else {
                    const FunctionRecord* record = runningRecord(S);
                    return dispatch(S, lua_gettop(S), record, record->site, unused);
                }
            });
            if (count == kRaiseError)
                return lua_error(L);
            return count;
        } else if constexpr (stateless && sizeof...(C) == 1 && ShapeOf<Nth<0, C...>>::takesSelf) {
            // A method: self's class knows the VM's entry state, which spares
            // reading the closure's upvalue, and self is checked once.
            const KnownSelf self{toBoundObject(L, 1)};
            EntryState& state =
                self.bound ? *self.bound->cls->entries : *runningFunction(L).entries;
            return runEntry(L, state, [self](lua_State* S, PendingResult& out) {
                using Shape = ShapeOf<Nth<0, C...>>;
                const int count = lua_gettop(S);
                if (count != Shape::arity)
                    throwNoOverload(count);
                return Shape::invokeOnSelf(Nth<0, C...>{}, S, self, upvalueSite, out);
            });
        } else {
            const FunctionUpvalue& running = runningFunction(L);
            return runEntry(L, *running.entries, [&running](lua_State* S, PendingResult& out) {
                return dispatch(S, lua_gettop(S), running.record, running.record->site, out);
            });
        }
    }

private:
    // New: the userdata is made before the C++ object, while no C++ object
    // lives that a memory error could skip; the call then fills it in.
    static int newObjectEntry(lua_State* L, const ClassInfo* cls) {
        const int count = lua_gettop(L);
        ReservedBox out{reservePlainBox(L, cls)};
        runEntry<false>(L, *cls->entries, [count, &out](lua_State* S, PendingResult&) {
            const FunctionRecord* record = runningRecord(S);
            dispatch(S, count, record, record->site, out);  // the box waits above the arguments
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

    template <std::size_t I>
    static decltype(auto) form([[maybe_unused]] const FunctionRecord* record) {
        if constexpr (stateless)
            return Nth<I, C...>{};
        else
            return (packGet<I>(static_cast<const BoundFunction*>(record)->forms));
    }

    // count: the values of the call (any above them are the caller's).
    // record: null for a stateless call.
    template <class Out>
    static int dispatch(lua_State* L, int count, const FunctionRecord* record, const CallSite& site,
                        Out& out) {
        if constexpr (sizeof...(C) == 1) {
            using Shape = ShapeOf<Nth<0, C...>>;
            if (count != Shape::arity)
                throwNoOverload(count);
            return Shape::invoke(form<0>(record), L, 1, site, out);
        } else {
            int pushed = -1;
            tryForms(L, count, record, site, out, pushed, std::index_sequence_for<C...>{});
            if (pushed < 0)
                throwInvalidArguments(site.resolved(L));
            return pushed;
        }
    }

    template <class Out, std::size_t... I>
    static void tryForms(lua_State* L, int count, const FunctionRecord* record,
                         const CallSite& site, Out& out, int& pushed, std::index_sequence<I...>) {
        (tryForm<I>(L, count, record, site, out, pushed) || ...);
    }

    template <std::size_t I, class Out>
    static bool tryForm(lua_State* L, int count, const FunctionRecord* record, const CallSite& site,
                        Out& out, int& pushed) {
        using Shape = ShapeOf<Nth<I, C...>>;
        if (count != Shape::arity || !Shape::matches(L, 1))
            return false;
        pushed = Shape::invoke(form<I>(record), L, 1, site, out);
        return true;
    }
};

template <class T>
inline constexpr bool isOverloadSet = false;
template <class... F>
inline constexpr bool isOverloadSet<OverloadSet<F...>> = true;

// The BoundFunction type of a member given as F (a callable or overloads).
template <class T, class F>
struct RecordFor {
    using type = BoundFunction<decltype(callableOf<T>(std::declval<F>()))>;
};
template <class T, class... G>
struct RecordFor<T, OverloadSet<G...>> {
    using type = BoundFunction<decltype(callableOf<T>(std::declval<G>()))...>;
};
template <class T, class F>
using RecordOf = typename RecordFor<T, std::decay_t<F>>::type;

// A function pointer or member function pointer given as a value. Functions
// are bound as callables or fixed at compile time (method<&T::Name>): the
// entry of a pointer given at run time would read it from its closure on every
// call, which costs more than the rest of a cheap call.
template <class F>
inline constexpr bool isRunTimePointer = std::is_member_function_pointer_v<F> ||
                                         (std::is_pointer_v<F> &&
                                          std::is_function_v<std::remove_pointer_t<F>>);

template <class F>
constexpr void requireCompileTimeFunction() {
    static_assert(
        !isRunTimePointer<F>,
        "bind a named function at compile time: method<&T::Name>(\"Name\"), "
        "staticFunction<&f>(\"Name\"), leafMethod<&T::Name>(\"Name\"), function<&f>(\"Name\"); "
        "in overloads(...), a lambda that calls it");
}

// The forms of a member as callables on T.
template <class T, class... G, std::size_t... I>
auto formsOfSet(OverloadSet<G...>& set, std::index_sequence<I...>) {
    return Pack<decltype(callableOf<T>(std::declval<G>()))...>{
        {callableOf<T>(std::move(packGet<I>(set.forms)))}...};
}
template <class T, class... G>
auto formsOfSet(OverloadSet<G...>& set) {
    (requireCompileTimeFunction<G>(), ...);
    return formsOfSet<T>(set, std::index_sequence_for<G...>{});
}
template <class T, class F>
auto formsOf(F&& fn) {
    if constexpr (isOverloadSet<std::decay_t<F>>) {
        std::decay_t<F> set(std::forward<F>(fn));
        return formsOfSet<T>(set);
    } else {
        requireCompileTimeFunction<std::decay_t<F>>();
        using Callable = decltype(callableOf<T>(std::decay_t<F>(std::forward<F>(fn))));
        return Pack<Callable>{{callableOf<T>(std::decay_t<F>(std::forward<F>(fn)))}};
    }
}

// A member's record (owned by the caller) and entry.
struct FunctionParts {
    FunctionRecord* record;
    lua_CFunction entry;
};
template <class T, class F>
FunctionParts makeFunction(F&& fn) {
    using Record = RecordOf<T, F>;
    return {Record::makeRecord(formsOf<T>(std::forward<F>(fn))), &Record::entry};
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

}  // namespace detail

// Whether the class table becomes a global (its path) or stays internal (for
// types that scripts only receive, never name).
enum class Expose { Global, Hidden };

// What ClassBinder does that does not depend on T or on a member's shape.
class ClassBinderCore {
protected:
    ClassBinderCore(ClassRegistry& registry, std::string_view path, Expose expose,
                    const std::type_info& type, bool engine, bool (*accepts)(const Object&));

    // Throws std::logic_error when the base is not registered.
    void setBase(const std::type_info& base, void* (*toBase)(void*));
    // Takes the record (made by new) and sets table[name] to its entry.
    FunctionRecord& addFunction(std::string_view name, CallSite::Kind kind,
                                detail::FunctionParts parts);
    void addVariable(bool isStatic, std::string_view name, std::unique_ptr<Form> get,
                     std::unique_ptr<Form> set);
    void setIndexer(std::unique_ptr<Form> get, std::unique_ptr<Form> set);
    void setToText(std::function<std::string(lua_State*, int)> text);
    void addLeafCall(std::string_view name, const detail::LeafCall& call);

    ClassRegistry& registry_;
    ClassInfo& cls_;
};

template <class T>
class ClassBinder : private ClassBinderCore {
public:
    // path: the global, dotted for module tables ("Engine.UI.Button"); error
    // texts name the class by its last part.
    ClassBinder(ClassRegistry& registry, std::string_view path, Expose expose = Expose::Global)
        : ClassBinderCore(registry, path, expose, typeid(T), std::is_base_of_v<Object, T>,
                          acceptsFunction()) {}

    // Members not found on this class are looked up on B's (registered before).
    template <class B>
    ClassBinder& base() {
        static_assert(std::is_base_of_v<B, T>);
        static_assert(std::is_base_of_v<Object, B> == std::is_base_of_v<Object, T>);
        setBase(typeid(B), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    template <class F>
    ClassBinder& method(std::string_view name, F&& fn) {
        addFunction(name, CallSite::Kind::Method, detail::makeFunction<T>(std::forward<F>(fn)));
        return *this;
    }
    // The same with the function fixed at compile time: method<&T::Stop>("Stop").
    template <auto Fn>
    ClassBinder& method(std::string_view name) {
        return method(name, detail::fixedCallable<T, Fn>());
    }

    // A method whose C++ takes the object and plain values (numbers,
    // booleans, byte arrays), gives nothing, a boolean or a number, touches no
    // Lua state and calls no script, for calls made every frame or every
    // message: see lua_leaf_call.h. One form only.
    template <class F>
    ClassBinder& leafMethod(std::string_view name, F fn) {
        detail::requireCompileTimeFunction<F>();
        const auto callable = detail::callableOf<T>(fn);
        using Callable = std::remove_const_t<decltype(callable)>;
        using S = detail::Signature<Callable>;
        method(name, callable);
        addLeafCall(name, detail::makeLeafCall<T, Callable, typename S::Result>(
                              callable, typename S::Params{}));
        return *this;
    }
    template <auto Fn>
    ClassBinder& leafMethod(std::string_view name) {
        return leafMethod(name, detail::fixedCallable<T, Fn>());
    }

    template <class F>
    ClassBinder& staticFunction(std::string_view name, F&& fn) {
        addFunction(name, CallSite::Kind::Static, detail::makeFunction<T>(std::forward<F>(fn)));
        return *this;
    }
    template <auto Fn>
    ClassBinder& staticFunction(std::string_view name) {
        return staticFunction(name, detail::fixedCallable<void, Fn>());
    }

    // New: callables (or overloads) returning std::shared_ptr<T>; see construct().
    template <class F>
    ClassBinder& constructor(F&& fn) {
        using Record = detail::RecordOf<T, F>;
        FunctionRecord& record = addFunction("New", CallSite::Kind::Constructor,
                                             detail::makeFunction<T>(std::forward<F>(fn)));
        if constexpr (Record::makesNewObjects && !std::is_base_of_v<Object, T>) {
            if (Record::allMake(typeid(T)))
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
        setToText([text = std::move(text), name = cls_.name](lua_State* L, int index) {
            const CallSite site{name, "__tostring", CallSite::Kind::Method};
            return std::string(std::invoke(text, *LuaValue<T>::get(L, index, site)));
        });
        return *this;
    }

    // obj[key] and obj[key] = value for keys that are no member:
    // get (T&, K) -> R and set (T&, K, V).
    template <class G, class S>
    ClassBinder& indexer(G get, S set) {
        setIndexer(detail::makeForm<T>(std::move(get)), detail::makeForm<T>(std::move(set)));
        return *this;
    }

    const ClassInfo& info() const { return cls_; }

private:
    static constexpr bool (*acceptsFunction())(const Object&) {
        if constexpr (std::is_same_v<T, Object>) {
            return [](const Object&) { return true; };
        } else if constexpr (std::is_base_of_v<Object, T>) {
            return [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
        } else {
            return nullptr;
        }
    }
};

// A static library: a plain table of functions.
class LibraryBinder {
public:
    LibraryBinder(ClassRegistry& registry, std::string_view path);

    template <class F>
    LibraryBinder& function(std::string_view name, F&& fn) {
        addFunction(name, detail::makeFunction<void>(std::forward<F>(fn)));
        return *this;
    }
    // The same with the function fixed at compile time: function<&save>("Save").
    template <auto Fn>
    LibraryBinder& function(std::string_view name) {
        return function(name, detail::fixedCallable<void, Fn>());
    }

private:
    void addFunction(std::string_view name, detail::FunctionParts parts);

    ClassRegistry& registry_;
    std::string name_;
    int tableRef_;
};

}  // namespace keel::platform
