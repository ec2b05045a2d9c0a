/*
 * Gives each bound C++ class a Lua table that serves both as the class seen by scripts and as the
 * metatable of its objects. An instance lookup tries that table, then the variables flattened from
 * the whole base chain, then the base classes' tables and last the indexers; changes to variables,
 * bases or indexers rewrite the flattened tables or the __index of the derived classes too.
 * Objects become BoundObject userdata, shared through a weak cache in the Lua registry. Table
 * building runs under protectedRun, which turns Lua errors into LuaError, and the metamethods go
 * the other way, turning exceptions into Lua errors. The ClassRegistry constructor installs the
 * shared values first, and the rest depends on them.
 */
#include "platform/lua/lua_class_registry.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/lua/byte_array_lua.h"
#include "platform/lua/lua_leaf_call.h"
#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {
namespace {

// Only the addresses of these variables matter: as light userdata they make keys in the Lua
// registry that no string or reference number of other code can equal.
char registryKey;
char cacheKey;
char equalityKey;
char collectorKey;
char accessFactoryKey;

void pushRegistryValue(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

const ClassInfo* upvalueClass(lua_State* L) {
    return static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// How a value is named in error texts.
std::string describe(lua_State* L, int index) {
    // Bound objects and byte arrays are tested before the plain type name, which would call both
    // "userdata". A destroyed object still has its class, so it reads as, say, "destroyed Button".
    if (const BoundObject* bound = toBoundObject(L, index))
        return (bound->dead() ? "destroyed " : "") + bound->cls->name;
    if (toByteArray(L, index))
        return "byte array";
    return lua_typename(L, lua_type(L, index));
}

std::string keyText(lua_State* L, int index) {
    // The type is tested first because reading a number as a string would convert it in place. A
    // key of 5 is therefore named "a number key".
    if (lua_type(L, index) == LUA_TSTRING)
        return std::string(detail::stringAt(L, index));
    return "a " + describe(L, index) + " key";
}

}  // namespace

std::string detail::describeValue(lua_State* L, int index) {
    return describe(L, index);
}

std::string detail::describeKey(lua_State* L, int index) {
    return keyText(L, index);
}

namespace {

// ---- shared metamethods ----------------------------------------------------

int sharedEquality(lua_State* L) {
    const BoundObject* a = toBoundObject(L, 1);
    const BoundObject* b = toBoundObject(L, 2);
    if (!a || !a->cls->engine)
        throw LuaError("attempt to compare " + describe(L, 1) + " with an engine object");
    if (!b || !b->cls->engine)
        throw LuaError("attempt to compare an engine object with " + describe(L, 2));
    // Compares ids, not userdata addresses, so it holds even when the same object has been given a
    // second userdata.
    lua_pushboolean(L, a->id == b->id ? 1 : 0);
    return 1;
}

int collectBound(lua_State* L) {
    if (BoundObject* bound = toBoundObject(L, 1)) {
        // Lua frees the userdata's memory without running a C++ destructor, so the owner has to be
        // released here by hand.
        bound->magic = 0;
        bound->owner.reset();
    }
    return 0;
}

// For LuaJIT, the objects' __index and __newindex are Lua functions, which
// its compiler traces: a method (any value of the class table) and a variable
// (its getter or setter, a C function) are found by plain table reads; only
// the rest (base classes, indexers, errors) goes to the class's C fallback.
constexpr char kAccessFactory[] = R"(
local rawget = rawget
return function(methods, getters, indexFallback, setters, newIndexFallback)
    local function index(self, key)
        local found = rawget(methods, key)
        if found ~= nil then return found end
        local get = rawget(getters, key)
        if get ~= nil then return get(self) end
        return indexFallback(self, key)
    end
    local function newIndex(self, key, value)
        local set = rawget(setters, key)
        if set ~= nil then return set(self, value) end
        return newIndexFallback(self, key, value)
    end
    return index, newIndex
end
)";

int installShared(lua_State* L, void* registry) {
    // Stored so that ClassRegistry::of can find the registry from nothing but a lua_State.
    lua_pushlightuserdata(L, &registryKey);
    lua_pushlightuserdata(L, registry);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // One userdata per object: the cache maps object ids (and plain objects'
    // addresses) to their userdata, without keeping them alive.
    lua_pushlightuserdata(L, &cacheKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    detail::installByteArrayMetatable(L);

    // One function object serves all engine classes. Lua 5.1 calls __eq only if both operands'
    // metatables hold the same function, so a closure per class would make objects seen through
    // different classes unequal without a call.
    lua_pushlightuserdata(L, &equalityKey);
    lua_pushcfunction(L, luaEntry<sharedEquality>);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &collectorKey);
    lua_pushcfunction(L, luaEntry<collectBound>);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // The key is pushed before the chunk is loaded, so the factory that the chunk returns lies
    // right above it, as lua_rawset needs. The size minus 1 leaves out the literal's closing null.
    lua_pushlightuserdata(L, &accessFactoryKey);
    if (luaL_loadbuffer(L, kAccessFactory, sizeof(kAccessFactory) - 1, "=(class access)") != 0)
        lua_error(L);
    lua_call(L, 0, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// Leaves the cache table on the stack; returns its index.
int pushCache(lua_State* L) {
    pushRegistryValue(L, &cacheKey);
    return lua_gettop(L);
}

// ---- class tables ----------------------------------------------------------

// The static variable named by the key at index 2 of c itself, or null.
const Variable* findOwnStatic(lua_State* L, const ClassInfo* c) {
    // Statics are listed by name, so a key of another type cannot match. A missing name reads as
    // nil, for which lua_touserdata gives null.
    if (lua_type(L, 2) != LUA_TSTRING)
        return nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->staticsRef);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    const auto* variable = static_cast<const Variable*>(lua_touserdata(L, -1));
    lua_pop(L, 2);
    return variable;
}

// Pushes the value at the key (index 2) in the class tables from `from` up
// the chain; true when one is not nil (left on the stack), else nothing is
// left. Never raises.
bool findInTables(lua_State* L, const ClassInfo* from) {
    // The reads are raw because a class table has a metatable of its own, whose __index could run
    // a static getter or raise. Only nil counts as missing: a field set to false is found.
    for (const ClassInfo* c = from; c; c = c->base) {
        c->pushTable(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            lua_remove(L, -2);
            return true;
        }
        lua_pop(L, 2);
    }
    return false;
}

// Runs one accessor form of a variable as an entry; a plain form needs no
// level of its own, since nothing waits to be pushed (see lua_entry.h).
int runAccessor(lua_State* L, const Variable& variable, const Form& form, int base) {
    // The error is raised with lua_error only after runGuarded has returned, so that the jump does
    // not skip destructors of the C++ frames that ran the form.
    if (form.plain()) {
        const int count = detail::runGuarded(L, [&variable, &form, base](lua_State* S) {
            return form.invoke(S, base, variable.site, nullptr);
        });
        return count == detail::kRaiseError ? lua_error(L) : count;
    }
    return runEntry(L, *variable.entries,
                    [&variable, &form, base](lua_State* S, PendingResult& out) {
                        return form.invoke(S, base, variable.site, &out);
                    });
}

int runGetter(lua_State* L, const Variable& variable, int base) {
    return runAccessor(L, variable, *variable.get, base);
}

// A variable's getter (self) and setter (self, value) as C functions.
int variableGet(lua_State* L) {
    return runGetter(L, *static_cast<const Variable*>(lua_touserdata(L, lua_upvalueindex(1))), 1);
}

int variableSet(lua_State* L) {
    const auto& variable = *static_cast<const Variable*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The set form is not null here: makeAccessors creates this closure only for a variable that
    // has one.
    return runAccessor(L, variable, *variable.set, 1);
}

bool isOfClass(const ClassInfo* objectClass, const ClassInfo* cls);

// An engine object handed to Lua before the class of its own type was
// registered (a type declared for registration on first use) goes as a base
// class. When a member is missing on that base, the object's own class is
// registered and the object (at index 1) takes it: true then.
bool takeOwnClass(lua_State* L) {
    BoundObject* bound = toBoundObject(L, 1);
    Object* object = bound && bound->cls->engine ? bound->engineObject() : nullptr;
    // False once the class is the object's exact type. This ends the retries in
    // indexBeyondVariables and instanceNewIndex: after a successful switch the same object cannot
    // switch again.
    if (!object || bound->cls->type == std::type_index(typeid(*object)))
        return false;
    ClassRegistry* registry = ClassRegistry::of(L);
    const ClassInfo* own = nullptr;
    // exactClassOf may call the registration source, which can throw. Running it as an entry turns
    // the exception into a Lua error; the answer comes back through own, so no results are
    // returned.
    runEntry<false>(L, *bound->cls->entries, [registry, object, &own](lua_State*, PendingResult&) {
        own = registry->exactClassOf(*object);
        return 0;
    });
    // A class that does not have the present one in its base chain is refused, since switching to
    // it would take away members the object has offered so far.
    if (!own || !isOfClass(own, bound->cls))
        return false;
    // The class pointer and the metatable change together, because the error texts and type checks
    // use the one and Lua's lookups the other.
    bound->cls = own;
    own->pushTable(L);
    lua_setmetatable(L, 1);
    return true;
}

// After the class's own table and its variables: the base classes' tables,
// then (for an object that takes its own class now) the lookup again, then
// indexers, else nil.
int indexBeyondVariables(lua_State* L, const ClassInfo* cls) {
    if (findInTables(L, cls->base))
        return 1;
    // The two calls before leave the stack as it was when they fail or switch, so the key is still
    // on top. lua_gettable consumes it and starts the whole lookup again with the new metatable.
    if (takeOwnClass(L)) {
        lua_gettable(L, 1);
        return 1;
    }
    // The nearest indexer whose form matches the arguments wins. One that does not match is passed
    // over, so a base class can still answer for it.
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (c->indexer.get && c->indexer.get->matches(L, 1))
            return runGetter(L, c->indexer, 1);
    }
    lua_pushnil(L);
    return 1;
}

#if defined(KEEL_LUA_luajit)
// The C part of LuaJIT's __index (behind the own table and the getters).
int instanceIndexFallback(lua_State* L) {
    lua_settop(L, 2);
    return indexBeyondVariables(L, upvalueClass(L));
}
#else
// The whole __index as one C function (upvalues: the class, its table, its
// flattened variables): the own table, the variables along the chain, the
// base classes' tables, the indexers.
int instanceIndex(lua_State* L) {
    // Methods first, with as few calls as can be: most lookups end here. A
    // missing key reads as nil, so fewer values than two are safe too.
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    if (lua_type(L, -1) != LUA_TNIL)
        return 1;
    // Drops the nil just read and any extra arguments, so that forms and fallbacks see exactly
    // self and key.
    lua_settop(L, 2);
    const ClassInfo* cls = upvalueClass(L);
    if (const Variable* variable = cls->variableAt(L, 2))
        return runGetter(L, *variable, 1);
    return indexBeyondVariables(L, cls);
}
#endif

[[noreturn]] void readOnly(const ClassInfo& cls, std::string_view key) {
    throw LuaError("variable '" + std::string(key) + "' of " + cls.name + " is read-only");
}

// __newindex (for LuaJIT behind the setters; upvalues: the class and its
// flattened variables): a variable along the chain, else the indexers.
int instanceNewIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    // Metamethods can also be called by hand with another number of arguments; the code below
    // relies on self, key and value at 1 to 3.
    if (lua_gettop(L) != 3)
        lua_settop(L, 3);
    const Variable* variable = cls->variableAt(L, 2);
    // The assignment starts over with the new class's __newindex, which sees that class's own
    // variables. The key and value are still on top, as lua_settable expects.
    if (!variable && takeOwnClass(L)) {
        lua_settable(L, 1);
        return 0;
    }
    return runEntry(L, *cls->entries, [cls, variable](lua_State* S, PendingResult& out) {
        if (variable) {
            // Read-only variables end here for LuaJIT as well: they have no entry in the setters
            // table, so the Lua part passes them on.
            if (!variable->set)
                readOnly(*cls, detail::stringAt(S, 2));
            // Moves the value onto the key's place, as a setter takes only self and value: for
            // button.width = 5 the stack goes from (button, "width", 5) to (button, 5).
            lua_replace(S, 2);
            return variable->set->invoke(S, 1, variable->site, &out);
        }
        // Here the key stays, since an indexer's form takes self, key and value.
        for (const ClassInfo* c = cls; c; c = c->base) {
            if (c->indexer.set && c->indexer.set->matches(S, 1))
                return c->indexer.set->invoke(S, 1, c->indexer.site, &out);
        }
        throw LuaError("cannot set " + keyText(S, 2) + " on a " + cls->name);
    });
}

// Raises (through an entry) the error for a class table's metamethod called
// on something that is no table.
int badClassSelf(lua_State* L, const ClassInfo* cls, const char* metamethod) {
    return runEntry(L, *cls->entries, [cls, metamethod](lua_State* S, PendingResult&) -> int {
        throw LuaError("bad self for " + cls->name + "." + metamethod +
                       " (class table expected, got " + describe(S, 1) + ")");
    });
}

int staticIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    lua_settop(L, 2);
    if (!lua_istable(L, 1))
        return badClassSelf(L, cls, "__index");
    // The class's own table is skipped because __index runs only after a raw miss in it. Each
    // class's table comes before its statics, and both before those of the next base, so a static
    // of a derived class hides a base's function of the same name.
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (c != cls) {
            c->pushTable(L);
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            // Returning without tidying the stack is fine: Lua takes only the topmost value as the
            // one result.
            if (!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 2);
        }
        // Statics have no self, so the form's arguments start at 3, above the class table and the
        // key; a getter finds none there.
        if (const Variable* variable = findOwnStatic(L, c))
            return runGetter(L, *variable, 3);
    }
    lua_pushnil(L);
    return 1;
}

