/*
 * Checks file replacement, copying and batched placement against real files in a temp folder that
 * each test makes for itself. Results are read back with plain streams and system calls, and often
 * by listing the folder, so a stray temp file fails a test just as wrong content does. In a batch,
 * stage returns a ticket, or 0 for a refusal; placeFlushed or commit then gives the files their
 * final names and reports an outcome for each ticket. An incoming file is filled first and handed
 * over by the stage that accepts it. The disk-full cases run on a small tmpfs and report through a
 * returned text, empty on success.
 */
#include "platform/fs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/background_flush.h"
#include "support/flush_recorder.h"
#include "support/temp_folder.h"
#include "support/tiny_disk.h"

namespace keel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A file that cannot be opened reads as an empty string, the same as an empty file, so comparing
// with non-empty text also proves that the file exists.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Names in a folder, so that a test sees any temp file left behind.
std::vector<std::string> namesIn(const std::string& folder) {
    // The listing is not recursive but includes names that begin with a dot, such as the ".keel-"
    // temp files. A missing folder throws.
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    // Directory order is unspecified, so callers write their expected names in sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

// The span borrows the text. When given a temporary string it is valid only until the end of the
// full expression, so it can be passed to a call but not kept.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Follows symbolic links, so for a link this is the mode of its target. The mask keeps the
// permission bits with setuid, setgid and sticky, and drops the file type.
mode_t modeOf(const std::string& path) {
    struct stat status {};
    // An ASSERT cannot be used in a function that returns a value. A failed stat is recorded here
    // and the caller goes on with the zeroed status.
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask hands back the old mask while setting the new one, so this one call also saves what
    // the destructor restores. The mask belongs to the whole process, so files made by other
    // threads in the meantime are affected too.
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
    // A relative link is resolved from the folder that holds it, not from the working directory:
    // "here/b" with the text "../there/b.txt" leads to "there/b.txt". In the third case two hops
    // are followed, from "here/c" to "here/c2" and on to "there/c.txt".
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
            // Link texts that start with "/" need the temp folder put in front, because its path
            // is known only at run time. Relative texts go into the link unchanged.
            const std::string text =
                link.text.starts_with('/') ? folder.path() + link.text : link.text;
            fs::create_symlink(text, folder.file(link.name));
        }
        const std::string written = folder.file(c.links.back().name);

        std::string error;
        ASSERT_TRUE(replaceFileAtomically(written, std::string_view("new"), &error)) << error;

        // symlink_status looks at the link itself. A rename onto the link's own name would leave a
        // regular file here and the target untouched.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(written)));
        EXPECT_EQ(readText(folder.file(c.file)), "new");
        // The folder of the target must hold the target alone, also for the dangling link, where
        // the write creates it.
        EXPECT_EQ(namesIn(folder.file("there")),
                  std::vector<std::string>{fs::path(c.file).filename().string()});
    }
}

TEST(ReplaceFileAtomically, KeepsTheModeAndOwnerOfTheFileItReplaces) {
    // Fixes the mask, so that the mode expected of a new file at the end does not depend on the
    // environment: 0666 less 022 is 0644.
    ScopedUmask umask(022);
    TempFolder folder;
    // 0444 is the telling case: an unprivileged user cannot open such a file for writing, yet can
    // replace it, since a rename needs write permission on the folder and not on the file.
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}, mode_t{0444}}) {
        // The trace prints the mode in decimal, so a failure for 0640 is shown as 416.
        SCOPED_TRACE(mode);
        const std::string path = folder.write("f", "old");
        fs::permissions(path, static_cast<fs::perms>(mode));
        ASSERT_TRUE(replaceFileAtomically(path, std::string_view("new")));
        EXPECT_EQ(modeOf(path), mode);
        EXPECT_EQ(readText(path), "new");
        // Gives the owner write access again, because the next round writes "old" to the same name
        // and a read-only file would refuse that to an unprivileged user.
        fs::permissions(path, fs::perms::owner_all);
    }
    if (::geteuid() == 0) {  // only a privileged writer can keep another owner
        const std::string owned = folder.write("owned", "old");
        // User and group differ, so that mixing up the two would show.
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
    // A rename would put a regular file in place of the pipe and the reader would get nothing, so
    // the content has to be written into the pipe itself.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for reading first, so the write neither blocks nor needs a thread.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(replaceFileAtomically(fifo, std::string_view("through the pipe")));
    std::array<char, 64> buffer{};
    // The pipe holds the 16 bytes until they are read, so one thread can write first and read
    // afterwards.
    const ssize_t n = ::read(reader, buffer.data(), buffer.size());
    ::close(reader);
    // read returns -1 on failure. Turned straight into a size that would be a huge length, so
    // anything not above zero becomes an empty string and fails the comparison.
    EXPECT_EQ(std::string(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0),
              "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));

    // Reaches a device through a link. Both must survive: the link in the temp folder and the
    // character device behind it.
    const std::string toNull = folder.file("null");
    fs::create_symlink("/dev/null", toNull);
    ASSERT_TRUE(replaceFileAtomically(toNull, std::string_view("discarded")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(toNull)));
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"null", "pipe"}));
}

