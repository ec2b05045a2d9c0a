#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/object.h"
#include "sdk_bridge/sdk_connector.h"

namespace keel {

// The publisher channel record and its single instance. Creating the instance
// puts the connector on its persistent scene object; no Java call is made.
class LuaSdk {
public:
    // The single instance; none until Create. Owned here for the process.
    static inline std::shared_ptr<LuaSdk> Active;

    std::int16_t m_channel = 0;
    std::optional<std::string> m_name;  // nil for scripts until set
    std::string m_luaData;
    platform::Handle<SdkConnector> m_connector;

    // Makes the instance once; nothing when it exists.
    static void Create();

private:
    void Init();
};

}  // namespace keel
