#pragma once

#include <ostream>
#include <string>

#include "pack/content.h"
#include "pack/pack_result.h"

namespace keel::pack {

// The entry points behind `keel-pack build`, `publish` and `inspect`. Each
// reads and checks all its input before it writes anything; on failure the
// result holds one line and the output is left as it was.

// Builds the packaged folder that the runtime reads from the source tree at
// source (see readContent) into out, replacing an earlier build there:
//   <bundle name>             every bundle
//   DqznwqKqjhSjw             the version table, in an envelope
//   YecnWbxwWwSby             the manifest bundle "ab", in an envelope
//   builtin/GameConfig.json   the source's GameConfig.json, byte for byte
//   builtin/scenes.json       the build scenes
//   builtin/<name>.video      each video clip's description, byte for byte
PackResult buildContent(const std::string& source, const std::string& out,
                        const ContentOptions& options);

// Lays out the update-server folder of the source's content in out: the plain
// manifest bundle "ab" and every bundle under its name, the same bytes that
// buildContent writes.
PackResult publishContent(const std::string& source, const std::string& out,
                          const ContentOptions& options);

// Writes describeFile's text for the file at path to out; nothing on failure.
PackResult inspectFile(const std::string& path, std::ostream& out);

}  // namespace keel::pack