// 255 bytes is the longest name common Linux file systems take. A temp name made by adding to the
// target's name would go over that limit, although the target itself is valid.
TEST(ReplaceFileAtomically, TakesEveryNameLengthTheFolderTakes) {
    TempFolder folder;
    for (std::size_t length : {1u, 243u, 244u, 250u, 255u}) {
        SCOPED_TRACE(length);
        const std::string path = folder.file(std::string(length, 'n'));
        std::string error;
        EXPECT_TRUE(replaceFileAtomically(path, std::string_view("first"), &error)) << error;
        // The first call creates the file and the second replaces it, so both ways are tried at
        // each length.
        EXPECT_TRUE(replaceFileAtomically(path, std::string_view("second"), &error)) << error;
        EXPECT_EQ(readText(path), "second");
        fs::remove(path);
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(ReplaceFileAtomically, RefusesFoldersAndMissingFoldersLeavingNothing) {
    TempFolder folder;
    fs::create_directories(folder.file("sub"));
    // Three refusals: the target is a folder, its parent does not exist, and the path is empty.
    for (const std::string& path : {folder.file("sub"), folder.file("missing/f"), std::string()}) {
        SCOPED_TRACE(path);
        // A new string for each path, so that a reason left from the round before cannot pass for
        // this one.
        std::string error;
        EXPECT_FALSE(replaceFileAtomically(path, std::string_view("x"), &error));
        EXPECT_FALSE(error.empty());
    }
    // Both places are checked, as a temp file could be left beside the refused folder or inside
    // it.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(namesIn(folder.file("sub")).empty());
}

// On a full disk the old content stays and no temp file is left.
TEST(ReplaceFileAtomically, AFullDiskKeepsTheOldFile) {
    // The check returns the reason it failed, or an empty string. No value at all means that the
    // disk could not be set up, which skips the test instead of failing it.
    const auto report = test::onTinyDisk(64 * 1024, [](const std::string& disk) -> std::string {
        const std::string path = disk + "/kept";
        if (!replaceFileAtomically(path, std::string_view("old")))
            return "the small write failed";
        std::string error;
        // 256 KiB cannot fit on a 64 KiB disk, so this write must fail while "old" is already in
        // place.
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

// An unflushed replacement is swapped in (see Durability): the name holds the
// old content or the new one at every moment, the new one keeps the mode and
// the link of the old, and the old content is gone with no temp name left.
TEST(ReplaceFileAtomically, AnUnflushedReplacementLeavesOnlyTheNewContent) {
    TempFolder folder;
    const std::string path = folder.write("table", "old");
    fs::permissions(path, static_cast<fs::perms>(0640));
    // An open descriptor keeps the old file reachable after its name is gone. Asking by path later
    // would give the new file instead.
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    std::string error;
    ASSERT_TRUE(replaceFileAtomically(path, bytesOf("new"), &error, Durability::Unflushed))
        << error;
    struct stat status {};
    // The link count of the old file tells whether a name still leads to it. After a swap the old
    // content sits under the temp name, so a count of 0 shows that this name was removed as well.
    ASSERT_EQ(::fstat(old, &status), 0);
    ::close(old);
    EXPECT_EQ(status.st_nlink, 0u) << "the old content still has a name";
    EXPECT_EQ(readText(path), "new");
    EXPECT_EQ(modeOf(path), mode_t{0640});

    // The second write goes through a link to a file that already exists, and the third to a name
    // that does not exist, where there is no old content to swap with.
    fs::create_symlink(path, folder.file("link"));
    ASSERT_TRUE(replaceFileAtomically(folder.file("link"), bytesOf("through the link"), &error,
                                      Durability::Unflushed))
        << error;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.file("link"))));
    EXPECT_EQ(readText(path), "through the link");
    ASSERT_TRUE(replaceFileAtomically(folder.file("fresh"), bytesOf("first"), &error,
                                      Durability::Unflushed))
        << error;
    EXPECT_EQ(readText(folder.file("fresh")), "first");
    // The three names are all that may remain after three unflushed writes.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"fresh", "link", "table"}));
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
    // Nobody has the pipe open for writing, so an ordinary blocking open for reading would wait
    // for a writer and hang the test.
    EXPECT_FALSE(copyToNewFile(pipe, folder.file("from-pipe"), &error)) << "refused at once";
    fs::remove(pipe);

    folder.write("taken", "kept");
    fs::create_symlink(folder.file("nowhere"), folder.file("dangling"));
    // The destination is in turn an existing file, a link that leads nowhere, and a name in a
    // missing folder. The link is the subtle one: an existence check that follows links reports it
    // as free, and a write through it would create "nowhere".
    for (const char* dst : {"taken", "dangling", "missing/copy"}) {
        SCOPED_TRACE(dst);
        EXPECT_FALSE(copyToNewFile(src, folder.file(dst), &error));
        EXPECT_FALSE(error.empty());
    }
    // Shows that the refusals had no effect: the old content stays, the link's target was not
    // created, and the folder holds no partial copy.
    EXPECT_EQ(readText(folder.file("taken")), "kept");
    EXPECT_FALSE(fs::exists(folder.file("nowhere")));
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"copy", "dangling", "src", "taken"}));
}