// Runs under protectedRun with the table, key and value as its only stack slots. lua_rawset can
// raise, for example on a nil key or when memory runs out.
int rawSet(lua_State* L, void*) {
    lua_rawset(L, 1);
    return 0;
}

int staticNewIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    lua_settop(L, 3);
    return runEntry(L, *cls->entries, [cls](lua_State* S, PendingResult& out) {
        const Variable* variable = nullptr;
        // The search goes up the chain, so assigning through a derived class to a static of its
        // base sets the base's variable instead of adding a field that would hide it.
        for (const ClassInfo* c = cls; c && !variable; c = c->base)
            variable = findOwnStatic(S, c);
        if (variable) {
            if (!variable->set)
                readOnly(*cls, detail::stringAt(S, 2));
            // The value stays at index 3, where the form starts reading; the class table and key
            // below it are no part of the arguments.
            return variable->set->invoke(S, 3, variable->site, &out);
        }
        // Scripts may add their own fields to class tables.
        if (!lua_istable(S, 1)) {
            throw LuaError("bad self for " + cls->name + ".__newindex (class table expected, got " +
                           describe(S, 1) + ")");
        }
        // An unknown name is written raw into the table at index 1. A plain assignment would call
        // this metamethod again without end.
        if (protectedRun(S, rawSet, nullptr, 3, 0) != 0)
            throw LuaError(popErrorText(S));
        return 0;
    });
}

