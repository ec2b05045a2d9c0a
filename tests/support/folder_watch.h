#pragma once

#include <string>
#include <vector>

namespace keel::test {

// Watches one folder (not its subfolders) with inotify and tells which names
// got a file by a rename: each atomic write of a file there (a temp file
// renamed or swapped into place) shows as one (a swap also shows the temp
// name, which gets the old file on its way out).
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The names renamed into the folder since the last call, in order.
    std::vector<std::string> renamedIn();

private:
    int fd_ = -1;
};

}  // namespace keel::test