// An incoming file in folder with the given parts appended. Throws, so that
// it also serves inside a tiny-disk check.
IncomingFile incomingWith(const std::string& folder,
                          std::initializer_list<std::string_view> parts) {
    std::string error;
    auto file = IncomingFile::create(folder, &error);
    // A failed append empties the optional, which also skips the remaining parts. The test after
    // the loop therefore covers a failed create and a failed append alike, with the reason in
    // error.
    for (std::string_view part : parts)
        if (file && !file->append(bytesOf(part), &error))
            file.reset();
    if (!file)
        throw std::runtime_error("cannot write an incoming file: " + error);
    // The file lives inside the optional, so without the move this line would ask for a copy.
    return std::move(*file);
}

TEST(FileBatch, AFileIsInPlaceOnlyOnceItIsPlacedAndKeepsTheOldOneUntilThen) {
    TempFolder folder;
    const std::string kept = folder.path() + "/kept";
    ASSERT_TRUE(replaceFileAtomically(kept, std::string_view("old")));
    ::chmod(kept.c_str(), 0640);

    FileBatch batch(2);
    // Staging writes the new content under a temp name. Until the commit, readers of "kept" see
    // the old content and "fresh" does not exist.
    const FileBatch::Ticket a = batch.stage(kept, bytesOf("new"));
    const FileBatch::Ticket b = batch.stage(folder.path() + "/fresh", bytesOf("fresh"));
    // 0 is the value for a refused stage, so a real ticket must differ from it, and tickets must
    // differ from each other to tell outcomes apart.
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    EXPECT_EQ(readText(kept), "old");
    EXPECT_FALSE(fs::exists(folder.path() + "/fresh"));
    EXPECT_EQ(batch.pending(), 2u);

    // commit waits for the flushes and places everything pending. Its outcomes come in the order
    // of staging, so the first one belongs to ticket a.
    const std::vector<FileBatch::Outcome> placed = batch.commit();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].ticket, a);
    EXPECT_TRUE(placed[0].ok && placed[1].ok);
    EXPECT_EQ(readText(kept), "new");
    EXPECT_EQ(readText(folder.path() + "/fresh"), "fresh");
    struct stat status {};
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    // The mode set on the old file has to pass to the new one, which was created as a separate
    // temp file.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"fresh", "kept"}));
    EXPECT_EQ(batch.pending(), 0u);
}

