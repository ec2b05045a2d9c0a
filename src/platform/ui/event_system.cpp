#include "platform/ui/event_system.h"

#include <algorithm>
#include <vector>

namespace keel::platform {
namespace {

std::vector<EventSystem*>& enabledSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

}  // namespace

EventSystem* EventSystem::current() {
    auto& systems = enabledSystems();
    return systems.empty() ? nullptr : systems.front();
}

void EventSystem::OnEnable() {
    enabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(enabledSystems(), this);
}

}  // namespace keel::platform
