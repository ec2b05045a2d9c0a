// The folder that build and publish write: its modes, and what earlier runs
// that were killed left beside it.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <set>
#include <string>

#include "pack/file_descriptor.h"
#include "pack/pipeline.h"
#include "pack_fixture.h"

namespace keel::pack {
namespace {

namespace fs = std::filesystem;

// The umask belongs to the whole process, so a changed one would leak into later tests. umask()
// returns the previous mask, which the destructor puts back, also when an ASSERT leaves the test
// early. Copying is off because a copy would restore the mask a second time, at the wrong moment.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t saved_;
};

// lstat looks at the entry itself and does not follow a link. The mask 07777 drops the file type
// bits, so the result compares directly with values such as 0755.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The id of a process that has ended.
pid_t endedProcess() {
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test program. Waiting for it matters: until then the id would still
    // belong to a zombie process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class OutputModesTest : public PackFixture {
protected:
    void SetUp() override { writeSampleSource(); }
};

// The output is readable by whoever the umask lets read new files, as with
// cp or mkdir: a web server's user can serve a published folder.
TEST_F(OutputModesTest, FoldersAndFilesTakeTheUmasksModes) {
    // The expected modes are 0777 for folders and 0666 for files with the mask's bits taken away:
    // 027 gives 0750 and 0640. The trace prints the mask in decimal, so 022 shows up as 18.
    struct Case {
        mode_t umask;
        mode_t folder;
        mode_t file;
    };
    for (const Case c : {Case{022, 0755, 0644}, Case{027, 0750, 0640}, Case{0, 0777, 0666}}) {
        SCOPED_TRACE(c.umask);
        const UmaskScope scope(c.umask);
        for (const bool publish : {false, true}) {
            const std::string out = outPath(publish ? "server" : "out");
            // An output left from the previous mask must go, so that this round creates its
            // folders and files anew.
            fs::remove_all(out);
            const PackResult result = publish ? publishContent(sourcePath(), out, options())
                                              : buildContent(sourcePath(), out, options());
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(modeOf(out), c.folder);
            EXPECT_EQ(modeOf(out + "/scenes"), c.folder);
            EXPECT_EQ(modeOf(out + "/core"), c.file);
            EXPECT_EQ(modeOf(out + "/scenes/start"), c.file);
            // Only the packaged folder has a builtin part; a published one holds no such files.
            if (!publish) {
                EXPECT_EQ(modeOf(out + "/builtin"), c.folder);
                EXPECT_EQ(modeOf(out + "/builtin/GameConfig.json"), c.file);
            }
        }
    }
}

// Scratch folders of runs that were killed are removed; anything that might
// be in use or is not certainly ours stays.
TEST_F(OutputModesTest, ScratchFoldersOfEndedRunsAreRemoved) {
    const std::string dead = std::to_string(endedProcess());
    const std::string lockedName = ".out.keel-pack-" + dead + ".feedface";
    // Only the first two names, one of them ending in ".old", may be removed. The others each miss
    // one condition: process 1 is running, one folder is locked, two do not fit the pattern of
    // process id and hex digits, and one belongs to another output name.
    for (const std::string& name : std::initializer_list<std::string>{
             ".out.keel-pack-" + dead + ".0badc0de", ".out.keel-pack-" + dead + ".0badc0de.old",
             std::string(".out.keel-pack-1.0badc0de"), lockedName,
             std::string(".out.keel-pack-Ab12Cd"), ".other.keel-pack-" + dead + ".0badc0de",
             ".out.keel-pack-" + dead + ".x"}) {
        work_.write(name + "/left.txt", "left behind");
    }
    work_.write(".out.keel-pack-" + dead + ".12345678", "a file, not a folder");
    work_.write("elsewhere/keep.txt", "not ours");
    // Its name fits the pattern, but it is a link. Neither the link nor the folder behind it may
    // be touched.
    fs::create_directory_symlink(work_.file("elsewhere"),
                                 work_.file(".out.keel-pack-" + dead + ".87654321"));
    // The lock lasts as long as this descriptor, so it must stay in scope until the build is done.
    // It belongs to this one opening of the folder, so the build finds it taken even though it
    // runs in the same process.
    const FileDescriptor locked(::open(work_.file(lockedName).c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(locked.get(), LOCK_EX | LOCK_NB), 0);

    ASSERT_TRUE(buildContent(sourcePath(), outPath(), options()).ok());
    // Comparing the full list also shows that the build left no scratch folder of its own.
    EXPECT_EQ(
        namesIn(work_.path()),
        (std::set<std::string>{
            "out", "elsewhere", ".out.keel-pack-1.0badc0de", lockedName, ".out.keel-pack-Ab12Cd",
            ".other.keel-pack-" + dead + ".0badc0de", ".out.keel-pack-" + dead + ".x",
            ".out.keel-pack-" + dead + ".12345678", ".out.keel-pack-" + dead + ".87654321"}));
    EXPECT_TRUE(fs::exists(work_.file("elsewhere/keep.txt")));
}

}  // namespace
}  // namespace keel::pack
