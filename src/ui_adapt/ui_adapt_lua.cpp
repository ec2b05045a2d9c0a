/*
 * Binds the UI classes to Lua, one function per script global. Component classes name Component as
 * their base and add just the methods scripts may call, so a C++ member not listed here is not
 * bound by this code. UIBinding additionally needs its array type bound, because its getters hand
 * those arrays to scripts.
 */
#include "ui_adapt/ui_adapt_lua.h"

#include "platform/lua/lua_class.h"
#include "platform/scene/component.h"
#include "ui_adapt/position_components.h"
#include "ui_adapt/scale_components.h"
#include "ui_adapt/size_components.h"
#include "ui_adapt/small_ui_pieces.h"

namespace keel {

using platform::ClassBinder;
using platform::Component;

void registerUWPInput(platform::ClassRegistry& registry) {
    // OpenInput is static, so it is bound as a library function that needs no instance.
    platform::LibraryBinder(registry, "UWPInput").function<&UWPInput::OpenInput>("OpenInput");
}

void registerUIButtonScale2(platform::ClassRegistry& registry) {
    ClassBinder<UIButtonScale2>(registry, "UIButtonScale2")
        .base<Component>()
        .method<&UIButtonScale2::SetRatio>("SetRatio")
        .method<&UIButtonScale2::ResetPosition>("ResetPosition");
}

void registerUIPositionScale(platform::ClassRegistry& registry) {
    ClassBinder<UIPositionScale>(registry, "UIPositionScale")
        .base<Component>()
        .method<&UIPositionScale::SetRatio>("SetRatio")
        .method<&UIPositionScale::ResetPosition>("ResetPosition");
}

// Both overloads share one script name and are told apart by their arguments: Refresh() reuses the
// stored ratio, while Refresh(0.5) stores 0.5 first and then takes the step.
void registerUISizeScale(platform::ClassRegistry& registry) {
    ClassBinder<UISizeScale>(registry, "UISizeScale")
        .base<Component>()
        .method("Refresh",
                platform::overloads([](UISizeScale& s) { s.Refresh(); },
                                    [](UISizeScale& s, float ratio) { s.Refresh(ratio); }));
}

void registerUIButtonScale(platform::ClassRegistry& registry) {
    ClassBinder<UIButtonScale>(registry, "UIButtonScale")
        .base<Component>()
        .method<&UIButtonScale::ResetPosition>("ResetPosition");
}

void registerUIBgScale(platform::ClassRegistry& registry) {
    // No methods of its own are bound, so scripts get what the Component base offers.
    ClassBinder<UIBgScale>(registry, "UIBgScale").base<Component>();
}

void registerUIBgScale2(platform::ClassRegistry& registry) {
    ClassBinder<UIBgScale2>(registry, "UIBgScale2").base<Component>();
}

void registerUIBinding(platform::ClassRegistry& registry) {
    // The arrays are engine arrays for the scripts: 0-based, with a Length;
    // an index outside raises a Lua error.
    ClassBinder<EngineObjectArray>(registry, "EngineObjectArray", platform::Expose::Hidden)
        .readOnly("Length", [](EngineObjectArray& a) { return a.length(); })
        .indexer([](EngineObjectArray& a, std::int32_t index) { return a.at(index); },
                 [](EngineObjectArray& a, std::int32_t index, platform::Object* object) {
                     // The write goes through the array's own checks, so the texts array also
                     // refuses an object that is not a text component.
                     a.set(index, object);
                 });
    // The getters return the shared arrays themselves, so an element assigned by a script is seen
    // by the component and by other holders.
    ClassBinder<UIBinding>(registry, "UIBinding")
        .base<Component>()
        .method<&UIBinding::getBindings>("getBindings")
        .method<&UIBinding::getTexts>("getTexts");
}

}  // namespace keel
