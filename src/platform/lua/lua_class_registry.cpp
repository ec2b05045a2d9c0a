#include "platform/lua/lua_class_registry.h"

#include <new>
#include <stdexcept>
#include <string>

#include "platform/lua/lua_protect.h"
#include "platform/lua/lua_value.h"

namespace keel::platform {
namespace {

char registryKey;
char cacheKey;
char byteArrayMetaKey;
char equalityKey;
char collectorKey;
char indexFactoryKey;

struct ByteArrayBox {
    static constexpr std::uint64_t kMagic = 0x4b65656c42797431ull;

    std::uint64_t magic = kMagic;
    ByteArray bytes;
};

void pushRegistryValue(lua_State* L, void* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

const ClassInfo* upvalueClass(lua_State* L) {
    return static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// How a value is named in error texts.
std::string describe(lua_State* L, int index) {
    if (const BoundObject* bound = toBoundObject(L, index))
        return (bound->dead() ? "destroyed " : "") + bound->cls->name;
    if (toByteArray(L, index))
        return "byte array";
    return lua_typename(L, lua_type(L, index));
}

std::string keyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING)
        return std::string(detail::stringAt(L, index));
    return "a " + describe(L, index) + " key";
}

// ---- byte arrays -----------------------------------------------------------

ByteArray& selfBytes(lua_State* L) {
    ByteArray* bytes = toByteArray(L, 1);
    if (!bytes)
        throw LuaError("byte array expected");
    return *bytes;
}

std::size_t byteIndex(lua_State* L, const ByteArray& bytes, int keyIndex) {
    const std::int32_t index = toInt32(lua_tonumber(L, keyIndex));
    if (index < 0 || static_cast<std::size_t>(index) >= bytes.size()) {
        throw LuaError("byte array index " + std::to_string(index) + " out of range (length " +
                       std::to_string(bytes.size()) + ")");
    }
    return static_cast<std::size_t>(index);
}

int byteArrayIndex(lua_State* L) {
    const ByteArray& bytes = selfBytes(L);
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_pushnumber(L, bytes[byteIndex(L, bytes, 2)]);
    } else if (lua_type(L, 2) == LUA_TSTRING && detail::stringAt(L, 2) == "Length") {
        lua_pushnumber(L, static_cast<lua_Number>(bytes.size()));
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int byteArrayNewIndex(lua_State* L) {
    const ByteArray& bytes = selfBytes(L);
    if (lua_type(L, 2) != LUA_TNUMBER)
        throw LuaError("byte arrays take number indexes, not " + keyText(L, 2));
    if (lua_type(L, 3) != LUA_TNUMBER)
        throw LuaError("byte array values are numbers, not " + describe(L, 3) + " values");
    bytes[byteIndex(L, bytes, 2)] = toUint8(lua_tonumber(L, 3));
    return 0;
}

int byteArrayLength(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(selfBytes(L).size()));
    return 1;
}

int byteArrayToString(lua_State* L) {
    pushStringProtected(L, "ByteArray(" + std::to_string(selfBytes(L).size()) + ")");
    return 1;
}

int byteArrayCollect(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) >= sizeof(ByteArrayBox)) {
        auto* box = static_cast<ByteArrayBox*>(lua_touserdata(L, 1));
        if (box->magic == ByteArrayBox::kMagic) {
            box->bytes = ByteArray();
            box->magic = 0;
        }
    }
    return 0;
}

// ---- shared metamethods ----------------------------------------------------

int sharedEquality(lua_State* L) {
    const BoundObject* a = toBoundObject(L, 1);
    const BoundObject* b = toBoundObject(L, 2);
    if (!a || !a->cls->engine)
        throw LuaError("attempt to compare " + describe(L, 1) + " with an engine object");
    if (!b || !b->cls->engine)
        throw LuaError("attempt to compare an engine object with " + describe(L, 2));
    lua_pushboolean(L, a->id == b->id ? 1 : 0);
    return 1;
}

int collectBound(lua_State* L) {
    if (BoundObject* bound = toBoundObject(L, 1)) {
        bound->owner.reset();
        bound->pointer = nullptr;
        bound->magic = 0;
    }
    return 0;
}

void setFunction(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setfield(L, table, name);
}

