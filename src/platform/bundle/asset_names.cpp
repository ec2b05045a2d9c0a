/*
 * Maps lower-cased full and short names to table positions, so both building and searching must
 * fold case through lowerAscii().
 */
#include "platform/bundle/asset_names.h"

#include "platform/bundle/asset.h"

namespace keel::platform {

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

AssetNameIndex::AssetNameIndex(const std::vector<std::string>& fullNames) {
    for (std::size_t i = 0; i < fullNames.size(); ++i) {
        // emplace() keeps the first position when two full names differ only in case, while the
        // short-name list gathers every position in order.
        byFullName_.emplace(lowerAscii(fullNames[i]), i);
        byShortName_[lowerAscii(assetNameOf(fullNames[i]))].push_back(i);
    }
}

std::optional<std::size_t> AssetNameIndex::find(
    std::string_view name, const std::function<bool(std::size_t)>& accept) const {
    const std::string key = lowerAscii(name);
    // A full-name match that accept refuses is not final; the search goes on to short names.
    if (auto it = byFullName_.find(key); it != byFullName_.end() && accept(it->second)) {
        return it->second;
    }
    if (auto it = byShortName_.find(key); it != byShortName_.end()) {
        for (std::size_t index : it->second) {
            if (accept(index))
                return index;
        }
    }
    return std::nullopt;
}

}  // namespace keel::platform
