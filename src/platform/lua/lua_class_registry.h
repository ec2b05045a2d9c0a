#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/byte_array.h"
#include "platform/lua/byte_array_lua.h"
#include "platform/lua/lua_api.h"
#include "platform/lua/lua_entry.h"
#include "platform/scene/object.h"

namespace keel::platform {

struct ClassInfo;

// Where a converted value is used: for error texts.
struct CallSite {
    enum class Kind { Method, Static, Constructor, Variable };

    std::string className;
    std::string member;
    Kind kind = Kind::Method;
    // Set on a site that stands for another one, known only at failure: the
    // site a failing conversion names (see upvalueSite).
    const CallSite* (*resolve)(lua_State* L) = nullptr;

    const CallSite& resolved(lua_State* L) const { return resolve ? *resolve(L) : *this; }

    // "bad argument #n to 'Class.member' (<expected> expected, got <type>)"; for
    // variables "invalid value for 'member' of Class (...)".
    [[noreturn]] void badArgument(lua_State* L, int index, std::string_view expected) const;
    // The object (of class cls) that a member is used on has been destroyed:
    // "attempt to call member on a destroyed cls", or for variables
    // "attempt to index member on a nil value".
    [[noreturn]] void destroyedObject(std::string_view cls) const;
    [[noreturn]] void destroyedObject(lua_State* L, std::string_view cls) const {
        resolved(L).destroyedObject(cls);
    }
};

// A call site standing for the one of the running bound function (the
// record in its first upvalue), read only when a conversion fails.
extern const CallSite upvalueSite;

// One form of a variable accessor or indexer: a fixed number of Lua values
// with a type test per value.
class Form {
public:
    // arity: the Lua values taken, the object included for instance members.
    // plain: the form gives nothing, numbers or booleans, so it never leaves
    // a pending result.
    Form(int arity, bool plain) : arity_(arity), plain_(plain) {}
    virtual ~Form() = default;
    int arity() const { return arity_; }
    bool plain() const { return plain_; }
    // Never raises, never throws.
    virtual bool matches(lua_State* L, int base) const = 0;
    // Converts the values at base.., calls; pushes plain results and leaves the
    // others in *result (see lua_entry.h; null for a plain form). Returns the
    // count of values it pushed.
    virtual int invoke(lua_State* L, int base, const CallSite& site,
                       PendingResult* result) const = 0;

private:
    int arity_;
    bool plain_;
};

// What the closure of a bound function points at: its call site (for error
// texts) and the VM's entry state. The callables live in the derived record.
struct FunctionRecord {
    CallSite site;  // first: upvalueSite reads it
    EntryState* entries = nullptr;
    // New of a plain class whose forms all make exactly that class's objects.
    const ClassInfo* newClass = nullptr;

    virtual ~FunctionRecord() = default;
};

struct Variable {
    CallSite site;
    std::unique_ptr<Form> get;  // (object) or () for statics
    std::unique_ptr<Form> set;  // (object, value) or (value); null: read-only
    EntryState* entries = nullptr;
    // Instance variables: registry references to C closures of get and set.
    int getterRef = LUA_NOREF;
    int setterRef = LUA_NOREF;
};

// A class registered in one VM. Its class table is the metatable of its objects.
struct ClassInfo {
    std::string name;
    std::type_index type;
    // The same type, for comparisons by address (no name compare).
    const std::type_info* typeInfo;
    bool engine = false;  // derived from platform::Object, held by weak handle
    const ClassInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;          // plain objects: this class's pointer to the base's
    bool (*accepts)(const Object&) = nullptr;  // engine objects: is it one of this class
    int tableRef = LUA_NOREF;
    // Lua tables by variable name: the nearest instance variable along the
    // chain (light userdata), its getter and its setter (C closures), and this
    // class's own statics (light userdata).
    int variablesRef = LUA_NOREF;
    int gettersRef = LUA_NOREF;
    int settersRef = LUA_NOREF;
    int staticsRef = LUA_NOREF;
    // Lua 5.1: while no class along the chain has variables (instance or
    // static) or an indexer, the objects' __index is the class table itself, so a method
    // is found without a C call (directIndex). An engine object handed to
    // Lua as this class while its own class is not built takes the stand-in
    // metatable instead, whose C __index can give it its own class.
    bool directIndex = false;
    int standInRef = LUA_NOREF;
    EntryState* entries = nullptr;
    // The nearest instance variable along the chain by the address of its
    // interned Lua name (the variables table keeps the names alive).
    std::vector<std::pair<const char*, const Variable*>> variableKeys;
    std::map<std::string, Variable, std::less<>> variables;
    std::map<std::string, Variable, std::less<>> statics;
    // obj[key] for keys that are no member: get (object, key), set (object, key, value).
    Variable indexer;
    std::function<std::string(lua_State*, int)> toText;

