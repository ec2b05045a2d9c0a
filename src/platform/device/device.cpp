/*
 * Builds the one shared Device on first use from uname, sysconf and the thread library; a query
 * that fails leaves the field's default.
 */
#include "platform/device/device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <thread>

namespace keel::platform {
namespace {

Device thisMachine() {
    Device device;
    if (utsname names{}; uname(&names) == 0) {
        device.deviceName = names.nodename;
        device.operatingSystem = std::string(names.sysname) + " " + names.release;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        // Multiplies in long long so a 32-bit long cannot overflow, then caps the result to fit an
        // int.
        const long long mebibytes = static_cast<long long>(pages) * pageSize / (1024 * 1024);
        device.systemMemorySize = static_cast<int>(std::min<long long>(mebibytes, INT_MAX));
    }
    device.processorCount = static_cast<int>(std::thread::hardware_concurrency());
    return device;
}

}  // namespace

Device& Device::current() {
    static Device device = thisMachine();
    return device;
}

}  // namespace keel::platform