TEST(FileBatch, PlacesEveryFlushedFileWithoutWaitingAndKeepsTheOrderOfOnePath) {
    TempFolder folder;
    const std::string path = folder.path() + "/same";
    FileBatch batch(4);
    std::vector<FileBatch::Ticket> tickets;
    // All twenty files go to one path. The string behind each span dies at the end of its
    // statement, so stage must be done with the bytes when it returns.
    for (int i = 0; i < 20; ++i)
        tickets.push_back(batch.stage(path, bytesOf("v" + std::to_string(i))));

    std::vector<FileBatch::Ticket> order;
    // placeFlushed returns at once, perhaps with nothing, so it is polled. The bound on the rounds
    // ends the loop if flushing is slow, and the commit below then waits for what is left.
    for (int round = 0; round < 100000 && batch.pending() > 0; ++round)
        for (const FileBatch::Outcome& outcome : batch.placeFlushed()) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            order.push_back(outcome.ticket);
        }
    for (const FileBatch::Outcome& outcome : batch.commit())
        order.push_back(outcome.ticket);

    // Equality with the tickets shows two things: every file is reported exactly once, and none is
    // placed before one staged earlier. With any other order the path could end with older content
    // than "v19".
    EXPECT_EQ(order, tickets);
    EXPECT_EQ(readText(path), "v19");
}

// The files staged between two placements go to disk with one flush, in the
// order they were opened, and are placed together; files staged while the
// flushes the batch may run are all running wait for the next one.
TEST(FileBatch, FilesStagedBetweenTwoPlacementsShareOneFlush) {
    TempFolder folder;
    // Declared before the batch, so it is destroyed after it and is still there for any flush the
    // batch runs while it shuts down.
    test::FlushRecorder flushes;
    // One flush at a time, so files staged while it runs have to wait for the next.
    FileBatch batch(1);
    // The files are opened as first, second but staged as second, first. This separates the two
    // orders the test expects: flushing follows the opening and placing follows the staging.
    IncomingFile first = incomingWith(folder.path(), {"first"});
    IncomingFile second = incomingWith(folder.path(), {"second"});
    // Both temp paths are noted now, because staging hands the files over to the batch.
    const std::string firstTemp = first.path();
    const std::string secondTemp = second.path();
    ASSERT_NE(batch.stage(folder.file("b"), second), 0u);
    ASSERT_NE(batch.stage(folder.file("a"), first), 0u);
    // Nothing is flushed yet, so nothing is placed, but this call starts the flush of "b" and "a"
    // together. "c" and "d" come after it and so fall into the second flush.
    EXPECT_TRUE(batch.placeFlushed().empty());
    ASSERT_NE(batch.stage(folder.file("c"), bytesOf("third")), 0u);
    ASSERT_NE(batch.stage(folder.file("d"), bytesOf("fourth")), 0u);

    std::vector<std::vector<std::string>> placed;
    // A steady clock is not moved by changes of the system time. If a flush never ends, the loop
    // stops after 30 seconds and the comparison below fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (batch.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        // The names placed by one call form one group. Empty rounds are left out, so the number of
        // polls does not affect the result.
        std::vector<std::string> paths;
        for (const FileBatch::Outcome& outcome : batch.placeFlushed()) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            paths.push_back(fs::path(outcome.path).filename().string());
        }
        if (!paths.empty())
            placed.push_back(paths);
    }
    // Two groups, each in staging order: "b" before "a" although the file for "a" was opened
    // first.
    EXPECT_EQ(placed, (std::vector<std::vector<std::string>>{{"b", "a"}, {"c", "d"}}));
    const auto groups = flushes.groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (std::vector<std::string>{firstTemp, secondTemp}));
    // Just the size is compared, since the temp names of "c" and "d" were made inside stage and
    // are not known here.
    EXPECT_EQ(groups[1].size(), 2u);
    EXPECT_EQ(readText(folder.file("a")), "first");
    EXPECT_EQ(readText(folder.file("d")), "fourth");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// A flush that fails fails every file of it: none is placed, the files they
// would replace keep their content, and no temp file is left.
TEST(FileBatch, AFailedFlushPlacesNoneOfItsFiles) {
    TempFolder folder;
    const std::string kept = folder.write("kept", "old");
    test::FlushRecorder flushes;
    // Set before anything is staged, so that the first flush already meets the error.
    flushes.failWith(EIO);
    FileBatch batch;
    IncomingFile incoming = incomingWith(folder.path(), {"incoming"});
    // One file comes from bytes and one is an incoming file. They share the flush, so its error
    // must reach both.
    ASSERT_NE(batch.stage(kept, bytesOf("new")), 0u);
    ASSERT_NE(batch.stage(folder.file("fresh"), incoming), 0u);
    const std::vector<FileBatch::Outcome> outcomes = batch.commit();
    ASSERT_EQ(outcomes.size(), 2u);
    for (const FileBatch::Outcome& outcome : outcomes) {
        EXPECT_FALSE(outcome.ok);
        // The outcome has to carry the system's own text for the error, not merely say that
        // something failed.
        EXPECT_NE(outcome.error.find(std::strerror(EIO)), std::string::npos) << outcome.error;
    }
    // One group means that the failed flush was not tried again.
    EXPECT_EQ(flushes.groups().size(), 1u);
    EXPECT_EQ(readText(kept), "old");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"kept"});
}