// The objects' __index: a method (any value of the class table) is found by a
// plain table read, which the VM can compile; everything else (variables, base
// classes, indexers) goes to the class's C fallback.
constexpr char kIndexFactory[] = R"(
local rawget = rawget
return function(methods, fallback)
    return function(self, key)
        local found = rawget(methods, key)
        if found ~= nil then return found end
        return fallback(self, key)
    end
end
)";

int installShared(lua_State* L, void* registry) {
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

    lua_pushlightuserdata(L, &byteArrayMetaKey);
    lua_newtable(L);
    const int meta = lua_gettop(L);
    setFunction(L, meta, "__index", luaEntry<byteArrayIndex>);
    setFunction(L, meta, "__newindex", luaEntry<byteArrayNewIndex>);
    setFunction(L, meta, "__len", luaEntry<byteArrayLength>);
    setFunction(L, meta, "__tostring", luaEntry<byteArrayToString>);
    setFunction(L, meta, "__gc", luaEntry<byteArrayCollect>);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &equalityKey);
    lua_pushcfunction(L, luaEntry<sharedEquality>);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &collectorKey);
    lua_pushcfunction(L, luaEntry<collectBound>);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &indexFactoryKey);
    if (luaL_loadbuffer(L, kIndexFactory, sizeof(kIndexFactory) - 1, "=(class index)") != 0)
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

// The variable named by the string key at index 2, on the class or its bases
// (statics: the class variables); none for other keys.
const Variable* findInChain(lua_State* L, const ClassInfo* cls, bool statics) {
    if (lua_type(L, 2) != LUA_TSTRING)
        return nullptr;
    const std::string_view key = detail::stringAt(L, 2);
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (const Variable* variable = statics ? c->findStatic(key) : c->findVariable(key))
            return variable;
    }
    return nullptr;
}

int instanceIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    for (const ClassInfo* c = cls; c; c = c->base) {
        c->pushTable(L);
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    if (const Variable* variable = findInChain(L, cls, false))
        return variable->get->invoke(L, 1, variable->site);
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (c->indexer.get && c->indexer.get->matches(L, 1))
            return c->indexer.get->invoke(L, 1, c->indexer.site);
    }
    lua_pushnil(L);
    return 1;
}

[[noreturn]] void readOnly(const ClassInfo& cls, std::string_view key) {
    throw LuaError("variable '" + std::string(key) + "' of " + cls.name + " is read-only");
}

int instanceNewIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    if (const Variable* variable = findInChain(L, cls, false)) {
        if (!variable->set)
            readOnly(*cls, detail::stringAt(L, 2));
        lua_remove(L, 2);
        return variable->set->invoke(L, 1, variable->site);
    }
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (c->indexer.set && c->indexer.set->matches(L, 1))
            return c->indexer.set->invoke(L, 1, c->indexer.site);
    }
    throw LuaError("cannot set " + keyText(L, 2) + " on a " + cls->name);
}

int staticIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    const bool named = lua_type(L, 2) == LUA_TSTRING;
    for (const ClassInfo* c = cls; c; c = c->base) {
        if (c != cls) {
            c->pushTable(L);
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1))
                return 1;
            lua_pop(L, 2);
        }
        if (const Variable* variable = named ? c->findStatic(detail::stringAt(L, 2)) : nullptr)
            return variable->get->invoke(L, lua_gettop(L) + 1, variable->site);
    }
    lua_pushnil(L);
    return 1;
}

int rawSet(lua_State* L, void*) {
    lua_rawset(L, 1);
    return 0;
}

int staticNewIndex(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    if (const Variable* variable = findInChain(L, cls, true)) {
        if (!variable->set)
            readOnly(*cls, detail::stringAt(L, 2));
        lua_remove(L, 1);
        lua_remove(L, 1);
        return variable->set->invoke(L, 1, variable->site);
    }
    // Scripts may add their own fields to class tables.
    lua_settop(L, 3);
    if (protectedRun(L, rawSet, nullptr, 3, 0) != 0)
        throw LuaError(popErrorText(L));
    return 0;
}

int objectToString(lua_State* L) {
    const ClassInfo* cls = upvalueClass(L);
    const BoundObject* bound = toBoundObject(L, 1);
    if (bound && bound->dead()) {
        lua_pushnil(L);
        return 1;
    }
    for (const ClassInfo* c = cls; c && bound; c = c->base) {
        if (c->toText) {
            pushStringProtected(L, c->toText(L, 1));
            return 1;
        }
    }
    pushStringProtected(L, cls->name);
    return 1;
}

