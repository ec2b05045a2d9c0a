#include "rich_text/typewriter.h"

#include <memory>

#include "platform/scene/world.h"
#include "rich_text/vesk_rich_text.h"

namespace keel {
namespace {

// One typewriter's state, shared by the tween's getter and setter.
struct Typewriter {
    platform::Handle<VeskRichText> target;
    std::string endValue;
    bool done = false;
};

}  // namespace

platform::Tween typewrite(VeskRichText& target, std::string endValue, float duration) {
    auto state = std::make_shared<Typewriter>();
    state->target = &target;
    state->endValue = endValue;
    target.SetAnimation(true);
    auto get = [state]() -> std::string {
        VeskRichText* widget = state->target.get();
        return widget ? widget->text() : std::string();
    };
    // The typing ends when the end text itself is written, whatever its
    // length: an intermediate text as long as the end text does not end it,
    // and an empty or shorter end text still ends it.
    auto set = [state](const std::string& x) {
        VeskRichText* widget = state->target.get();
        if (state->done || !widget)
            return;
        widget->setText(x);
        if (x == state->endValue) {
            state->done = true;
            widget->SetAnimation(false);
        }
    };
    platform::TweenEngine& engine = platform::TweenEngine::of(target.world());
    return engine.toText(std::move(get), std::move(set), std::move(endValue), duration, true)
        .setTarget(&target);
}

}  // namespace keel
