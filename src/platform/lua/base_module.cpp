/*
 * Registers the script class Base.Byte, whose array factory checks the requested length before it
 * makes the array.
 */
#include "platform/lua/base_module.h"

#include <cstddef>
#include <string>

#include "platform/core/byte_array.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_vm.h"

namespace keel::platform {

void registerBaseModule(LuaVm& vm) {
    struct ByteStatics {};
    // 64 << 20 is 67108864, and that length itself is still accepted.
    constexpr int kMaxArray = 64 << 20;
    ClassBinder<ByteStatics>(vm.classes(), "Base.Byte")
        .staticReadOnly("MinValue", [] { return 0; })
        .staticReadOnly("MaxValue", [] { return 255; })
        .staticFunction("NewArray", [](int length) {
            // The sign has to be tested before the cast below, which would turn -1 into a huge
            // size.
            if (length < 0 || length > kMaxArray)
                throw LuaError("a byte array of " + std::to_string(length) +
                               " bytes is outside 0.." + std::to_string(kMaxArray));
            return ByteArray(static_cast<std::size_t>(length));
        });
}

}  // namespace keel::platform
