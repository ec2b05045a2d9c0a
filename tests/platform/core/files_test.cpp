#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/tiny_disk.h"

namespace keel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in a folder, so that a test sees any temp file left behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(ReplaceFileAtomically, WritesThroughSymbolicLinksAndKeepsThem) {
    struct Link {
        std::string name;  // relative to the temp folder
        std::string text;  // a leading "/" stands for the temp folder
    };
    struct Case {
        const char* what;
        std::vector<Link> links;  // made in order; the last one is written to
        std::string file;         // where the content must land
        bool fileExists;
    };
    const std::vector<Case> cases = {
        {"absolute link to a file elsewhere", {{"here/a", "/there/a.txt"}}, "there/a.txt", true},
        {"relative link", {{"here/b", "../there/b.txt"}}, "there/b.txt", true},
        {"link to a link", {{"here/c2", "/there/c.txt"}, {"here/c", "c2"}}, "there/c.txt", true},
        {"dangling link", {{"here/d", "../there/new.txt"}}, "there/new.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        fs::create_directories(folder.file("here"));
        fs::create_directories(folder.file("there"));
        if (c.fileExists)
            folder.write(c.file, "old");
        for (const Link& link : c.links) {
            const std::string text =
                link.text.starts_with('/') ? folder.path() + link.text : link.text;
            fs::create_symlink(text, folder.file(link.name));
        }
        const std::string written = folder.file(c.links.back().name);

        std::string error;
        ASSERT_TRUE(replaceFileAtomically(written, std::string_view("new"), &error)) << error;

        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(written)));
        EXPECT_EQ(readText(folder.file(c.file)), "new");
        EXPECT_EQ(namesIn(folder.file("there")),
                  std::vector<std::string>{fs::path(c.file).filename().string()});
    }
}

TEST(ReplaceFileAtomically, KeepsTheModeAndOwnerOfTheFileItReplaces) {
    ScopedUmask umask(022);
    TempFolder folder;
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        const std::string path = folder.write("f", "old");
        fs::permissions(path, static_cast<fs::perms>(mode));
        ASSERT_TRUE(replaceFileAtomically(path, std::string_view("new")));
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(readText(path), "new");
        fs::permissions(path, fs::perms::owner_all);
    }
    if (::geteuid() == 0) {  // only a privileged writer can keep another owner
        const std::string owned = folder.write("owned", "old");
        ASSERT_EQ(::chown(owned.c_str(), 12345, 12346), 0);
        ASSERT_TRUE(replaceFileAtomically(owned, std::string_view("new")));
        struct stat status {};
        ASSERT_EQ(::stat(owned.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 12345u);
        EXPECT_EQ(status.st_gid, 12346u);
    }
    const std::string fresh = folder.file("fresh");
    ASSERT_TRUE(replaceFileAtomically(fresh, std::string_view("x")));
    EXPECT_EQ(modeOf(fresh), mode_t{0644}) << "a new file gets 0666 less the umask";
}

TEST(ReplaceFileAtomically, WritesPipesAndDevicesDirectly) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first, so the write neither blocks nor needs a thread.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(replaceFileAtomically(fifo, std::string_view("through the pipe")));
    std::array<char, 64> buffer{};
    const ssize_t n = ::read(reader, buffer.data(), buffer.size());
    ::close(reader);
    EXPECT_EQ(std::string(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0),
              "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    const std::string toNull = folder.file("null");
    fs::create_symlink("/dev/null", toNull);
    ASSERT_TRUE(replaceFileAtomically(toNull, std::string_view("discarded")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(toNull)));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"null", "pipe"}));
}

TEST(ReplaceFileAtomically, TakesEveryNameLengthTheFolderTakes) {
    TempFolder folder;
    for (std::size_t length : {1u, 243u, 244u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = folder.file(std::string(length, 'n'));
        std::string error;
        EXPECT_TRUE(replaceFileAtomically(path, std::string_view("first"), &error)) << error;
        EXPECT_TRUE(replaceFileAtomically(path, std::string_view("second"), &error)) << error;
        EXPECT_EQ(readText(path), "second");
        fs::remove(path);
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(ReplaceFileAtomically, RefusesFoldersAndMissingFoldersLeavingNothing) {
    TempFolder folder;
    fs::create_directories(folder.file("sub"));
    for (const std::string& path : {folder.file("sub"), folder.file("missing/f"), std::string()}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(replaceFileAtomically(path, std::string_view("x"), &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(namesIn(folder.file("sub")).empty());
}

// On a full disk the old content stays and no temp file is left.
TEST(ReplaceFileAtomically, AFullDiskKeepsTheOldFile) {
    const auto report = test::onTinyDisk(64 * 1024, [](const std::string& disk) -> std::string {
        const std::string path = disk + "/kept";
        if (!replaceFileAtomically(path, std::string_view("old")))
            return "the small write failed";
        std::string error;
        if (replaceFileAtomically(path, std::string(256 * 1024, 'x'), &error))
            return "the large write succeeded";
        if (readText(path) != "old")
            return "the old content is gone";
        if (namesIn(disk) != std::vector<std::string>{"kept"})
            return "a temp file was left behind";
        return "";
    });
    if (!report)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*report, "");
}

TEST(CopyToNewFile, CopiesContentAndModeAndNeverOverwrites) {
    TempFolder folder;
    const std::string src = folder.write("src", "content");
    fs::permissions(src, static_cast<fs::perms>(0640));
    std::string error;
    ASSERT_TRUE(copyToNewFile(src, folder.file("copy"), &error)) << error;
    EXPECT_EQ(readText(folder.file("copy")), "content");
    EXPECT_EQ(modeOf(folder.file("copy")), mode_t{0640});

    const std::string pipe = folder.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(copyToNewFile(pipe, folder.file("from-pipe"), &error)) << "refused at once";
    fs::remove(pipe);

    folder.write("taken", "kept");
    fs::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    for (const char* dst : {"taken", "dangling", "missing/copy"}) {
        SCOPED_TRACE(dst);
        EXPECT_FALSE(copyToNewFile(src, folder.file(dst), &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(readText(folder.file("taken")), "kept");
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"copy", "dangling", "src", "taken"}));
}

}  // namespace
}  // namespace keel::platform