int pushClassName(lua_State* L, const ClassInfo* const& cls) {
    lua_pushlstring(L, cls->name.data(), cls->name.size());
    return 1;
}

bool isOfClass(const ClassInfo* objectClass, const ClassInfo* cls) {
    // Starts at the object's class itself, so a class counts as its own; a null objectClass gives
    // false.
    for (const ClassInfo* c = objectClass; c; c = c->base) {
        if (c == cls)
            return true;
    }
    return false;
}

int objectToString(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    lua_settop(L, 1);
    return runEntry(L, *cls->entries, [cls](lua_State* S, PendingResult& out) {
        const BoundObject* bound = toBoundObject(S, 1);
        // The upvalue is the class whose metatable this is. The check keeps a toText from being
        // run on something else when a script calls the metamethod by hand.
        if (!bound || !isOfClass(bound->cls, cls)) {
            throw LuaError("bad self for " + cls->name + ".__tostring (" + cls->name +
                           " expected, got " + describe(S, 1) + ")");
        }
        // A destroyed object gives nil instead of text, before any toText could touch it.
        if (bound->dead()) {
            lua_pushnil(S);
            return 1;
        }
        for (const ClassInfo* c = cls; c; c = c->base) {
            if (c->toText) {
                // The text is not pushed here: it goes into the pending result, which the entry
                // pushes later, hence the return of 0. The nearest toText along the chain wins,
                // and without one the class name is used.
                out.emplaceText([c, S] { return c->toText(S, 1); });
                return 0;
            }
        }
        out.emplace<const ClassInfo*, &pushClassName>([cls] { return cls; });
        return 0;
    });
}

