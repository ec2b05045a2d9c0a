/*
 * Ties one manager reference to the component's life: waking or setting a new name takes it, and
 * destruction or a name change returns it.
 */
#include "bundles/ab_ref.h"

#include "bundles/ab_manager.h"

namespace keel {

void ABRef::Awake() {
    if (!m_bundle.empty() && !bref) {
        take(m_bundle);
        bref = true;
    }
}

void ABRef::OnDestroy() {
    giveBack();
}

void ABRef::setAb(const std::string& value, bool autoref) {
    const std::string old = m_bundle;
    m_bundle = value;
    if (!autoref || old == value)
        return;
    giveBack();
    if (!value.empty()) {
        take(value);
        bref = true;
    }
}

void ABRef::take(const std::string& name) {
    ABManager* manager = ABManager::Active.get();
    // m_taken is filled only when RefAB answers true, so giveBack has nothing to return for a
    // reference that was refused.
    if (manager && manager->RefAB(name))
        m_taken = name;
}

void ABRef::giveBack() {
    if (m_taken.empty())
        return;
    if (ABManager* manager = ABManager::Active.get())
        manager->UnRefAB(m_taken);
    m_taken.clear();
}

}  // namespace keel
