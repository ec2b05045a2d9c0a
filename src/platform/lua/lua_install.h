#pragma once

namespace keel::platform {

class Installer;

// The Lua global PreloadDic.
void installLua(Installer& installer);

}  // namespace keel::platform