TEST(FlushToDisk, FlushesAGroupAndFailsItWithAnyOfItsFiles) {
    TempFolder folder;
    std::vector<int> fds;
    for (const char* name : {"a", "b", "c"}) {
        const int fd = ::open(folder.file(name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // One byte is written to each file, its own name, so that there is data to flush.
        ASSERT_EQ(::write(fd, name, 1), 1);
        fds.push_back(fd);
    }
    EXPECT_EQ(flushToDisk(fds), 0);
    // A group of one and an empty group are valid as well and return 0.
    EXPECT_EQ(flushToDisk(std::span(fds).first(1)), 0);
    EXPECT_EQ(flushToDisk({}), 0);
    // The closed number stays in the list. The next open would get the lowest free number and
    // might make it valid again, so no file may be opened before the flush that expects EBADF.
    const int closed = fds.back();
    ::close(closed);
    // Two of the three descriptors are still good, yet the result is the error of the bad one.
    EXPECT_EQ(flushToDisk(fds), EBADF);
    // Takes the closed descriptor out, so that the loop does not close its number a second time.
    fds.pop_back();
    for (const int fd : fds)
        ::close(fd);
}

TEST(FileBatch, FilesNeverPlacedLeaveNothingBehind) {
    TempFolder folder;
    {
        // The inner scope destroys the batch with both files still pending. Its destructor has to
        // remove the temp files, as commit was not called.
        FileBatch batch;
        ASSERT_NE(batch.stage(folder.path() + "/a", bytesOf("a")), 0u);
        ASSERT_NE(batch.stage(folder.path() + "/b", bytesOf("b")), 0u);
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());
}

TEST(FileBatch, RefusesWhatCannotBeWrittenLeavingNothing) {
    TempFolder folder;
    FileBatch batch;
    std::string error;
    // Refusals return 0 at the stage call itself, before any flush, and do not count as pending.
    EXPECT_EQ(batch.stage("", bytesOf("x"), &error), 0u);
    EXPECT_EQ(batch.stage(folder.path() + "/missing/x", bytesOf("x"), &error), 0u);
    EXPECT_NE(error, "");
    fs::create_directory(folder.path() + "/dir");
    EXPECT_EQ(batch.stage(folder.path() + "/dir", bytesOf("x"), &error), 0u);
    EXPECT_EQ(batch.pending(), 0u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"dir"});

    const auto report = test::onTinyDisk(64 * 1024, [](const std::string& disk) -> std::string {
        FileBatch full;
        // Here the data does not fit, so the write of the temp file fails halfway and the partial
        // file must be removed.
        if (full.stage(disk + "/big", std::vector<std::uint8_t>(256 * 1024, 1)) != 0)
            return "a file larger than the disk was staged";
        if (!namesIn(disk).empty())
            return "a temp file was left behind";
        return "";
    });
    // Without a tmpfs only this last part is left out; the checks above still count, so the test
    // is not marked as skipped.
    if (report) {
        EXPECT_EQ(*report, "");
    }
}

TEST(IncomingFile, IsRenamedIntoASubfolderOnceFlushedAndKeepsTheModeItReplaces) {
    TempFolder folder;
    fs::create_directory(folder.file("sub"));
    const std::string target = folder.write("sub/bundle", "old");
    ::chmod(target.c_str(), 0640);
    // The file is made in the top folder while its target is in "sub", so placing it is a rename
    // from one folder to another. Its two parts have 4 and 7 bytes, which gives the size of 11
    // checked next.
    IncomingFile file = incomingWith(folder.path(), {"new ", "content"});
    EXPECT_EQ(file.size(), 11u);
    EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(folder.path()));
    EXPECT_TRUE(fs::path(file.path()).filename().string().starts_with(".keel-"));

    FileBatch batch;
    std::string error;
    const FileBatch::Ticket ticket = batch.stage(target, file, &error);
    ASSERT_NE(ticket, 0u) << error;
    EXPECT_EQ(readText(target), "old");

    const auto placed = batch.commit();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(placed[0].ok) << placed[0].error;
    EXPECT_EQ(placed[0].ticket, ticket);
    EXPECT_EQ(readText(target), "new content");
    EXPECT_EQ(modeOf(target), mode_t{0640});
    // Both folders are listed, because the temp file started in one and ended in the other.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"sub"});
    EXPECT_EQ(namesIn(folder.file("sub")), std::vector<std::string>{"bundle"});
}

