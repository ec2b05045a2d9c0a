#pragma once

namespace keel::platform {
class Installer;
}

namespace keel {

// The rich-text widget's component type and its Lua global VeskRichText.
void installRichText(platform::Installer& installer);

}  // namespace keel