    ClassInfo(std::string n, const std::type_info& t, bool isEngine)
        : name(std::move(n)), type(t), typeInfo(&t), engine(isEngine) {}

    bool derivesFrom(std::type_index target) const;
    // Whether this class or a base along its chain is registered for exactly
    // target's type_info object. A fast test: false does not mean unrelated.
    bool chainHas(const std::type_info& target) const {
        for (const ClassInfo* c = this; c; c = c->base) {
            if (c->typeInfo == &target)
                return true;
        }
        return false;
    }
    // A plain object's pointer (as this class) as the target class; null if unrelated.
    void* castTo(void* pointer, std::type_index target) const;
    const Variable* findVariable(std::string_view key) const;
    // The instance variable named by the key at index, or null. Never raises.
    const Variable* variableAt(lua_State* L, int index) const {
        if (lua_type(L, index) != LUA_TSTRING)
            return nullptr;
        const char* key = lua_tolstring(L, index, nullptr);
        for (const auto& [name, variable] : variableKeys) {
            if (name == key)
                return variable;
        }
        return nullptr;
    }
    const Variable* findStatic(std::string_view key) const;
    void pushTable(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, tableRef); }
};

// The userdata of every bound object: an engine object by weak id, or a plain
// object owned by Lua through a shared pointer.
// Kept small: every object made by scripts allocates one.
struct BoundObject {
    static constexpr std::uint32_t kMagic = 0x4f6b6c31u;

    std::uint32_t magic = kMagic;
    // Plain objects: whether the userdata cache holds this userdata yet. A
    // new object made by New is cached only once C++ takes a shared pointer to
    // it: until then nothing but this userdata can hand it to Lua.
    bool cached = true;
    const ClassInfo* cls = nullptr;
    union {
        ObjectId id{};         // engine objects
        const void* identity;  // plain objects: the cache key (complete object)
    };
    // Plain objects: the owning pointer, pointing at the object typed as cls.
    std::shared_ptr<void> owner;

    void* pointer() const { return owner.get(); }

    // The live engine object, or null once it is destroyed.
    Object* engineObject() const { return ObjectTable::shared().find(id); }
    bool dead() const { return cls->engine && engineObject() == nullptr; }
};

// The userdata at index as a bound object, or null. Never raises.
// Only userdata have an address; of those, a light userdata has length 0.
inline BoundObject* toBoundObject(lua_State* L, int index) {
    auto* bound = static_cast<BoundObject*>(lua_touserdata(L, index));
    if (!bound || lua_objlen(L, index) < sizeof(BoundObject))
        return nullptr;
    return bound->magic == BoundObject::kMagic ? bound : nullptr;
}

// Pushes. These may raise: call them only inside a protected job.
void rawPushEngineObject(lua_State* L, Object* object, const ClassInfo* cls);
void rawPushByteArray(lua_State* L, const ByteArray& bytes);
// A box for a plain object, already cached and with its metatable, whose
// owner the caller fills (pointing at pointer); or the cached userdata
// (returns null then). fresh:
// the object is new and known to no other userdata, so the box is made at
// once and left out of the cache (see BoundObject::cached).
BoundObject* rawPushPlainBox(lua_State* L, const void* identity, void* pointer,
                             const ClassInfo* cls, bool fresh = false);
// Puts the userdata at index (a plain object's box) into the cache. Throws
// LuaError when out of memory.
void cacheBox(lua_State* L, int index, BoundObject& box);
// Pushes an empty box of cls, not cached, to be filled in. May raise.
BoundObject* reservePlainBox(lua_State* L, const ClassInfo* cls);

// Every class and library member of one VM.
class ClassRegistry {
public:
    explicit ClassRegistry(lua_State* L);
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    static ClassRegistry* of(lua_State* L);

