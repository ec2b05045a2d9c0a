#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/lua/bound_table.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer_events.h"

namespace keel {

// Receives the UI layer's eleven pointer, drag, drop and select events on its
// scene object and passes each to the bound table's function of the same
// name. Delivered by the UI layer, a handler error is logged; raised by a
// script through the event members (raise), it reaches that script.
class LuaEventTrigger : public platform::Component,
                        public platform::PointerEnterReceiver,
                        public platform::PointerExitReceiver,
                        public platform::PointerDownReceiver,
                        public platform::PointerUpReceiver,
                        public platform::PointerClickReceiver,
                        public platform::BeginDragReceiver,
                        public platform::DragReceiver,
                        public platform::EndDragReceiver,
                        public platform::DropReceiver,
                        public platform::UpdateSelectedReceiver,
                        public platform::SelectReceiver {
public:
    enum Handler : std::size_t {
        kOnPointerClick,
        kOnPointerDown,
        kOnPointerEnter,
        kOnPointerExit,
        kOnPointerUp,
        kOnSelect,
        kOnUpdateSelected,
        kOnBeginDrag,
        kOnEndDrag,
        kOnDrop,
        kOnDrag,
    };
    static constexpr std::array<std::string_view, 11> kHandlerNames = {
        "OnPointerClick", "OnPointerDown",    "OnPointerEnter", "OnPointerExit", "OnPointerUp",
        "OnSelect",       "OnUpdateSelected", "OnBeginDrag",    "OnEndDrag",     "OnDrop",
        "OnDrag"};

    std::string typeName() const override { return "LuaEventTrigger"; }

    void Bind(const platform::LuaTableRef& lua);
    const platform::BoundTable& binding() const { return m_Lua; }

    // A script's own raising of an event: the handler's error is thrown (as
    // LuaError) back to that script.
    void raise(Handler handler, platform::BaseEventData* eventData);

    void OnPointerEnter(platform::PointerEventData* eventData) override;
    void OnPointerExit(platform::PointerEventData* eventData) override;
    void OnPointerDown(platform::PointerEventData* eventData) override;
    void OnPointerUp(platform::PointerEventData* eventData) override;
    void OnPointerClick(platform::PointerEventData* eventData) override;
    void OnBeginDrag(platform::PointerEventData* eventData) override;
    void OnDrag(platform::PointerEventData* eventData) override;
    void OnEndDrag(platform::PointerEventData* eventData) override;
    void OnDrop(platform::PointerEventData* eventData) override;
    void OnUpdateSelected(platform::BaseEventData* eventData) override;
    void OnSelect(platform::BaseEventData* eventData) override;

private:
    void deliver(Handler handler, platform::BaseEventData* eventData);

    platform::BoundTable m_Lua;
};

}  // namespace keel
