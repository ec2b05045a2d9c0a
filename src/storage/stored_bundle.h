#pragma once

#include <cstddef>
#include <string>

namespace keel {

// A bundle that an update run stored and recorded, with its body's size.
struct StoredBundle {
    std::string name;
    std::size_t bytes = 0;
};

}  // namespace keel
