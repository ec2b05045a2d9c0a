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

#include <functional>
#include <memory>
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

// A New form for a plain class: std::make_shared<T>(args...).
template <class T, class... A>
auto construct() {
    return [](A... args) { return std::make_shared<T>(std::move(args)...); };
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

template <class F, class R, class... P>
class CallableForm final : public Form {
public:
    explicit CallableForm(F fn) : fn_(std::move(fn)) {}

    int arity() const override { return static_cast<int>(sizeof...(P)); }

    bool matches(lua_State* L, int base) const override {
        return matchAll(L, base, std::index_sequence_for<P...>{});
    }

    int invoke(lua_State* L, int base, const CallSite& site) const override {
        return call(L, base, site, std::index_sequence_for<P...>{});
    }

private:
    template <std::size_t... I>
    static bool matchAll([[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
                         std::index_sequence<I...>) {
        return (ValueOf<P>::is(L, base + static_cast<int>(I)) && ...);
    }

    template <std::size_t... I>
    int call([[maybe_unused]] lua_State* L, [[maybe_unused]] int base,
             [[maybe_unused]] const CallSite& site, std::index_sequence<I...>) const {
        // Braced initialisation converts the arguments left to right.
        std::tuple<typename ValueOf<P>::Stored...> args{
            ValueOf<P>::get(L, base + static_cast<int>(I), site)...};
        if constexpr (std::is_void_v<R>) {
            std::invoke(fn_, ValueOf<P>::pass(std::get<I>(args))...);
            return 0;
        } else {
            return ValueOf<R>::push(L, std::invoke(fn_, ValueOf<P>::pass(std::get<I>(args))...));
        }
    }

    F fn_;
};

template <class F, class R, class... P>
std::unique_ptr<Form> makeCallableForm(F fn, TypeList<P...>) {
    return std::make_unique<CallableForm<F, R, P...>>(std::move(fn));
}

// A member function pointer as a callable taking the object (as T) first.
template <class T, class M>
struct MemberBinder;
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...)> {
    static auto bind(R (C::*fn)(P...)) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) const> {
    static auto bind(R (C::*fn)(P...) const) {
        return [fn](T& self, P... args) -> R { return (self.*fn)(std::forward<P>(args)...); };
    }
};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) noexcept> : MemberBinder<T, R (C::*)(P...)> {};
template <class T, class R, class C, class... P>
struct MemberBinder<T, R (C::*)(P...) const noexcept> : MemberBinder<T, R (C::*)(P...) const> {};

template <class T, class F>
std::unique_ptr<Form> makeForm(F fn) {
    if constexpr (std::is_member_function_pointer_v<F>) {
        return makeForm<T>(MemberBinder<T, F>::bind(fn));
    } else {
        using S = Signature<F>;
        return makeCallableForm<F, typename S::Result>(std::move(fn), typename S::Params{});
    }
}

template <class T>
inline constexpr bool isOverloadSet = false;
template <class... F>
inline constexpr bool isOverloadSet<OverloadSet<F...>> = true;

template <class T, class F>
Forms makeForms(F&& fn) {
    Forms forms;
    if constexpr (isOverloadSet<std::decay_t<F>>) {
        std::apply([&forms](auto&... each) { (forms.push_back(makeForm<T>(each)), ...); },
                   fn.forms);
    } else {
        forms.push_back(makeForm<T>(std::decay_t<F>(std::forward<F>(fn))));
    }
    return forms;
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
        return *this;
    }

    template <class F>
    ClassBinder& method(std::string_view name, F&& fn) {
        return function(name, CallSite::Kind::Method, std::forward<F>(fn));
    }

    template <class F>
    ClassBinder& staticFunction(std::string_view name, F&& fn) {
        return function(name, CallSite::Kind::Static, std::forward<F>(fn));
    }

    // New: callables (or overloads) returning std::shared_ptr<T>; see construct().
    template <class F>
    ClassBinder& constructor(F&& fn) {
        return function("New", CallSite::Kind::Constructor, std::forward<F>(fn));
    }

    template <class G, class S>
    ClassBinder& variable(std::string_view name, G get, S set) {
        addVariable(cls_.variables, name, detail::makeGetter<T>(std::move(get)),
                    detail::makeSetter<T>(std::move(set)));
        return *this;
    }
    template <class M, class C>
    requires(!std::is_function_v<M>) ClassBinder& variable(std::string_view name, M C::*field) {
        return variable(name, field, field);
    }
    template <class G>
    ClassBinder& readOnly(std::string_view name, G get) {
        addVariable(cls_.variables, name, detail::makeGetter<T>(std::move(get)), nullptr);
        return *this;
    }

    // Statics: pointers to variables, or callables () -> R and (V).
    template <class G, class S>
    ClassBinder& staticVariable(std::string_view name, G get, S set) {
        addVariable(cls_.statics, name, detail::makeStaticGetter(std::move(get)),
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
        addVariable(cls_.statics, name, detail::makeStaticGetter(std::move(get)), nullptr);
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
        cls_.indexer.get = detail::makeForm<T>(std::move(get));
        cls_.indexer.set = detail::makeForm<T>(std::move(set));
        return *this;
    }

    const ClassInfo& info() const { return cls_; }

private:
    template <class F>
    ClassBinder& function(std::string_view name, CallSite::Kind kind, F&& fn) {
        Member& member = registry_.addMember(CallSite{cls_.name, std::string(name), kind});
        member.forms = detail::makeForms<T>(std::forward<F>(fn));
        detail::setMemberFunction(registry_.state(), cls_.tableRef, name, member);
        return *this;
    }

    void addVariable(std::map<std::string, Variable, std::less<>>& into, std::string_view name,
                     std::unique_ptr<Form> get, std::unique_ptr<Form> set) {
        Variable& variable = into[std::string(name)];
        variable.site = CallSite{cls_.name, std::string(name), CallSite::Kind::Variable};
        variable.get = std::move(get);
        variable.set = std::move(set);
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
        Member& member =
            registry_.addMember(CallSite{name_, std::string(name), CallSite::Kind::Static});
        member.forms = detail::makeForms<void>(std::forward<F>(fn));
        detail::setMemberFunction(registry_.state(), tableRef_, name, member);
        return *this;
    }

private:
    ClassRegistry& registry_;
    std::string name_;
    int tableRef_;
};

}  // namespace keel::platform
