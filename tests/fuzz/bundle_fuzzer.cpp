// Bundle container: the table reader, then a load from memory with every asset
// made from its data (descriptions, manifests, text kinds) and the bundle
// unloaded with its objects. Checks that a table the reader accepts keeps every
// asset inside the data.

#include "fuzz_support.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/asset_store.h"
#include "platform/bundle/bundle_format.h"

using namespace keel::platform;

namespace {

void checkTable(const ParsedBundle& table, std::size_t size) {
    KEEL_FUZZ_CHECK(!table.name.empty());
    KEEL_FUZZ_CHECK(table.dataStart <= size);
    const std::uint64_t dataSize = size - table.dataStart;
    for (const BundleEntry& entry : table.entries) {
        KEEL_FUZZ_CHECK(!entry.name.empty());
        KEEL_FUZZ_CHECK(isStoredAssetType(static_cast<std::uint32_t>(entry.type)));
        KEEL_FUZZ_CHECK(entry.offset <= dataSize && entry.size <= dataSize - entry.offset);
    }
}

void loadEverything(Bytes bytes) {
    BundleLoadResult loaded = AssetBundle::loadFromMemory(std::move(bytes));
    if (!loaded) {
        KEEL_FUZZ_CHECK(!loaded.error.empty());
        return;
    }
    AssetBundle& bundle = *loaded.bundle;
    const std::size_t storeBefore = AssetStore::shared().size();
    for (const auto& names : {bundle.assetNames(), bundle.sceneNames()}) {
        for (const std::string& name : names) {
            KEEL_FUZZ_CHECK(bundle.contains(name));
            bundle.loadAsset(name);
        }
    }
    bundle.loadManifest();
    bundle.loadAsset("manifest", AssetType::Manifest);
    bundle.unload(true);
    KEEL_FUZZ_CHECK(AssetStore::shared().size() == storeBefore);
    KEEL_FUZZ_CHECK(!AssetBundle::isNameLoaded(bundle.name()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto table = parseBundle(keel::fuzz::bytesOf(data, size), &error);
    if (table)
        checkTable(*table, size);
    else
        KEEL_FUZZ_CHECK(!error.empty());
    loadEverything(Bytes(data, data + size));
    return 0;
}