TEST(IncomingFile, NeverOvertakesAnEarlierFileOfTheSamePath) {
    TempFolder folder;
    const std::string path = folder.file("same");
    FileBatch batch;
    // The two kinds of staging are mixed on one path. The incoming file was written beforehand by
    // the caller, but it must still wait for the bytes staged before it.
    const FileBatch::Ticket first = batch.stage(path, bytesOf("bytes"));
    IncomingFile file = incomingWith(folder.path(), {"incoming"});
    const FileBatch::Ticket second = batch.stage(path, file);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);

    std::vector<FileBatch::Ticket> order;
    for (int round = 0; round < 100000 && batch.pending() > 0; ++round)
        for (const FileBatch::Outcome& outcome : batch.placeFlushed())
            order.push_back(outcome.ticket);
    for (const FileBatch::Outcome& outcome : batch.commit())
        order.push_back(outcome.ticket);
    // Placed the other way round, the path would end with "bytes", the older content.
    EXPECT_EQ(order, (std::vector<FileBatch::Ticket>{first, second}));
    EXPECT_EQ(readText(path), "incoming");
}

// A refused stage leaves the file as it was: once the obstacle is gone the
// same file is staged and placed.
TEST(IncomingFile, StaysStageableAfterARefusal) {
    // block sets up the obstacle before the first stage and clear removes it before the second.
    // The target is the same for both.
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> block, clear;
        std::string target;
    };
    // "dest/full" holds a subfolder, so it is a folder that is not empty. In the second case there
    // is no obstacle to create: the parent is simply absent until clear makes it.
    const std::vector<Case> cases = {
        {"a folder in the way",
         [](const TempFolder& f) { fs::create_directories(f.file("dest/full/x")); },
         [](const TempFolder& f) { fs::remove_all(f.file("dest/full")); }, "dest/full"},
        {"a missing folder", [](const TempFolder&) {},
         [](const TempFolder& f) { fs::create_directories(f.file("dest/later")); }, "dest/later/b"},
        {"a file where a folder must go", [](const TempFolder& f) { f.write("dest/stale", "x"); },
         [](const TempFolder& f) {
             // The file has to go first, since a folder cannot be created under a name that is in
             // use.
             fs::remove(f.file("dest/stale"));
             fs::create_directory(f.file("dest/stale"));
         },
         "dest/stale/b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        c.block(folder);
        IncomingFile file = incomingWith(folder.path(), {"kept"});
        const std::string incomingPath = file.path();
        FileBatch batch;
        std::string error;
        EXPECT_EQ(batch.stage(folder.file(c.target), file, &error), 0u);
        EXPECT_NE(error, "");
        EXPECT_EQ(batch.pending(), 0u);
        // The refusal must not have moved, emptied or closed the file: path and content are
        // unchanged, and the append that follows still works.
        EXPECT_EQ(file.path(), incomingPath);
        EXPECT_EQ(readText(incomingPath), "kept");
        ASSERT_TRUE(file.append(bytesOf(" and more"), &error)) << error;

        c.clear(folder);
        ASSERT_NE(batch.stage(folder.file(c.target), file, &error), 0u) << error;
        const auto placed = batch.commit();
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_TRUE(placed[0].ok) << placed[0].error;
        EXPECT_EQ(readText(folder.file(c.target)), "kept and more");
        // The file was renamed to its target, so its first name no longer exists and the top
        // folder holds "dest" alone.
        EXPECT_FALSE(fs::exists(incomingPath));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"dest"});
    }
}