int memberCall(lua_State* L) {
    const auto* member = static_cast<const Member*>(lua_touserdata(L, lua_upvalueindex(1)));
    return member->dispatch(L);
}

void setClosure(lua_State* L, int table, const char* name, lua_CFunction fn, const void* up) {
    lua_pushlightuserdata(L, const_cast<void*>(up));
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, table, name);
}

// Leaves on the stack the table that holds the last part of a dotted global
// path (creating the tables between), and sets last to that part.
void pushPathParent(lua_State* L, std::string_view path, std::string_view* last) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos;
         dot = path.find('.', start)) {
        const std::string_view part = path.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        start = dot + 1;
    }
    *last = path.substr(start);
}

struct TableJob {
    ClassInfo* cls;
    std::string_view path;
    int ref;
};

int buildClassTable(lua_State* L, void* data) {
    auto* job = static_cast<TableJob*>(data);
    const ClassInfo* cls = job->cls;
    lua_newtable(L);
    const int table = lua_gettop(L);
    pushRegistryValue(L, &indexFactoryKey);
    lua_pushvalue(L, table);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
    lua_pushcclosure(L, luaEntry<instanceIndex>, 1);
    lua_call(L, 2, 1);
    lua_setfield(L, table, "__index");
    setClosure(L, table, "__newindex", luaEntry<instanceNewIndex>, cls);
    setClosure(L, table, "__tostring", luaEntry<objectToString>, cls);
    if (cls->engine) {
        pushRegistryValue(L, &equalityKey);
        lua_setfield(L, table, "__eq");
    } else {
        pushRegistryValue(L, &collectorKey);
        lua_setfield(L, table, "__gc");
    }
    lua_newtable(L);
    const int statics = lua_gettop(L);
    setClosure(L, statics, "__index", luaEntry<staticIndex>, cls);
    setClosure(L, statics, "__newindex", luaEntry<staticNewIndex>, cls);
    lua_setmetatable(L, table);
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
    const Member* member;
};

int buildMemberFunction(lua_State* L, void* data) {
    auto* job = static_cast<MemberJob*>(data);
    lua_rawgeti(L, LUA_REGISTRYINDEX, job->tableRef);
    lua_pushlstring(L, job->name.data(), job->name.size());
    lua_pushlightuserdata(L, const_cast<Member*>(job->member));
    lua_pushcclosure(L, luaEntry<memberCall>, 1);
    lua_rawset(L, -3);
    return 0;
}

void runOrThrow(lua_State* L, ProtectedFn fn, void* data) {
    if (protectedRun(L, fn, data, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

}  // namespace

// ---- conversions support -----------------------------------------------------

namespace detail {

std::string registeredName(lua_State* L, std::type_index type) {
    const ClassRegistry* registry = ClassRegistry::of(L);
    const ClassInfo* cls = registry ? registry->find(type) : nullptr;
    return cls ? cls->name : "object";
}

std::string_view stringAt(lua_State* L, int index) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return {text, length};
}

void createClassTable(lua_State* L, ClassInfo& cls, std::string_view path) {
    TableJob job{&cls, path, LUA_NOREF};
    runOrThrow(L, buildClassTable, &job);
    cls.tableRef = job.ref;
}

int createLibraryTable(lua_State* L, std::string_view path) {
    TableJob job{nullptr, path, LUA_NOREF};
    runOrThrow(L, buildLibraryTable, &job);
    return job.ref;
}

void setMemberFunction(lua_State* L, int tableRef, std::string_view name, const Member& member) {
    MemberJob job{tableRef, name, &member};
    runOrThrow(L, buildMemberFunction, &job);
}

}  // namespace detail

// ---- call sites ----------------------------------------------------------------

void CallSite::badArgument(lua_State* L, int index, std::string_view expected) const {
    const std::string got = describe(L, index);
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

int Member::dispatch(lua_State* L) const {
    const int count = lua_gettop(L);
    if (forms.size() == 1) {
        if (forms.front()->arity() != count)
            throw LuaError("no overload for method takes '" + std::to_string(count) +
                           "' arguments");
        return forms.front()->invoke(L, 1, site);
    }
    for (const auto& form : forms) {
        if (form->arity() == count && form->matches(L, 1))
            return form->invoke(L, 1, site);
    }
    throw LuaError("invalid arguments to method: " + site.className + "." + site.member);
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

BoundObject* toBoundObject(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(BoundObject))
        return nullptr;
    auto* bound = static_cast<BoundObject*>(lua_touserdata(L, index));
    return bound->magic == BoundObject::kMagic ? bound : nullptr;
}

ByteArray* toByteArray(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(ByteArrayBox))
        return nullptr;
    auto* box = static_cast<ByteArrayBox*>(lua_touserdata(L, index));
    return box->magic == ByteArrayBox::kMagic ? &box->bytes : nullptr;
}

void rawPushEngineObject(lua_State* L, Object* object, const ClassInfo* cls) {
    const ObjectId id = object->objectId();
    const int cache = pushCache(L);
    lua_rawgeti(L, cache, static_cast<int>(id.index));
    if (const BoundObject* cached = toBoundObject(L, -1); cached && cached->id == id) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
    bound->cls = cls;
    bound->id = id;
    cls->pushTable(L);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawseti(L, cache, static_cast<int>(id.index));
    lua_remove(L, cache);
}

BoundObject* rawPushPlainBox(lua_State* L, const void* identity, void* pointer,
                             const ClassInfo* cls) {
    const int cache = pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_rawget(L, cache);
    if (const BoundObject* cached = toBoundObject(L, -1);
        cached && cached->cls == cls && cached->pointer == pointer) {
        lua_remove(L, cache);
        return nullptr;
    }
    lua_pop(L, 1);
    auto* bound = new (lua_newuserdata(L, sizeof(BoundObject))) BoundObject();
    bound->cls = cls;
    bound->pointer = pointer;
    cls->pushTable(L);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(identity));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
    return bound;
}

