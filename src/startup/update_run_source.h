#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/task/task.h"
#include "storage/stored_bundle.h"

namespace keel {

// What the game manager needs of a hot-update downloader: the download task,
// one step per frame and the counters it reports. A game runs UpdateDowload
// behind it; tests drive a scripted one.
class UpdateRunSource {
public:
    virtual ~UpdateRunSource() = default;

    // The download task, run as a stepped task on the game manager.
    virtual platform::Task StartDowload(std::string url, int ver) = 0;
    // One step of the downloads; true while bundles are being downloaded.
    virtual bool Update() = 0;
    // From 0 to 1; never decreases.
    virtual float progress() const = 0;
    // Bundles to download in this run, and those stored so far.
    virtual int bundlesToFetch() const = 0;
    virtual int bundlesFetched() const = 0;
    // The bundles stored so far, in order.
    virtual const std::vector<StoredBundle>& stored() const = 0;
    // Body bytes of the bundles stored so far.
    virtual std::uint64_t bytesStored() const = 0;
    // The latest failure, naming its bundle and reason; "" until one happens.
    virtual const std::string& lastFailure() const = 0;
    // Why the run ended without completing: nothing was switched and the
    // scripts hear no end. "" while it runs and when it completed.
    virtual const std::string& runError() const = 0;
};

}  // namespace keel
