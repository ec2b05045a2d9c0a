#pragma once

#include <string>

#include "platform/tween/tween_engine.h"

namespace keel {

class VeskRichText;

// Types endValue into the widget over duration seconds: a text tween in
// rich-text mode (a tag appears whole) from the widget's text at the start,
// with the widget in animation mode until the end text is written. Once the
// end text is written the tween writes nothing more, also when it is played
// again.
platform::Tween typewrite(VeskRichText& target, std::string endValue, float duration);

}  // namespace keel
