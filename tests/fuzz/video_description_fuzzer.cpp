// Video clip descriptions: the input is the text of videos/fz.json in a
// content source, read by keel-pack's reader and by the player's. Both must
// agree, and a description they accept must stand for a clip the player can
// prepare: a finite length above 0, or a decoder error to report.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "fuzz_support.h"
#include "pack/builtin_videos.h"
#include "pack/pack_result.h"
#include "pack/source_files.h"
#include "platform/video/video_description.h"

namespace fs = std::filesystem;
using namespace keel::pack;

namespace {

// A content source with the one description, for the whole run.
class SourceFolder {
public:
    SourceFolder() {
        // Under TMPDIR, which scripts/fuzz.sh and ctest point into the build folder.
        std::string pattern = (fs::temp_directory_path() / "keel-fuzz-video-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        root_ = pattern;
        fs::create_directories(root_ / "videos");
    }
    ~SourceFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void write(std::string_view text) const {
        std::ofstream out(root_ / "videos" / "fz.json", std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SourceFolder source;
    const std::string_view text = keel::fuzz::textOf(data, size);
    std::string why;
    const auto description = keel::platform::readVideoDescription(text, &why);
    KEEL_FUZZ_CHECK(description || !why.empty());
    if (description) {
        const bool playable = std::isfinite(description->length) && description->length > 0.0;
        KEEL_FUZZ_CHECK(playable || !description->error.empty());
        KEEL_FUZZ_CHECK(description->length >= 0.0 && !std::isnan(description->length));
    }

    source.write(text);
    bool packed = true;
    try {
        const auto videos = readBuiltinVideos(SourceTree(source.root()));
        KEEL_FUZZ_CHECK(videos.size() == 1 && videos[0].packagedPath() == "builtin/fz.video");
        KEEL_FUZZ_CHECK(videos[0].description.size() == size);
    } catch (const PackFailure&) {
        packed = false;
    }
    KEEL_FUZZ_CHECK(packed == description.has_value());
    return 0;
}