// Must be given an absolute table index, since a relative one would shift once the closure is
// pushed. The pointer becomes upvalue 1, where upvalueClass reads it.
void setClosure(lua_State* L, int table, const char* name, lua_CFunction fn, const void* up) {
    lua_pushlightuserdata(L, const_cast<void*>(up));
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, table, name);
}

// Leaves on the stack the table that holds the last part of a dotted global
// path (creating the tables between), and sets last to that part.
void pushPathParent(lua_State* L, std::string_view path, std::string_view* last) {
    // For "game.ui.Button" the loop steps through "game" and "ui", leaves the ui table on the
    // stack and sets last to "Button". A path without a dot leaves the globals table itself.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos;
         dot = path.find('.', start)) {
        const std::string_view part = path.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        // Anything at this name that is not a table, nil included, is replaced by a new table.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            // The stack is then parent, new table, name, copy of the table, so -4 is the parent.
            // The new table itself stays for the next step.
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        start = dot + 1;
    }
    *last = path.substr(start);
}

// Carries arguments into the functions run under protectedRun and results out of them. The
// references start as LUA_NOREF; a library uses only path and ref, with cls null.
struct TableJob {
    ClassInfo* cls;
    std::string_view path;
    int ref = LUA_NOREF;
    int variablesRef = LUA_NOREF;
    int gettersRef = LUA_NOREF;
    int settersRef = LUA_NOREF;
    int staticsRef = LUA_NOREF;
    bool directIndex = false;
    int standInRef = LUA_NOREF;
};

// __newindex, __tostring and __eq or __gc of an objects' metatable.
void setObjectMetamethods(lua_State* L, int table, const ClassInfo* cls) {
#if !defined(KEEL_LUA_luajit)
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushcclosure(L, instanceNewIndex, 1);
    lua_setfield(L, table, "__newindex");
#endif
    setClosure(L, table, "__tostring", objectToString, cls);
    // Engine objects are held by id only and have nothing to release, so they need no __gc. Plain
    // objects' boxes may hold an owner, which collectBound lets go.
    if (cls->engine) {
        pushRegistryValue(L, &equalityKey);
        lua_setfield(L, table, "__eq");
    } else {
        pushRegistryValue(L, &collectorKey);
        lua_setfield(L, table, "__gc");
    }
}

#if !defined(KEEL_LUA_luajit)
// The C __index of cls's objects; classTable: its stack index.
void pushInstanceIndex(lua_State* L, const ClassInfo* cls, int classTable) {
    // The order is fixed: upvalueClass reads the class from upvalue 1, and instanceIndex reads its
    // methods from upvalue 2.
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushvalue(L, classTable);
    lua_pushcclosure(L, instanceIndex, 2);
}

struct IndexJob {
    const ClassInfo* cls;
    bool direct;
};

int setInstanceIndex(lua_State* L, void* data) {
    const auto* job = static_cast<IndexJob*>(data);
    job->cls->pushTable(L);
    const int table = lua_gettop(L);
    // With the table as its own __index, Lua finds methods without calling C. A miss then goes to
    // the class table's metatable, whose staticIndex still finds the base classes' functions.
    if (job->direct)
        lua_pushvalue(L, table);
    else
        pushInstanceIndex(L, job->cls, table);
    lua_setfield(L, table, "__index");
    return 0;
}
#endif