    lua_State* state() const { return L_; }
    // Records a class (ClassBinder makes its table). Throws std::logic_error
    // for a type registered before.
    ClassInfo& addClass(const std::type_info& type, std::string name, bool engine);
    const ClassInfo* find(std::type_index type) const;
    const ClassInfo* find(const std::type_info& type) const;
    // Takes a bound function's record (made by new); it lives as long as
    // the registry.
    FunctionRecord& addFunction(FunctionRecord* record);
    // Adds a variable (or static) to cls; a later one of the same name
    // replaces it. Throws LuaError.
    void addVariable(ClassInfo& cls, bool isStatic, std::string_view name,
                     std::unique_ptr<Form> get, std::unique_ptr<Form> set);
    // Called when cls's base is set: its variable tables take the base's.
    void baseChanged(ClassInfo& cls);
    // Called when cls's indexer is set.
    void indexerChanged(ClassInfo& cls);
    EntryState& entries() { return *entries_; }
    // Every class registered so far, in registration order, read-only: for
    // listings of what scripts can reach (names, variables, statics, tables).
    std::vector<const ClassInfo*> registeredClasses() const {
        std::vector<const ClassInfo*> list;
        list.reserve(classes_.size());
        for (const auto& cls : classes_)
            list.push_back(cls.get());
        return list;
    }

    // The class to push an engine object as: its dynamic type when registered,
    // else the most derived registered class it is one of, else the static
    // type's. Null when there is none.
    const ClassInfo* classForObject(const Object& object, std::type_index staticType) const;

    // Registers on request the classes of types declared for registration on
    // first use (see DeclaredTypes): source(type) builds the class of type
    // when it is declared and not built yet, and says whether it is declared.
    using ClassSource = std::function<bool(std::type_index)>;
    void setClassSource(ClassSource source) { source_ = std::move(source); }
    // The class of the object's dynamic type, registered through the class
    // source when it is declared but not yet built; null when that type has
    // no class. Throws what the source throws.
    const ClassInfo* exactClassOf(const Object& object);

private:
    const ClassInfo* closestClass(const Object& object) const;
    // Lua 5.1: sets the __index of cls and the classes derived from it to
    // what their variables and indexers allow (see ClassInfo::directIndex).
    void refreshIndex(const ClassInfo& cls);
    void flatten(const ClassInfo& cls, std::string_view name);

    lua_State* L_;
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::type_index, ClassInfo*> byType_;
    mutable std::unordered_map<std::type_index, const ClassInfo*> closest_;
    // find() by the address of the type_info first: no hashing of names.
    mutable std::unordered_map<const std::type_info*, const ClassInfo*> byTypeInfo_;
    mutable const std::type_info* lastType_ = nullptr;
    mutable const ClassInfo* lastClass_ = nullptr;
    std::vector<std::unique_ptr<FunctionRecord>> functions_;
    std::unique_ptr<EntryState> entries_;
    ClassSource source_;
};

namespace detail {
// How a value is named in error texts: its class ("destroyed " first for a
// dead engine object), "byte array", or its Lua type.
std::string describeValue(lua_State* L, int index);
// A key in error texts: a text as it is, any other key as "a <value> key".
std::string describeKey(lua_State* L, int index);
// The upvalue of a bound function's closure.
struct FunctionUpvalue {
    const FunctionRecord* record;
    EntryState* entries;
};
inline const FunctionUpvalue& runningFunction(lua_State* L) {
    return *static_cast<const FunctionUpvalue*>(lua_touserdata(L, lua_upvalueindex(1)));
}
// The record of the bound function running now.
inline const FunctionRecord* runningRecord(lua_State* L) {
    return runningFunction(L).record;
}
// Creates the class table of cls (with its metatable for the statics) and,
// when path is not empty, stores it under that dotted global path. Throws
// LuaError.
void createClassTable(lua_State* L, ClassInfo& cls, std::string_view path);
// A plain table under the dotted global path (an existing one is kept);
// returns a registry reference to it. Throws LuaError.
int createLibraryTable(lua_State* L, std::string_view path);
// table[name] = a C closure of entry with the record as its upvalue. Throws
// LuaError.
void setMemberFunction(lua_State* L, int tableRef, std::string_view name, lua_CFunction entry,
                       const FunctionRecord* record);
}  // namespace detail

}  // namespace keel::platform
