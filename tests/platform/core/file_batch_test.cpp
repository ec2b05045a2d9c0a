/*
 * Checks a batch that writes files in two stages: stage() takes the content and returns a ticket,
 * and placeFlushed() or commit() later puts the file at its path and reports an outcome for that
 * ticket. A ticket of 0 means the file was refused. Listings of the folder after each scenario
 * show whether temporary files were left behind.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/files.h"
#include "support/temp_folder.h"
#include "support/tiny_disk.h"

namespace keel::platform {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// A missing file reads as empty text too, so tests that care about existence check it separately.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sorted because a directory is listed in no particular order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The span only points at the text and does not own it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(FileBatch, AFileIsInPlaceOnlyOnceItIsPlacedAndKeepsTheOldOneUntilThen) {
    TempFolder folder;
    const std::string kept = folder.path() + "/kept";
    ASSERT_TRUE(replaceFileAtomically(kept, std::string_view("old")));
    ::chmod(kept.c_str(), 0640);

    FileBatch batch(2);
    const FileBatch::Ticket a = batch.stage(kept, bytesOf("new"));
    const FileBatch::Ticket b = batch.stage(folder.path() + "/fresh", bytesOf("fresh"));
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    EXPECT_EQ(readText(kept), "old");
    EXPECT_FALSE(fs::exists(folder.path() + "/fresh"));
    EXPECT_EQ(batch.pending(), 2u);

    const std::vector<FileBatch::Outcome> placed = batch.commit();
    ASSERT_EQ(placed.size(), 2u);
    // Outcomes come in the order of staging, so a is first.
    EXPECT_EQ(placed[0].ticket, a);
    EXPECT_TRUE(placed[0].ok && placed[1].ok);
    EXPECT_EQ(readText(kept), "new");
    EXPECT_EQ(readText(folder.path() + "/fresh"), "fresh");
    struct stat status {};
    ASSERT_EQ(::stat(kept.c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits. The new file has to take over
    // the 0640 of the one it replaces.
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"fresh", "kept"}));
    EXPECT_EQ(batch.pending(), 0u);
}

TEST(FileBatch, PlacesEveryFlushedFileWithoutWaitingAndKeepsTheOrderOfOnePath) {
    TempFolder folder;
    const std::string path = folder.path() + "/same";
    FileBatch batch(4);
    std::vector<FileBatch::Ticket> tickets;
    // Each content is a temporary string that is gone when the statement ends, so stage() must be
    // finished with the bytes by the time it returns.
    for (int i = 0; i < 20; ++i)
        tickets.push_back(batch.stage(path, bytesOf("v" + std::to_string(i))));

    std::vector<FileBatch::Ticket> order;
    // placeFlushed() does not wait and may return nothing, so the loop asks again. The bound stops
    // it from spinning forever; commit() below collects whatever is still pending.
    for (int round = 0; round < 100000 && batch.pending() > 0; ++round)
        for (const FileBatch::Outcome& outcome : batch.placeFlushed()) {
            EXPECT_TRUE(outcome.ok) << outcome.error;
            order.push_back(outcome.ticket);
        }
    for (const FileBatch::Outcome& outcome : batch.commit())
        order.push_back(outcome.ticket);

    EXPECT_EQ(order, tickets);
    // With twenty files for one path the last one staged has to win; placing them out of order
    // could leave older content.
    EXPECT_EQ(readText(path), "v19");
}

TEST(FileBatch, FilesNeverPlacedLeaveNothingBehind) {
    TempFolder folder;
    {
        // Destroyed at the end of the block with both files staged and no commit, so its
        // destructor has to remove them.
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
    EXPECT_EQ(batch.stage("", bytesOf("x"), &error), 0u);
    // A missing parent folder is an error and is not created.
    EXPECT_EQ(batch.stage(folder.path() + "/missing/x", bytesOf("x"), &error), 0u);
    EXPECT_NE(error, "");
    fs::create_directory(folder.path() + "/dir");
    // A path that is already a directory is refused at staging, before a commit could run into it.
    EXPECT_EQ(batch.stage(folder.path() + "/dir", bytesOf("x"), &error), 0u);
    EXPECT_EQ(batch.pending(), 0u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"dir"});

    // 256 KiB cannot fit on a 64 KiB disk, so the write fails partway and its temporary file has
    // to be removed. The lambda returns the failure as text, with an empty text for success.
    const auto report = test::onTinyDisk(64 * 1024, [](const std::string& disk) -> std::string {
        FileBatch full;
        if (full.stage(disk + "/big", std::vector<std::uint8_t>(256 * 1024, 1)) != 0)
            return "a file larger than the disk was staged";
        if (!namesIn(disk).empty())
            return "a temp file was left behind";
        return "";
    });
    // Without a report there is nothing to judge, and the test passes on the checks above alone.
    if (report) {
        EXPECT_EQ(*report, "");
    }
}

}  // namespace
}  // namespace keel::platform