int buildClassTable(lua_State* L, void* data) {
    auto* job = static_cast<TableJob*>(data);
    const ClassInfo* cls = job->cls;
    lua_newtable(L);
    const int table = lua_gettop(L);
    // The tables start empty. flattenVariable fills the first three and setTableEntry the statics,
    // all reached by these references.
    for (int* ref : {&job->variablesRef, &job->gettersRef, &job->settersRef, &job->staticsRef}) {
        lua_newtable(L);
        *ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
#if defined(KEEL_LUA_luajit)
    pushRegistryValue(L, &accessFactoryKey);
    lua_pushvalue(L, table);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->gettersRef);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushcclosure(L, instanceIndexFallback, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->settersRef);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushcclosure(L, instanceNewIndex, 1);
    // The factory returns index and then newIndex, so newIndex is on top and is stored first.
    lua_call(L, 5, 2);
    lua_setfield(L, table, "__newindex");
    lua_setfield(L, table, "__index");
    setObjectMetamethods(L, table, cls);
#else
    // A new class has no variables yet: its objects find methods in the
    // table itself (refreshIndex changes that when variables come).
    lua_pushvalue(L, table);
    lua_setfield(L, table, "__index");
    job->directIndex = true;
    setObjectMetamethods(L, table, cls);
    lua_newtable(L);
    const int standIn = lua_gettop(L);
    pushInstanceIndex(L, cls, table);
    lua_setfield(L, standIn, "__index");
    setObjectMetamethods(L, standIn, cls);
    job->standInRef = luaL_ref(L, LUA_REGISTRYINDEX);
#endif
    // This metatable belongs to the class table itself and serves accesses such as Class.name,
    // after a raw miss in the table.
    lua_newtable(L);
    const int statics = lua_gettop(L);
    setClosure(L, statics, "__index", staticIndex, cls);
    setClosure(L, statics, "__newindex", staticNewIndex, cls);
    lua_setmetatable(L, table);
    // Popping the parent leaves the class table on top again, where luaL_ref takes it below.
    if (!job->path.empty()) {
        std::string_view last;
        pushPathParent(L, job->path, &last);
        lua_pushlstring(L, last.data(), last.size());
        lua_pushvalue(L, table);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    job->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int buildLibraryTable(lua_State* L, void* data) {
    auto* job = static_cast<TableJob*>(data);
    std::string_view last;
    pushPathParent(L, job->path, &last);
    lua_pushlstring(L, last.data(), last.size());
    lua_rawget(L, -2);
    // A table already at this path is kept and extended, so several binders can add to one
    // library. buildClassTable differs: it puts its new table over whatever the name held.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlstring(L, last.data(), last.size());
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    job->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

struct MemberJob {
    int tableRef;
    std::string_view name;
    lua_CFunction entry;
    const void* upvalue;
};

// table[name] = a C closure of entry with upvalue, or (null entry) the light
// userdata upvalue itself.
int setTableEntry(lua_State* L, void* data) {
    auto* job = static_cast<MemberJob*>(data);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->tableRef);
    lua_pushlstring(L, job->name.data(), job->name.size());
    if (job->entry) {
        // A full userdata: reading it back costs less than decoding a light
        // userdata, and it holds the entry state beside the record.
        const auto* record = static_cast<const FunctionRecord*>(job->upvalue);
        new (lua_newuserdata(L, sizeof(detail::FunctionUpvalue)))
            detail::FunctionUpvalue{record, record->entries};
        lua_pushcclosure(L, job->entry, 1);
    } else {
        // Used for statics, whose Variable pointer findOwnStatic reads back with lua_touserdata.
        lua_pushlightuserdata(L, const_cast<void*>(job->upvalue));
    }
    lua_rawset(L, -3);
    return 0;
}

void runOrThrow(lua_State* L, ProtectedFn fn, void* data) {
    // A Lua error raised straight through the binder's C++ frames could skip their destructors, so
    // table work goes through here and fails as an exception.
    if (protectedRun(L, fn, data, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

}  // namespace

// ---- conversions support -----------------------------------------------------

namespace detail {

std::string registeredName(lua_State* L, std::type_index type) {
    const ClassRegistry* registry = ClassRegistry::of(L);
    // Used for texts only, so an unknown type or a state without a registry gives "object" instead
    // of failing.
    const ClassInfo* cls = registry ? registry->find(type) : nullptr;
    return cls ? cls->name : "object";
}

// The view points into memory owned by Lua and is good only while the string is still referenced
// there. A number at the index is turned into a string in place; other types give an empty view.
std::string_view stringAt(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

void createClassTable(lua_State* L, ClassInfo& cls, std::string_view path) {
    TableJob job{&cls, path};
    runOrThrow(L, buildClassTable, &job);
    // The results are copied only after the build has succeeded, so a failure leaves the class's
    // references as they were.
    cls.tableRef = job.ref;
    cls.variablesRef = job.variablesRef;
    cls.gettersRef = job.gettersRef;
    cls.settersRef = job.settersRef;
    cls.staticsRef = job.staticsRef;
    cls.directIndex = job.directIndex;
    cls.standInRef = job.standInRef;
}

int createLibraryTable(lua_State* L, std::string_view path) {
    TableJob job{nullptr, path};
    runOrThrow(L, buildLibraryTable, &job);
    return job.ref;
}

void setMemberFunction(lua_State* L, int tableRef, std::string_view name, lua_CFunction entry,
                       const FunctionRecord* record) {
    MemberJob job{tableRef, name, entry, record};
    runOrThrow(L, setTableEntry, &job);
}

[[noreturn]] void throwNoOverload(int count) {
    throw LuaError("no overload for method takes '" + std::to_string(count) + "' arguments");
}

[[noreturn]] void throwInvalidArguments(const CallSite& site) {
    throw LuaError("invalid arguments to method: " + site.className + "." + site.member);
}

}  // namespace detail

// ---- call sites ----------------------------------------------------------------

namespace {
const CallSite* siteOfRunningFunction(lua_State* L) {
    return &detail::runningRecord(L)->site;
}
}  // namespace

// A site without names, shared by functions that learn who they are only when called: badArgument
// follows resolve to the record of the running function and reports that record's names.
const CallSite upvalueSite{"", "", CallSite::Kind::Method, &siteOfRunningFunction};

void CallSite::badArgument(lua_State* L, int index, std::string_view expected) const {
    // The resolved site throws, so control does not come back to the nameless texts below.
    if (resolve)
        resolve(L)->badArgument(L, index, expected);
    const std::string got = describe(L, index);
    if (kind == Kind::Variable && index == 1) {
        // An instance variable reached with something else than an object.
        throw LuaError("bad self for '" + member + "' of " + className + " (" +
                       std::string(expected) + " expected, got " + got + ")");
    }
    if (kind == Kind::Variable) {
        throw LuaError("invalid value for '" + member + "' of " + className + " (" +
                       std::string(expected) + " expected, got " + got + ")");
    }
    throw LuaError("bad argument #" + std::to_string(index) + " to '" + className + "." + member +
                   "' (" + std::string(expected) + " expected, got " + got + ")");
}

void CallSite::destroyedObject(std::string_view cls) const {
    if (kind == Kind::Variable)
        throw LuaError("attempt to index " + member + " on a nil value");
    throw LuaError("attempt to call " + member + " on a destroyed " + std::string(cls));
}

// ---- classes ---------------------------------------------------------------------

bool ClassInfo::derivesFrom(std::type_index target) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        if (c->type == target)
            return true;
    }
    return false;
}

void* ClassInfo::castTo(void* pointer, std::type_index target) const {
    // The pointer is converted one step at a time, since a base part can lie at another address
    // than the whole object. To reach A from C with C : B : A, toBase runs twice. A missing toBase
    // or a null pointer ends the walk with null.
    for (const ClassInfo* c = this; c && pointer; c = c->base) {
        if (c->type == target)
            return pointer;
        pointer = c->toBase ? c->toBase(pointer) : nullptr;
    }
    return nullptr;
}

const Variable* ClassInfo::findVariable(std::string_view key) const {
    auto found = variables.find(key);
    return found == variables.end() ? nullptr : &found->second;
}

const Variable* ClassInfo::findStatic(std::string_view key) const {
    auto found = statics.find(key);
    return found == statics.end() ? nullptr : &found->second;
}

// ---- userdata ----------------------------------------------------------------------

void rawPushEngineObject(lua_State* L, Object* object, const ClassInfo* cls) {
    const ObjectId id = object->objectId();
    const int cache = pushCache(L);
    lua_rawgeti(L, cache, static_cast<int>(id.index));
    // The cache slot is only id.index, so the full id is compared as well: if index 7 now belongs
    // to another id, the old userdata is not handed out, and the new one takes over the slot.
    if (const BoundObject* cached = toBoundObject(L, -1); cached && cached->id == id) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
    bound->cls = cls;
    bound->id = id;
    // The class is only a base of the object's real type here. Where its __index is already the C
    // function, the normal metatable does the same job.
    if (cls->directIndex && cls->type != std::type_index(typeid(*object)))
        lua_rawgeti(L, LUA_REGISTRYINDEX, cls->standInRef);
    else
        cls->pushTable(L);
    lua_setmetatable(L, -2);
    // lua_rawseti consumes the copy, so the new userdata stays and is alone on top once the cache
    // table is removed.
    lua_pushvalue(L, -1);
    lua_rawseti(L, cache, static_cast<int>(id.index));
    lua_remove(L, cache);
}

BoundObject* rawPushPlainBox(lua_State* L, const void* identity, void* pointer,
                             const ClassInfo* cls, bool fresh) {
    // A fresh box skips the cache in both directions; its cached flag is false, so that cacheBox
    // can enter it later.
    if (fresh) {
        auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
        bound->cls = cls;
        bound->identity = identity;
        bound->cached = false;
        cls->pushTable(L);
        lua_setmetatable(L, -2);
        return bound;
    }
    const int cache = pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_rawget(L, cache);
    // The address alone is not enough: an object and its first base or member can share one. Class
    // and pointer must match too, else a new box takes over the entry.
    if (const BoundObject* cached = toBoundObject(L, -1);
        cached && cached->cls == cls && cached->pointer() == pointer) {
        lua_remove(L, cache);
        // Null tells the caller that the existing userdata is on the stack and needs nothing more.
        // For a new box the pointer given here has only been compared, not stored, so the caller
        // has to complete it.
        return nullptr;
    }
    lua_pop(L, 1);
    auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
    bound->cls = cls;
    bound->identity = identity;
    cls->pushTable(L);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
    return bound;
}

BoundObject* reservePlainBox(lua_State* L, const ClassInfo* cls) {
    auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
    bound->cls = cls;
    // The box has neither identity nor object yet and so cannot be in the cache. cacheBox enters
    // it once its identity is set.
    bound->cached = false;
    cls->pushTable(L);
    lua_setmetatable(L, -2);
    return bound;
}

namespace {
int cacheTop(lua_State* L, void* identity) {
    const int cache = pushCache(L);
    lua_pushlightuserdata(L, identity);
    lua_pushvalue(L, 1);
    lua_rawset(L, cache);
    return 0;
}
}  // namespace

void cacheBox(lua_State* L, int index, BoundObject& box) {
    // Works on a copy, so the caller's stack is unchanged afterwards. The box's identity must be
    // set before this call, and the flag changes only once the entry exists.
    lua_pushvalue(L, index);
    if (protectedRun(L, cacheTop, const_cast<void*>(box.identity), 1, 0) != 0)
        throw LuaError(popErrorText(L));
    box.cached = true;
}

void rawPushByteArray(lua_State* L, const ByteArray& bytes) {
    if (bytes.isNull()) {
        lua_pushnil(L);
        return;
    }
    // Byte arrays share this cache with the objects. An entry counts as a hit only if it is a byte
    // array box holding the same array.
    const int cache = pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(bytes.identity()));
    lua_rawget(L, cache);
    if (const ByteArray* cached = toByteArray(L, -1); cached && cached->sameArrayAs(bytes)) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    ByteArray& boxed = detail::rawPushNewByteArray(L);
    lua_pushlightuserdata(L, const_cast<void*>(bytes.identity()));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
    boxed = bytes;  // last: nothing after it raises
}

// ---- registry ----------------------------------------------------------------------

ClassRegistry::ClassRegistry(lua_State* L) : L_(L), entries_(std::make_unique<EntryState>()) {
    // Lua keeps the address of this registry from here on, so the object must stay in place for as
    // long as scripts use its classes.
    if (protectedRun(L, installShared, this, 0, 0) != 0)
        throw LuaError(popErrorText(L));
    detail::installEntryState(L, entries_.get());
    detail::prepareLeafCalls(L);
}

ClassRegistry* ClassRegistry::of(lua_State* L) {
    pushRegistryValue(L, &registryKey);
    // Null when no registry was installed in this state, as the missing key reads as nil.
    auto* registry = static_cast<ClassRegistry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return registry;
}

FunctionRecord& ClassRegistry::addFunction(FunctionRecord* record) {
    // Ownership is taken first, so the record is freed if adding it to the list throws. Lua keeps
    // its address, which stays the same when the vector grows.
    std::unique_ptr<FunctionRecord> owned(record);
    owned->entries = entries_.get();
    functions_.push_back(std::move(owned));
    return *functions_.back();
}

ClassInfo& ClassRegistry::addClass(const std::type_info& type, std::string name, bool engine) {
    if (byType_.contains(type))
        throw std::logic_error("class registered twice: " + name);
    // Each ClassInfo is allocated on its own, because closures, derived classes and boxes hold its
    // address while this vector grows.
    classes_.push_back(std::make_unique<ClassInfo>(std::move(name), type, engine));
    ClassInfo& cls = *classes_.back();
    cls.entries = entries_.get();
    byType_.emplace(type, &cls);
    // These caches also remember types for which nothing was found, and the new class may now be
    // the answer, so all of them are dropped.
    closest_.clear();
    byTypeInfo_.clear();
    lastType_ = nullptr;
    return cls;
}

const ClassInfo* ClassRegistry::find(const std::type_info& type) const {
    // Tried in order: the type asked for last, the address of the type_info, then the type itself.
    // One type can have several type_info objects in a program with shared libraries, so an
    // unknown address proves nothing and the last step compares types.
    if (&type == lastType_)
        return lastClass_;
    const ClassInfo* cls = nullptr;
    if (auto known = byTypeInfo_.find(&type); known != byTypeInfo_.end()) {
        cls = known->second;
    } else {
        cls = find(std::type_index(type));
        byTypeInfo_.emplace(&type, cls);
    }
    lastType_ = &type;
    lastClass_ = cls;
    return cls;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

namespace {

struct AccessorsJob {
    Variable* variable;
    bool replace;
};

// The variable's getter and setter closures, kept by registry references.
int makeAccessors(lua_State* L, void* data) {
    auto* job = static_cast<AccessorsJob*>(data);
    Variable& variable = *job->variable;
    // The name was added before: its old closures are released so that the Lua registry does not
    // keep them. luaL_unref ignores LUA_NOREF, so a variable without a setter needs no test.
    if (job->replace) {
        luaL_unref(L, LUA_REGISTRYINDEX, variable.getterRef);
        luaL_unref(L, LUA_REGISTRYINDEX, variable.setterRef);
    }
    variable.getterRef = variable.setterRef = LUA_NOREF;
    lua_pushlightuserdata(L, &variable);
    lua_pushcclosure(L, variableGet, 1);
    variable.getterRef = luaL_ref(L, LUA_REGISTRYINDEX);
    if (variable.set) {
        lua_pushlightuserdata(L, &variable);
        lua_pushcclosure(L, variableSet, 1);
        variable.setterRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return 0;
}

struct FlattenJob {
    const ClassInfo* cls;
    std::string_view name;
    const Variable* variable;   // nearest along the chain, or null
    const char* key = nullptr;  // out: the interned name, kept alive by the tables
};

void setOrClear(lua_State* L, int tableRef, std::string_view name, bool present, auto pushValue) {
    // pushValue must push exactly one value. Assigning nil instead removes the name from the
    // table.
    lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef);
    lua_pushlstring(L, name.data(), name.size());
    if (present)
        pushValue();
    else
        lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Writes the nearest variable of a name into a class's flattened tables.
int flattenVariable(lua_State* L, void* data) {
    auto* job = static_cast<FlattenJob*>(data);
    const Variable* v = job->variable;
    setOrClear(L, job->cls->variablesRef, job->name, v != nullptr,
               [L, v] { lua_pushlightuserdata(L, const_cast<Variable*>(v)); });
    setOrClear(L, job->cls->gettersRef, job->name, v != nullptr,
               [L, v] { lua_rawgeti(L, LUA_REGISTRYINDEX, v->getterRef); });
    // A read-only variable gets no setter entry, so an assignment falls through to
    // instanceNewIndex, which still finds the variable and reports it as read-only.
    setOrClear(L, job->cls->settersRef, job->name, v && v->set,
               [L, v] { lua_rawgeti(L, LUA_REGISTRYINDEX, v->setterRef); });
    // Pushing the name again yields the same interned string that the tables hold as their key,
    // and so the same address. flatten compares only that address.
    lua_pushlstring(L, job->name.data(), job->name.size());
    job->key = lua_tostring(L, -1);
    lua_pop(L, 1);
    return 0;
}

}  // namespace

void ClassRegistry::addVariable(ClassInfo& cls, bool isStatic, std::string_view name,
                                std::unique_ptr<Form> get, std::unique_ptr<Form> set) {
    auto& variables = isStatic ? cls.statics : cls.variables;
    // Adding a name again reuses its Variable in place, so the pointers that Lua and derived
    // classes already hold now lead to the new forms.
    const auto [at, added] = variables.try_emplace(std::string(name));
    Variable& variable = at->second;
    variable.site = CallSite{cls.name, std::string(name), CallSite::Kind::Variable};
    variable.get = std::move(get);
    variable.set = std::move(set);
    variable.entries = entries_.get();
    // Statics are not flattened into derived classes: staticIndex and staticNewIndex walk the
    // chain on each access.
    if (isStatic) {
        MemberJob job{cls.staticsRef, name, nullptr, &variable};
        runOrThrow(L_, setTableEntry, &job);
        refreshIndex(cls);
        return;
    }
    AccessorsJob accessors{&variable, !added};
    runOrThrow(L_, makeAccessors, &accessors);
    // Derived classes have flattened copies, so they are updated too. One that declares the same
    // name keeps its own variable, because flatten takes the nearest.
    for (const auto& c : classes_) {
        if (isOfClass(c.get(), &cls))
            flatten(*c, name);
    }
    refreshIndex(cls);
}

void ClassRegistry::indexerChanged(ClassInfo& cls) {
    refreshIndex(cls);
}

void ClassRegistry::refreshIndex([[maybe_unused]] const ClassInfo& changed) {
#if !defined(KEEL_LUA_luajit)
    for (const auto& c : classes_) {
        if (!isOfClass(c.get(), &changed))
            continue;
        // Statics too: the class table's own __index would show them.
        bool direct = c->variableKeys.empty();
        // A single indexer or static anywhere along the chain rules out the direct form. An
        // indexer has to be asked by instanceIndex, which the direct form never calls.
        for (const ClassInfo* along = c.get(); along && direct; along = along->base)
            direct = !along->indexer.get && !along->indexer.set && along->statics.empty();
        // Lua is touched only for classes whose form really changes, so most additions cost just
        // this comparison.
        if (direct == c->directIndex)
            continue;
        IndexJob job{c.get(), direct};
        runOrThrow(L_, setInstanceIndex, &job);
        c->directIndex = direct;
    }
#endif
}

void ClassRegistry::baseChanged(ClassInfo& cls) {
    for (const auto& c : classes_) {
        if (!isOfClass(c.get(), &cls))
            continue;
        // The names of the whole chain are written again, not only those of the new base. A name
        // that occurs in several classes is flattened more than once with the same result.
        for (const ClassInfo* along = c.get(); along; along = along->base) {
            for (const auto& [name, variable] : along->variables)
                flatten(*c, name);
        }
    }
    refreshIndex(cls);
}

void ClassRegistry::flatten(const ClassInfo& cls, std::string_view name) {
    FlattenJob job{&cls, name, nullptr};
    // Stops at the first class that has the name, so a derived variable hides its base's.
    for (const ClassInfo* c = &cls; c && !job.variable; c = c->base)
        job.variable = c->findVariable(name);
    runOrThrow(L_, flattenVariable, &job);
    // Lua strings are interned: the key's address names it. The variables
    // table keeps the key alive while it is listed here.
    auto& keys = const_cast<ClassInfo&>(cls).variableKeys;
    auto found = std::find_if(keys.begin(), keys.end(),
                              [&job](const auto& entry) { return entry.first == job.key; });
    if (found != keys.end()) {
        if (job.variable)
            found->second = job.variable;
        else
            keys.erase(found);
    } else if (job.variable) {
        keys.emplace_back(job.key, job.variable);
    }
}

const ClassInfo* ClassRegistry::classForObject(const Object& object,
                                               std::type_index staticType) const {
    // The registered class of the exact type is best, then the deepest registered one that accepts
    // the object, and the static type last. This does not ask the source for a missing class; that
    // waits until takeOwnClass needs it.
    if (const ClassInfo* exact = find(typeid(object)))
        return exact;
    if (const ClassInfo* closest = closestClass(object))
        return closest;
    return find(staticType);
}

const ClassInfo* ClassRegistry::exactClassOf(const Object& object) {
    const std::type_info& type = typeid(object);
    if (const ClassInfo* exact = find(type))
        return exact;
    // The second find can succeed because addClass clears the caches, where the first one has just
    // stored a miss.
    if (source_ && source_(std::type_index(type)))
        return find(type);
    return nullptr;
}

const ClassInfo* ClassRegistry::closestClass(const Object& object) const {
    const std::type_index type = typeid(object);
    if (auto known = closest_.find(type); known != closest_.end())
        return known->second;
    const ClassInfo* best = nullptr;
    int bestDepth = -1;
    // Depth is the number of bases above a class. If Node (0), Widget (1) and Button (2) all
    // accept the object, Button is chosen; at equal depth the class registered first stays.
    // Starting from -1 lets a class without a base win.
    for (const auto& cls : classes_) {
        if (!cls->accepts || !cls->accepts(object))
            continue;
        int depth = 0;
        for (const ClassInfo* c = cls->base; c; c = c->base)
            ++depth;
        if (depth > bestDepth) {
            best = cls.get();
            bestDepth = depth;
        }
    }
    // A null result is stored as well, so a type that no class accepts is not searched for on each
    // push.
    closest_.emplace(type, best);
    return best;
}

}  // namespace keel::platform
