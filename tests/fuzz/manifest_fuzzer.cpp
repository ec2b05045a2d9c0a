// Bundle manifest: the JSON reader behind a manifest asset, and every query on
// a manifest it accepts.

#include "fuzz_support.h"
#include "platform/bundle/bundle_manifest.h"

using namespace keel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto manifest = BundleManifest::create("manifest", Bytes(data, data + size), &error);
    if (!manifest) {
        KEEL_FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const std::string& name : manifest->bundleNames()) {
        KEEL_FUZZ_CHECK(!name.empty());
        KEEL_FUZZ_CHECK(manifest->contains(name));
        for (const std::string& dependency : manifest->allDependencies(name))
            manifest->contains(dependency);
        manifest->hash(name).toString();
    }
    KEEL_FUZZ_CHECK(manifest->allDependencies("").empty());
    return 0;
}
