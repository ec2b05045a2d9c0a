/*
 * Gives scripts polled pointer input through the Engine.Input statics, together with the touch and
 * key types they use. Reads go to the Touches record of the current world's UiSystem at the moment
 * of the call, so no world is stored here. A touch is handed out as a copy with its phase already
 * turned into a script value. Key queries are accepted but answer false.
 */
#include "platform/ui/lua/engine_input.h"

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/lua/engine_base.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/lua_enum.h"
#include "platform/lua/modules/value_types.h"
#include "platform/scene/world.h"
#include "platform/ui/touches.h"
#include "platform/ui/ui_system.h"

namespace keel::platform {
namespace {

// A class table with static variables only; the type has no objects.
struct InputStatics {};

// The keys scripts name. There is no keyboard behind them: the platform's
// input is pointers only.
constexpr const char* kKeyNames[] = {
    "None",      "Backspace", "Tab",        "Return",      "Escape",
    "Space",     "Alpha0",    "Alpha1",     "Alpha2",      "Alpha3",
    "Alpha4",    "Alpha5",    "Alpha6",     "Alpha7",      "Alpha8",
    "Alpha9",    "A",         "B",          "C",           "D",
    "E",         "F",         "G",          "H",           "I",
    "J",         "K",         "L",          "M",           "N",
    "O",         "P",         "Q",          "R",           "S",
    "T",         "U",         "V",          "W",           "X",
    "Y",         "Z",         "UpArrow",    "DownArrow",   "RightArrow",
    "LeftArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
    "Menu",      "Mouse0",    "Mouse1",     "Mouse2"};
// Has no enumerators of its own; the names and their count come from kKeyNames through the
// Enumeration specialization below.
enum class KeyCode : int {};
using KeyCodeValue = EnumValue<KeyCode>;

// Has to stay in step with Touch::Phase, whose Ended member gives the count used below. A phase
// added after Ended needs a name here and a new last member there.
constexpr std::array kTouchPhaseNames{"Began", "Moved", "Stationary", "Ended"};

}  // namespace

// A value per listed key: the list is the enumeration.
template <>
struct Enumeration<KeyCode>
    : ListedEnumeration<KeyCode, static_cast<int>(std::size(kKeyNames)), kKeyNames> {
    static constexpr const char* kPath = "Engine.KeyCode";
};

template <>
struct Enumeration<Touch::Phase>
    : ListedEnumeration<Touch::Phase, static_cast<int>(Touch::Phase::Ended) + 1, kTouchPhaseNames> {
    static constexpr const char* kPath = "Engine.TouchPhase";
};

namespace {

const Touches& touches() {
    // Looked up afresh on each call, so the script functions follow a change of the current world.
    return UiSystem::of(currentWorld()).touches();
}

// A touch as scripts read it: a copy of the frame's record.
struct ScriptTouch {
    // Held by value, so a script may keep the touch after the frame's list has changed; it then
    // still shows the old position and phase.
    Touch touch;
    // The script-side value for touch.phase, resolved once when the touch is made.
    std::shared_ptr<EnumValue<Touch::Phase>> phase;
};

// Reads the touch list for scripts and holds the phase values needed to build a ScriptTouch. The
// bound functions share one reader through the shared_ptr they capture, which keeps it alive as
// long as they are.
class TouchReader {
public:
    explicit TouchReader(std::shared_ptr<const EnumValues<Touch::Phase>> phases)
        : phases_(std::move(phases)) {}

    int count() const { return static_cast<int>(touches().touches().size()); }

    std::shared_ptr<ScriptTouch> at(int index) const {
        const std::vector<Touch>& all = touches().touches();
        // Valid indexes are 0 to touchCount - 1: with two touches, GetTouch(2) raises an error
        // that names both the index and the count. Negative values are caught before the cast to
        // an unsigned type.
        if (index < 0 || static_cast<std::size_t>(index) >= all.size()) {
            throw LuaError("touch index " + std::to_string(index) + " out of range (touchCount " +
                           std::to_string(all.size()) + ")");
        }
        const Touch& touch = all[static_cast<std::size_t>(index)];
        return std::make_shared<ScriptTouch>(ScriptTouch{touch, phases_->of(touch.phase)});
    }

private:
    std::shared_ptr<const EnumValues<Touch::Phase>> phases_;
};

std::shared_ptr<const EnumValues<Touch::Phase>> registerTouch(ClassRegistry& registry) {
    // The phase values are returned to the caller because TouchReader needs them to fill
    // ScriptTouch::phase.
    auto phases = registerEnumeration<Touch::Phase>(registry);
    ClassBinder<ScriptTouch>(registry, "Engine.Touch")
        .readOnly("fingerId", [](ScriptTouch& t) { return t.touch.fingerId; })
        .readOnly("position", [](ScriptTouch& t) { return t.touch.position; })
        .readOnly("deltaPosition", [](ScriptTouch& t) { return t.touch.deltaPosition; })
        .readOnly("phase", [](ScriptTouch& t) { return t.phase; });
    return phases;
}

// Mouse button 0 is pointer 0; no other button is behind anything.
bool mouseButton(int button, bool (Touches::*state)() const) {
    // For another button the && stops before touches() is called, so the answer is false without a
    // look at the world. The member pointer picks which state is asked: held, pressed or released.
    return button == 0 && (touches().*state)();
}

void registerKeyCodes(ClassRegistry& registry) {
    registerEnumeration<KeyCode>(registry);
}

}  // namespace

void registerEngineInput(ClassRegistry& registry) {
    // The touch types are registered first, since the reader is built from the phase values this
    // returns. The lambdas below capture the reader by value and so share its ownership.
    auto reader = std::make_shared<TouchReader>(registerTouch(registry));
    registerKeyCodes(registry);
    // A key given as a KeyCode value or by its name; no key is ever held.
    const auto noKeyHeld = overloads([](const KeyCodeValue&) { return false; },
                                     [](const std::string&) { return false; });
    ClassBinder<InputStatics>(registry, "Engine.Input")
        .staticReadOnly("touchCount", [reader] { return reader->count(); })
        .staticFunction("GetTouch", [reader](int index) { return reader->at(index); })
        .staticReadOnly("mousePosition",
                        [] {
                            // The pointer position has two coordinates; scripts get it as a Vec3
                            // with z set to 0.
                            const Vec2 at = touches().mousePosition();
                            return Vec3{at.x, at.y, 0};
                        })
        .staticFunction("GetMouseButton",
                        [](int button) { return mouseButton(button, &Touches::mouseHeld); })
        .staticFunction("GetMouseButtonDown",
                        [](int button) { return mouseButton(button, &Touches::mousePressed); })
        .staticFunction("GetMouseButtonUp",
                        [](int button) { return mouseButton(button, &Touches::mouseReleased); })
        .staticFunction("GetKey", noKeyHeld)
        .staticFunction("GetKeyDown", noKeyHeld)
        .staticFunction("GetKeyUp", noKeyHeld);
}

}  // namespace keel::platform