TEST(IncomingFile, NeverPlacedLeavesNothing) {
    TempFolder folder;
    { IncomingFile dropped = incomingWith(folder.path(), {"abandoned"}); }
    {
        // Move assignment: the target of the move owns a temp file already, which has to be
        // removed when it takes over the other one.
        IncomingFile moved = incomingWith(folder.path(), {"moved"});
        IncomingFile other = incomingWith(folder.path(), {"replaced"});
        other = std::move(moved);
    }
    {
        FileBatch batch;
        IncomingFile staged = incomingWith(folder.path(), {"staged"});
        ASSERT_NE(batch.stage(folder.file("never"), staged), 0u);
        std::string error;
        // After a successful stage the file belongs to the batch, so a second stage and a further
        // append are both refused. At the end of the scope the batch, declared first, is destroyed
        // last and removes the temp file.
        EXPECT_EQ(batch.stage(folder.file("again"), staged, &error), 0u) << "handed over";
        EXPECT_FALSE(staged.append(bytesOf("x"), &error));
    }
    EXPECT_TRUE(namesIn(folder.path()).empty());
    std::string error;
    // With no folder to write in, create returns an empty optional and gives the reason.
    EXPECT_FALSE(IncomingFile::create(folder.file("missing"), &error));
    EXPECT_NE(error, "");
}

TEST(IncomingFile, IsCopiedIntoPipesDirectly) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    IncomingFile file = incomingWith(folder.path(), {"through ", "the pipe"});
    FileBatch batch;
    std::string error;
    // A pipe cannot take a file by rename, so stage itself copies the content into it. The read
    // below gets the data before any commit.
    ASSERT_NE(batch.stage(fifo, file, &error), 0u) << error;
    std::array<char, 64> buffer{};
    const ssize_t n = ::read(reader, buffer.data(), buffer.size());
    ::close(reader);
    EXPECT_EQ(std::string(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0),
              "through the pipe");
    // The temp file is gone already before the commit, since there is nothing left to rename.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"pipe"});
    // The ticket is still reported once, so a caller can handle pipes and ordinary files alike.
    const auto placed = batch.commit();
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(placed[0].ok);
}

// The tiny disk is a file system of its own: a file coming from elsewhere is
// copied onto it, and a copy that does not fit leaves the file stageable.
TEST(IncomingFile, FillsADiskWithAReasonAndIsCopiedAcrossFileSystems) {
    TempFolder outside;
    const auto report = test::onTinyDisk(64 * 1024, [&](const std::string& disk) -> std::string {
        std::string error;
        {
            // The inner block destroys the full file before the disk is listed. This shows that
            // its partial data is removed, and frees the space for the copies that follow.
            auto full = IncomingFile::create(disk, &error);
            if (!full)
                return "no incoming file on the disk: " + error;
            if (full->append(std::vector<std::uint8_t>(256 * 1024, 1), &error))
                return "a file larger than the disk was written";
            // "No space" begins the system's text for ENOSPC, so the caller learns why the append
            // failed.
            if (error.find("No space") == std::string::npos)
                return "no reason for the full disk: " + error;
        }
        if (!namesIn(disk).empty())
            return "a full incoming file was left behind";

        IncomingFile big = incomingWith(outside.path(), {std::string(256 * 1024, 'b')});
        FileBatch batch;
        if (batch.stage(disk + "/big", big, &error) != 0)
            return "a copy larger than the disk was staged";
        // After the refusal the disk must be empty and the source still have all its 256 KiB, as
        // it is staged again right away.
        if (!namesIn(disk).empty() || readText(big.path()).size() != 256 * 1024)
            return "the refused copy changed something";
        // The same file is staged with the same batch, now on its own file system, where a rename
        // is enough.
        if (batch.stage(outside.file("big"), big, &error) == 0)
            return "the refused file cannot be staged elsewhere: " + error;

        IncomingFile small = incomingWith(outside.path(), {"small"});
        if (batch.stage(disk + "/small", small, &error) == 0)
            return "the copy was refused: " + error;
        // This commit covers both "big" outside and "small" on the disk, so one batch serves two
        // file systems.
        for (const auto& outcome : batch.commit())
            if (!outcome.ok)
                return "not placed: " + outcome.error;
        if (readText(disk + "/small") != "small" ||
            namesIn(disk) != std::vector<std::string>{"small"})
            return "the copy is not in place alone";
        if (readText(outside.file("big")).size() != 256 * 1024)
            return "the big file is not in place";
        return "";
    });
    if (!report)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*report, "");
    // "big" was renamed into place. The temp file of "small" had to be deleted after the copy,
    // because copying does not remove its source.
    EXPECT_EQ(namesIn(outside.path()), std::vector<std::string>{"big"});
}

}  // namespace
}  // namespace keel::platform