void rawPushByteArray(lua_State* L, const ByteArray& bytes) {
    if (bytes.isNull()) {
        lua_pushnil(L);
        return;
    }
    const int cache = pushCache(L);
    lua_pushlightuserdata(L, const_cast<void*>(bytes.identity()));
    lua_rawget(L, cache);
    if (const ByteArray* cached = toByteArray(L, -1); cached && cached->sameArrayAs(bytes)) {
        lua_remove(L, cache);
        return;
    }
    lua_pop(L, 1);
    auto* box = new (lua_newuserdata(L, sizeof(ByteArrayBox))) ByteArrayBox();
    pushRegistryValue(L, &byteArrayMetaKey);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, const_cast<void*>(bytes.identity()));
    lua_pushvalue(L, -2);
    lua_rawset(L, cache);
    lua_remove(L, cache);
    box->bytes = bytes;  // last: nothing after it raises
}

// ---- registry ----------------------------------------------------------------------

ClassRegistry::ClassRegistry(lua_State* L) : L_(L) {
    if (protectedRun(L, installShared, this, 0, 0) != 0)
        throw LuaError(popErrorText(L));
}

ClassRegistry* ClassRegistry::of(lua_State* L) {
    pushRegistryValue(L, &registryKey);
    auto* registry = static_cast<ClassRegistry*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return registry;
}

ClassInfo& ClassRegistry::addClass(std::type_index type, std::string name, bool engine) {
    if (byType_.contains(type))
        throw std::logic_error("class registered twice: " + name);
    classes_.push_back(std::make_unique<ClassInfo>(std::move(name), type, engine));
    ClassInfo& cls = *classes_.back();
    byType_.emplace(type, &cls);
    closest_.clear();
    return cls;
}

const ClassInfo* ClassRegistry::find(std::type_index type) const {
    auto found = byType_.find(type);
    return found == byType_.end() ? nullptr : found->second;
}

Member& ClassRegistry::addMember(CallSite site) {
    members_.push_back(std::make_unique<Member>());
    members_.back()->site = std::move(site);
    return *members_.back();
}

const ClassInfo* ClassRegistry::classForObject(const Object& object,
                                               std::type_index staticType) const {
    if (const ClassInfo* exact = find(typeid(object)))
        return exact;
    if (const ClassInfo* closest = closestClass(object))
        return closest;
    return find(staticType);
}

const ClassInfo* ClassRegistry::closestClass(const Object& object) const {
    const std::type_index type = typeid(object);
    if (auto known = closest_.find(type); known != closest_.end())
        return known->second;
    const ClassInfo* best = nullptr;
    int bestDepth = -1;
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
    closest_.emplace(type, best);
    return best;
}

}  // namespace keel::platform
