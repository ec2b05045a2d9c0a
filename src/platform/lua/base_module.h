#pragma once

namespace keel::platform {

class LuaVm;

// The base-library module: Base.Byte (MinValue, MaxValue, NewArray).
void registerBaseModule(LuaVm& vm);

}  // namespace keel::platform
