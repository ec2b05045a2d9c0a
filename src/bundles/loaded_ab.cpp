/*
 * Keeps a bundle record's count and countdown, and unloads its content at most once.
 */
#include "bundles/loaded_ab.h"

namespace keel {

LoadedAB::LoadedAB(std::string name, std::unique_ptr<platform::AssetBundle> bundle)
    : m_AssetBundle(std::move(bundle)), m_Name(std::move(name)) {}

LoadedAB::~LoadedAB() = default;

void LoadedAB::SetRef(int value) {
    m_ReferencedCount = value;
    if (value == 0) {
        m_Time = StayTime;
    } else if (value < 0) {
        m_ReferencedCount = 0;
    }
}

bool LoadedAB::TickAlived(float t) {
    if (m_ReferencedCount > 0)
        return true;
    if (m_Time > 0.0f)
        m_Time -= t;
    // With 0.5 seconds left, a tick of 0.5 leaves 0 and answers false; a referenced record returns
    // earlier without losing time.
    return m_Time > 0.0f;
}

void LoadedAB::unloadBundle() {
    if (!m_AssetBundle)
        return;
    m_AssetBundle->unload(m_UnloadMode);
    m_AssetBundle.reset();
}

}  // namespace keel
