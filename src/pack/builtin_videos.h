#pragma once

#include <string>
#include <vector>

#include "pack/source_files.h"

namespace keel::pack {

// A video clip of the source: videos/<name>.json, stored unchanged as the
// built-in resource builtin/<name>.video that LuaUtils.PrepareVideo reads.
struct BuiltinVideo {
    std::string name;  // "intro", "cutscenes/end"
    platform::Bytes description;

    // Its path in the packaged folder.
    std::string packagedPath() const;
};

// Every file below the source's videos/ folder, in the order of their paths. Throws
// PackFailure, naming the file, for a file that is not <name>.json, a name
// that is not safe or that another video has already (ignoring case), and a
// description that the player would refuse (platform/video/video_description.h).
std::vector<BuiltinVideo> readBuiltinVideos(const SourceTree& tree);

}  // namespace keel::pack
