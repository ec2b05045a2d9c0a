#pragma once

#include <memory>
#include <string>

#include "platform/bundle/asset_bundle.h"

namespace keel {

// The manager's record of one bundle whose load has ended: its reference
// count, what is left of its stay time, and how it is to be unloaded. A record
// without a bundle stands for a load that failed.
class LoadedAB {
public:
    // Stay time of every record, in seconds of unscaled time.
    static inline float StayTime = 5.0f;

    LoadedAB(std::string name, std::unique_ptr<platform::AssetBundle> bundle);
    ~LoadedAB();
    LoadedAB(const LoadedAB&) = delete;
    LoadedAB& operator=(const LoadedAB&) = delete;

    int Ref() const { return m_ReferencedCount; }
    // Stores the count; exactly 0 restarts the countdown, below 0 stores 0.
    void SetRef(int value);

    // Counts t seconds off the stay time while unreferenced; answers whether
    // the record is still alive.
    bool TickAlived(float t);
    void ResetTime() { m_Time = StayTime; }

    const std::string& name() const { return m_Name; }
    bool hasContent() const { return m_AssetBundle != nullptr; }
    platform::AssetBundle* bundle() const { return m_AssetBundle.get(); }
    float timeLeft() const { return m_Time; }
    bool unloadMode() const { return m_UnloadMode; }
    void setUnloadMode(bool mode) { m_UnloadMode = mode; }

    // Unloads the bundle with the record's unload mode; the record stays
    // without content.
    void unloadBundle();

private:
    int m_ReferencedCount = 0;
    float m_Time = 0.0f;
    bool m_UnloadMode = true;
    std::unique_ptr<platform::AssetBundle> m_AssetBundle;
    std::string m_Name;
};

}  // namespace keel
