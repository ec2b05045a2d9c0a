// Scripted pointer input: the reader of keel-player's --input file, and every
// event it accepts played through an event system over a few controls.

#include <cmath>

#include "fuzz_support.h"
#include "platform/device/device.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/scripted_input.h"

using namespace keel::platform;

namespace {

// Limits the work one input can cause. Events past this count are still checked against the
// reader's rules, but they aren't played.
constexpr std::size_t kMaxPlayedEvents = 256;

void addControl(World& world, SceneObject& canvas, const char* name, Vec2 at, Vec2 size) {
    SceneObject& o = world.createObject(name, &canvas);
    o.addComponent<RectTransform>().setSizeDelta(size);
    RectTransform::of(o)->setAnchoredPosition(at);
    o.addComponent<Image>();
}

// Builds a new world for each input, so no pointer or control state carries over and a failing
// input can be replayed alone.
void play(const std::vector<ScriptedPointerEvent>& events) {
    World world;
    auto& eventSystem = world.createObject("EventSystem").addComponent<EventSystem>();
    SceneObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    addControl(world, canvas, "Button", {-100, 0}, {100, 40});
    // Relies on addControl having just appended its object as the canvas's last child; creating
    // another child in between would put the Button on the wrong object.
    canvas.children().back()->addComponent<Button>();
    addControl(world, canvas, "Slider", {100, 0}, {200, 20});
    canvas.children().back()->addComponent<Slider>().setMaxValue(10);
    addControl(world, canvas, "Toggle", {0, 100}, {40, 40});
    canvas.children().back()->addComponent<Toggle>();
    UiSystem& ui = UiSystem::of(world);
    // Events are queued and processed one at a time in list order. Their frame numbers are
    // ignored, so a huge frame number costs no extra steps.
    for (std::size_t i = 0; i < events.size() && i < kMaxPlayedEvents; ++i) {
        ui.queueInput(events[i].input);
        eventSystem.process();
    }
    world.step(0.125);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto events = parseScriptedInput(keel::fuzz::textOf(data, size), &error);
    if (!events) {
        KEEL_FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Runs over the whole list before play, so a bad event is reported here and not as a failure
    // inside the UI code.
    for (const ScriptedPointerEvent& e : *events) {
        KEEL_FUZZ_CHECK(e.frame >= 1);
        KEEL_FUZZ_CHECK(e.input.pointerId >= 0 && e.input.pointerId <= 9);
        KEEL_FUZZ_CHECK(std::isfinite(e.input.position.x) && std::isfinite(e.input.position.y));
    }
    play(*events);
    return 0;
}
