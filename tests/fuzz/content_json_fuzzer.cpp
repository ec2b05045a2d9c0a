// keel-pack's bundle folders: the input is a bundle folder's content.json, read
// with a few fixed asset files beside it by the same reader the pipeline uses.
// A description the reader accepts must give a bundle the platform loads back.

#include <filesystem>
#include <fstream>
#include <system_error>

#include "fuzz_support.h"
#include "pack/bundle_file.h"
#include "pack/bundle_spec.h"
#include "pack/pack_result.h"
#include "pack/source_bundles.h"
#include "pack/source_files.h"
#include "platform/bundle/bundle_format.h"

namespace fs = std::filesystem;
using namespace keel::pack;

namespace {

void writeFile(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A source's bundles/ folder with one bundle, "fz", for the whole run.
class SourceFolder {
public:
    SourceFolder() {
        // Under TMPDIR, which scripts/fuzz.sh and ctest point into the build
        // folder: a run that crashes leaves its folder there, not in /tmp.
        std::string pattern = (fs::temp_directory_path() / "keel-fuzz-content-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        writeFile(bundle() / "main.txt", "hello");
        writeFile(bundle() / "data.bytes", std::string_view("\0\1\2", 3));
        writeFile(bundle() / "level.scene.json", R"({"name":"level","objects":[]})");
        writeFile(bundle() / "ui/button.template.json", R"({"name":"button"})");
    }
    ~SourceFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    const fs::path& root() const { return root_; }
    fs::path bundles() const { return root_ / "bundles"; }
    fs::path bundle() const { return bundles() / "fz"; }

private:
    fs::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SourceFolder source;
    writeFile(source.bundle() / std::string(kBundleDescriptionFile),
              keel::fuzz::textOf(data, size));
    std::vector<BundleSpec> bundles;
    try {
        bundles = readSourceBundles(SourceTree(source.root()));
    } catch (const PackFailure&) {
        return 0;
    }
    KEEL_FUZZ_CHECK(bundles.size() == 1 && bundles[0].name == "fz");
    MemorySink sink;
    try {
        writeBundle(bundles[0], sink);
    } catch (const PackFailure&) {
        return 0;
    }
    std::string error;
    const auto table = keel::platform::parseBundle(sink.bytes(), &error);
    KEEL_FUZZ_CHECK(table && table->entries.size() == bundles[0].assets.size());
    return 0;
}
