#pragma once

namespace keel::platform {

class Installer;

// The Lua global PreloadDic and the base-library module Base.
void installLua(Installer& installer);

}  // namespace keel::platform
