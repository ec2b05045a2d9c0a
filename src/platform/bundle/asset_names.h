#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keel::platform {

std::string lowerAscii(std::string_view text);

// Finds a bundle's assets by name, ignoring ASCII case: first by full name
// ("assets/lua_ab/main.bytes"), then by file name without extension ("main").
// When several assets share a file name, the first in table order that the
// filter accepts wins.
class AssetNameIndex {
public:
    AssetNameIndex() = default;
    explicit AssetNameIndex(const std::vector<std::string>& fullNames);

    std::optional<std::size_t> find(std::string_view name,
                                    const std::function<bool(std::size_t)>& accept) const;

private:
    std::unordered_map<std::string, std::size_t> byFullName_;
    std::unordered_map<std::string, std::vector<std::size_t>> byShortName_;
};

}  // namespace keel::platform
