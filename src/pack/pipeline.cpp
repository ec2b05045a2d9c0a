/*
 * Runs the build, publish and inspect operations and turns the exceptions thrown inside them into
 * a PackResult. Build and publish share makeFolder and differ only in the layout: it checks that
 * the output would not swallow the source, reads the content, writes it to an OutputFolder and
 * commits. inspectFile collects its whole text before it prints any.
 */
#include "pack/pipeline.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>

#include "pack/inspect.h"
#include "pack/output_folder.h"
#include "pack/pack_result.h"
#include "pack/packaged_layout.h"
#include "platform/fs/files.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

fs::path canonicalFolder(const fs::path& path, std::error_code& ec) {
    // weakly_canonical resolves links in the part of the path that exists, so an output folder not
    // yet made works too. A trailing slash would leave an empty last component and spoil the
    // comparison in requireSourceOutside, so the parent path is taken to drop it.
    fs::path canonical = fs::weakly_canonical(path, ec);
    return canonical.has_filename() ? canonical : canonical.parent_path();
}

// The source must survive the output folder's replacement.
void requireSourceOutside(const fs::path& source, const fs::path& out) {
    std::error_code sourceError, outError;
    const fs::path sourcePath = canonicalFolder(source, sourceError);
    const fs::path outPath = canonicalFolder(out, outError);
    if (sourceError || outError)
        return;  // reading or writing will fail with its own reason
    // The output holds the source when all its components begin the source path: output /a and
    // source /a/src match to the output's end and are refused, as are equal paths. Output
    // /a/src/out is allowed, and so is /a/s, since whole components are compared.
    const auto mismatch =
        std::mismatch(outPath.begin(), outPath.end(), sourcePath.begin(), sourcePath.end());
    if (mismatch.first == outPath.end()) {
        throw PackFailure("output folder " + out.string() + " holds the source folder " +
                          source.string());
    }
}

// Catches every std::exception, not just PackFailure, so file system and memory errors become a
// failed result too.
template <class Operation>
PackResult run(Operation&& operation) {
    try {
        operation();
        return PackResult::success();
    } catch (const std::exception& e) {
        return PackResult::failure(e.what());
    }
}

PackResult makeFolder(const std::string& source, const std::string& out,
                      const ContentOptions& options, FolderLayout layout) {
    const auto began = std::chrono::steady_clock::now();
    PackSummary summary;
    PackResult result = run([&] {
        requireSourceOutside(source, out);
        // The content is read before the OutputFolder exists, so a faulty source leads to no
        // scratch folder and no change to the target.
        const Content content = readContent(source, options);
        OutputFolder folder(
            out, layout == FolderLayout::Published ? kManifestBundleName : ResMgr::verFile);
        writeContent(content, layout, folder);
        folder.commit();
        summary.bundles = content.bundles.size();
        summary.files = folder.filesWritten();
        summary.bytes = folder.bytesWritten();
    });
    if (!result.ok())
        return result;
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return PackResult::success(summary);
}

}  // namespace

PackResult buildContent(const std::string& source, const std::string& out,
                        const ContentOptions& options) {
    return makeFolder(source, out, options, FolderLayout::Packaged);
}

PackResult publishContent(const std::string& source, const std::string& out,
                          const ContentOptions& options) {
    return makeFolder(source, out, options, FolderLayout::Published);
}

PackResult inspectFile(const std::string& path, std::ostream& out) {
    std::string text;
    const PackResult result = run([&] {
        std::string error;
        const std::optional<Bytes> bytes = platform::readWholeFile(path, &error);
        if (!bytes)
            throw PackFailure(error);
        try {
            text = describeFile(*bytes);
        } catch (const PackFailure& e) {
            throw PackFailure(path + ": " + e.what());
        }
    });
    if (result.ok())
        out << text;
    return result;
}

}  // namespace keel::pack
