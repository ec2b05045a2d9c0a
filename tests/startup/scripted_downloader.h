#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/task/task.h"
#include "startup/update_run_source.h"

namespace keel::test {

// A downloader the test drives: it downloads while `downloading` is set and
// its task ends in the frame after `finish` is set.
class ScriptedDownloader : public UpdateRunSource {
public:
    platform::Task StartDowload(std::string url, int ver) override {
        this->url = std::move(url);
        this->ver = ver;
        while (!finish)
            co_await platform::NextFrame{};
    }
    bool Update() override {
        ++steps;
        return downloading;
    }
    float progress() const override { return value; }
    int bundlesToFetch() const override { return total; }
    int bundlesFetched() const override {
        return fetched < 0 ? static_cast<int>(value * 4) : fetched;
    }
    const std::vector<StoredBundle>& stored() const override { return storedBundles; }
    std::uint64_t bytesStored() const override { return bytes; }
    const std::string& lastFailure() const override { return failure; }
    const std::string& runError() const override { return error; }

    std::string url;
    std::string failure;
    std::string error;  // set before finish: the run fails
    int ver = -1;
    bool downloading = false;
    bool finish = false;
    float value = 0;
    int steps = 0;
    int total = 4;
    int fetched = -1;  // below 0: a quarter of the progress per bundle
    std::uint64_t bytes = 0;
    std::vector<StoredBundle> storedBundles;
};

}  // namespace keel::test
