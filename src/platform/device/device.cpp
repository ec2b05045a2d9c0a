#include "platform/device/device.h"

namespace keel::platform {

Device& Device::current() {
    static Device device;
    return device;
}

}  // namespace keel::platform
