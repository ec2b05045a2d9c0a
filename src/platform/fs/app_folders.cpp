/*
 * Keeps one process-wide AppFolders, built on first use with empty paths.
 */
#include "platform/fs/app_folders.h"

namespace keel::platform {

AppFolders& AppFolders::current() {
    static AppFolders folders;
    return folders;
}

}  // namespace keel::platform
