#pragma once

#include "platform/core/byte_array.h"
#include "platform/lua/lua_api.h"

namespace keel::platform {

// The byte array at index (a byte array userdata), or null. Never raises.
ByteArray* toByteArray(lua_State* L, int index);
// The byte array in a userdata's payload, or null when the payload is no byte
// array's. Reads the payload's first word only.
ByteArray* byteArrayInBox(void* payload);
// Pushes the metatable of byte array userdata. Never raises.
void pushByteArrayMetatable(lua_State* L);

namespace detail {
// Stores the byte arrays' metatable in the VM's registry: zero-based number
// indexes, Length, # and tostring. May raise: only inside a protected job.
void installByteArrayMetatable(lua_State* L);
// Pushes a new byte array userdata with that metatable and returns its
// array, null, for the caller to fill once nothing more can raise. May raise.
ByteArray& rawPushNewByteArray(lua_State* L);
}  // namespace detail

}  // namespace keel::platform
