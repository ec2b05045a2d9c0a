#include "platform/lua/object_bound_table.h"

#include "platform/lua/lua_class_registry.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {
namespace {

// The registry's table of every binding's record by binding, weak in its
// values: the records live only in their owners' environments.
char recordsKey;
// Marks a userdata environment as one of ours (a new userdata shares the
// environment of the function that made it, the globals table mostly).
char ownEnvironmentKey;

// Pushes the records table, or nil before any binding. Never raises.
void pushRecords(lua_State* L) {
    lua_pushlightuserdata(L, &recordsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the environment of the userdata at index when it is one of ours,
// else nil. Never raises.
void pushOwnEnvironment(lua_State* L, int owner) {
    lua_getfenv(L, owner);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, &ownEnvironmentKey);
    lua_rawget(L, -2);
    const bool own = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    if (!own) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// Removes key from the table on top (when it is a table), then pops it. Only
// a key that holds a value is set, which allocates nothing, so this runs in
// destructors and finalizers too. Never raises.
void forgetIn(lua_State* L, const void* key) {
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, const_cast<void*>(key));
        lua_rawget(L, -2);
        const bool held = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (held) {
            lua_pushlightuserdata(L, const_cast<void*>(key));
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

struct StoreJob {
    const void* key;
    const void* oldKey;  // or null
    int handlers;
};

// Stack: the owner's userdata, the table, one value per handler. Makes the
// record and puts it into the owner's environment and the records table.
int storeRecord(lua_State* L, void* data) {
    const auto* job = static_cast<const StoreJob*>(data);
    lua_createtable(L, job->handlers + 1, 0);
    const int record = lua_gettop(L);
    for (int i = 0; i <= job->handlers; ++i) {
        lua_pushvalue(L, 2 + i);
        lua_rawseti(L, record, 1 + i);
    }

    pushOwnEnvironment(L, 1);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, &ownEnvironmentKey);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
    }
    lua_pushlightuserdata(L, const_cast<void*>(job->key));
    lua_pushvalue(L, record);
    lua_rawset(L, -3);
    if (job->oldKey) {
        lua_pushlightuserdata(L, const_cast<void*>(job->oldKey));
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);

    pushRecords(L);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushlightuserdata(L, &recordsKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushlightuserdata(L, const_cast<void*>(job->key));
    lua_pushvalue(L, record);
    lua_rawset(L, -3);
    return 0;
}

void requirePlainObject(lua_State* L, int owner) {
    const BoundObject* object = toBoundObject(L, owner);
    if (!object || object->cls->engine || !object->pointer())
        throw LuaError("a bound table is kept by a plain object's Lua object");
}

}  // namespace

ObjectBoundTable::Binding::~Binding() {
    if (token->disposed)
        return;
    lua_State* L = token->state;
    pushRecords(L);
    forgetIn(L, this);
}

ObjectBoundTable::~ObjectBoundTable() = default;

void ObjectBoundTable::bind(const KeptTable& table, std::span<const std::string_view> names,
                            NonFunctions nonFunctions) {
    lua_State* L = table.L;
    requirePlainObject(L, table.owner);
    if (table.isNil()) {
        unbind(L, table.owner);
        return;
    }
    LuaVm* vm = LuaVm::of(L);
    if (!vm)
        throw LuaError("not a state of a Keel VM");
    auto binding = std::make_unique<Binding>(Binding{vm->token()});
    std::vector<bool> present(names.size());

    StackGuard guard(L);
    lua_pushvalue(L, table.owner);
    lua_pushvalue(L, table.index);
    detail::pushHandlers(L, lua_gettop(L), names, nonFunctions);
    for (std::size_t i = 0; i < names.size(); ++i)
        present[i] = !lua_isnil(L, -static_cast<int>(names.size() - i));
    StoreJob job{binding.get(), binding_.get(), static_cast<int>(names.size())};
    if (protectedRun(L, storeRecord, &job, static_cast<int>(names.size()) + 2, 0) != 0)
        throw LuaError(popErrorText(L));
    binding_ = std::move(binding);
    present_ = std::move(present);
}

void ObjectBoundTable::unbind(lua_State* L, int owner) {
    if (binding_ && !binding_->token->disposed) {
        pushOwnEnvironment(L, owner);
        forgetIn(L, binding_.get());
    }
    binding_.reset();
    present_.clear();
}

bool ObjectBoundTable::bound() const {
    lua_State* L = state();
    if (!L)
        return false;
    pushRecords(L);
    bool found = false;
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, binding_.get());
        lua_rawget(L, -2);
        found = lua_istable(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

bool ObjectBoundTable::has(std::size_t handler) const {
    return handler < present_.size() && present_[handler] && bound();
}

lua_State* ObjectBoundTable::state() const {
    return binding_ && !binding_->token->disposed ? binding_->token->state : nullptr;
}

int ObjectBoundTable::pushHandler(lua_State* L, const void* data) {
    const auto* callee = static_cast<const Callee*>(data);
    pushRecords(L);
    lua_pushlightuserdata(L, const_cast<Binding*>(callee->binding));
    lua_rawget(L, -2);
    lua_rawgeti(L, -1, static_cast<int>(callee->handler) + 2);
    lua_rawgeti(L, -2, 1);
    lua_remove(L, -3);
    lua_remove(L, -3);
    return 1;
}

}  // namespace keel::platform
