/*
 * Runs LuaUtils' file and folder operations on real files below a temp folder and checks both the
 * results and how failures are reported. In these tests a failed save, copy or folder creation
 * returns false and calls OnDiskFull once, whatever the cause; deletions return false without
 * calling it, and reads throw. OnDiskFull is shared static state, so the fixture installs a
 * counting handler before each test and clears it afterwards. Table-driven cases cover SaveFile
 * paths and ReadAllText decoding, while the remaining tests combine calls on one folder.
 */
#include "script_host/files/lua_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_files.h"
#include "support/tiny_disk.h"

namespace keel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class LuaUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Replaces whatever handler was set, so the tests count only their own failures.
        LuaUtils::OnDiskFull = [this] { ++diskFullCalls; };
    }
    // The handler holds this fixture's address, and OnDiskFull outlives the fixture. Without the
    // reset, a later failure could call into a destroyed object.
    void TearDown() override { LuaUtils::OnDiskFull = nullptr; }

    keel::testing::TempFiles root;
    // GoogleTest builds a new fixture for each test, so the count starts at zero every time.
    int diskFullCalls = 0;
};

// --- SaveFile -------------------------------------------------------------------

struct SaveCase {
    const char* name;
    // Runs before the save to put files or folders in its way; an empty function means there is
    // nothing to prepare.
    std::function<void(const keel::testing::TempFiles&)> prepare;
    // Relative to the temp folder unless absolute is set.
    std::string path;
    // When set, the path is passed on unchanged, even if it is relative like
    // "keel-no-folder-part.txt". Joining it to the temp folder would give it the folder part this
    // case must lack.
    bool absolute;
    std::string text;
    // Also fixes the expected number of OnDiskFull calls: none on success, one on failure.
    bool succeeds;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from LuaUtilsFiles.
class SaveFileMatrix : public LuaUtilsFiles, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFileMatrix, ResultFileAndDiskFullCalls) {
    const SaveCase& c = GetParam();
    if (c.prepare)
        c.prepare(root);
    const std::string path = c.absolute ? c.path : root.at(c.path);

    EXPECT_EQ(LuaUtils::SaveFile(path, c.text), c.succeeds);

    EXPECT_EQ(diskFullCalls, c.succeeds ? 0 : 1);
    if (c.succeeds) {
        // Reads through the relative path, which works because both rows with absolute set expect
        // failure. A new succeeding row of that kind would need a different lookup.
        EXPECT_EQ(root.read(c.path), c.text);
    }
}

// An empty std::function converts to false, so the test skips the preparation step.
const auto noSetup = std::function<void(const keel::testing::TempFiles&)>();

// A save needs both a folder part and a file name. "/keel-empty-folder-part.txt" has its only
// slash at the front, leaving the folder part empty, and "made/" has no name after the slash.
// Missing folders are created, but a plain file in the place of a folder is an error. The NUL path
// passes its length of 9 explicitly, as a C string would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileMatrix,
    ::testing::Values(
        SaveCase{"NoSlash", noSetup, "keel-no-folder-part.txt", true, "x", false},
        SaveCase{"OnlyLeadingSlash", noSetup, "/keel-empty-folder-part.txt", true, "x", false},
        SaveCase{"ChainOfMissingFolders", noSetup, "a/b/c/file.txt", false, "deep", true},
        SaveCase{"EmptyTextTruncates",
                 [](const auto& r) { r.write("old.txt", "previous content"); }, "old.txt", false,
                 "", true},
        SaveCase{"ReplacesExisting", [](const auto& r) { r.write("old.txt", "previous"); },
                 "old.txt", false, "new", true},
        // Stored as UTF-8 with no byte-order mark: the bytes are exactly the text's.
        SaveCase{"NonAsciiWithoutBom", noSetup, "u.txt", false, "h\xC3\xA9llo \xE2\x9C\x93", true},
        SaveCase{"FolderPartNamesAFile", [](const auto& r) { r.write("plain", "file"); },
                 "plain/child.txt", false, "x", false},
        SaveCase{"PathNamesAFolder", [](const auto& r) { fs::create_directories(r.at("folder")); },
                 "folder", false, "x", false},
        SaveCase{"PathEndsInSlash", noSetup, "made/", false, "x", false},
        SaveCase{"PathWithNul", noSetup, std::string("a\0b/c.txt", 9), false, "x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LuaUtilsFiles, SaveFileBytesFormWritesBytesAsTheyAre) {
    // These bytes aren't valid UTF-8 and include a NUL, so any text conversion or C-string
    // handling on the way would change them. The path also needs the missing folder "sub" to be
    // created.
    const Bytes bytes{0x00, 0xFF, 0x80, 0xEF, 0xBB, 0xBF};
    ASSERT_TRUE(LuaUtils::SaveFile(root.at("sub/blob.bin"), bytes));
    const std::string stored = root.read("sub/blob.bin");
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), bytes);
    EXPECT_EQ(diskFullCalls, 0);
}

TEST_F(LuaUtilsFiles, SaveFileFailureLeavesNoTempFileBehind) {
    fs::create_directories(root.at("folder"));
    EXPECT_FALSE(LuaUtils::SaveFile(root.at("folder"), "x"));
    std::vector<std::string> names;
    // Lists the folder that holds the target, where a temp file written beside it would appear.
    // Only the folder made above may be there.
    for (const auto& entry : fs::directory_iterator(root.path()))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"folder"});
}

TEST_F(LuaUtilsFiles, FailureWithoutHandlerOnlyReturnsFalse) {
    // Covers the three operations that report through the handler. With none set, each must still
    // return a plain false and not throw.
    LuaUtils::OnDiskFull = nullptr;
    EXPECT_FALSE(LuaUtils::SaveFile("no-folder-part", "x"));
    EXPECT_FALSE(LuaUtils::CopyFile(root.at("missing"), root.at("dst")));
    EXPECT_FALSE(LuaUtils::CreateDirectory(""));
}

TEST_F(LuaUtilsFiles, HandlerThatClearsItselfIsCalledSafely) {
    // Assigning to OnDiskFull while it runs can destroy this lambda with its captured pointer, so
    // the count is raised before the assignment.
    LuaUtils::OnDiskFull = [this] {
        ++diskFullCalls;
        LuaUtils::OnDiskFull = nullptr;
    };
    EXPECT_FALSE(LuaUtils::SaveFile("no-folder-part", "x"));
    EXPECT_FALSE(LuaUtils::SaveFile("no-folder-part", "x"));
    // Two failures but one call: the first one removed the handler.
    EXPECT_EQ(diskFullCalls, 1);
}

// --- CopyFile ---------------------------------------------------------------------

TEST_F(LuaUtilsFiles, CopyFileCopiesIntoAnExistingFolder) {
    root.write("src.txt", "content");
    EXPECT_TRUE(LuaUtils::CopyFile(root.at("src.txt"), root.at("dst.txt")));
    EXPECT_EQ(root.read("dst.txt"), "content");
    EXPECT_EQ(diskFullCalls, 0);
}

// Unlike SaveFile, which replaces an existing file, CopyFile refuses to overwrite and reports the
// refusal as a failure.
TEST_F(LuaUtilsFiles, CopyFileOntoExistingFailsAndLeavesDestination) {
    root.write("src.txt", "new");
    root.write("dst.txt", "kept");
    EXPECT_FALSE(LuaUtils::CopyFile(root.at("src.txt"), root.at("dst.txt")));
    EXPECT_EQ(root.read("dst.txt"), "kept");
    EXPECT_EQ(diskFullCalls, 1);
}

TEST_F(LuaUtilsFiles, CopyFileFailures) {
    root.write("src.txt", "content");
    fs::create_directories(root.at("folder"));
    // An existing folder as destination isn't taken to mean "copy into it", and a folder isn't
    // accepted as a source.
    const struct {
        std::string src, dst;
    } cases[] = {
        {root.at("missing.txt"), root.at("dst.txt")},
        {root.at("src.txt"), root.at("no/such/folder/dst.txt")},
        {root.at("folder"), root.at("copy")},
        {root.at("src.txt"), root.at("folder")},
        {"", root.at("dst.txt")},
    };
    int expectedCalls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src + " -> " + c.dst);
        EXPECT_FALSE(LuaUtils::CopyFile(c.src, c.dst));
        // The counter isn't reset between rows, so the expected total grows by one each time. This
        // catches both a missing call and a double one.
        EXPECT_EQ(diskFullCalls, ++expectedCalls);
    }
    // CopyFile doesn't create missing parent folders, again unlike SaveFile. The second check
    // makes sure the rows with a missing or empty source didn't leave an empty destination.
    EXPECT_FALSE(root.exists("no"));
    EXPECT_FALSE(root.exists("dst.txt"));
}

// A copy that runs out of space leaves no destination, so a retry can succeed.
TEST_F(LuaUtilsFiles, CopyFileOntoAFullDiskLeavesNothingAndCanBeRetried) {
    // 256 KiB against a 64 KiB disk, so the copy must run out of space; the small file fits once
    // the room is free again.
    const std::string big = root.write("big.bin", std::string(256 * 1024, 'b'));
    const std::string small = root.write("small.bin", "small");
    // The callback describes the first problem it meets as a string, and an empty string means
    // every step held. All returns must have type std::string so that the lambda's return type can
    // be deduced.
    const auto report = keel::test::onTinyDisk(64 * 1024, [&](const std::string& disk) {
        int calls = 0;
        // Takes the place of the fixture's counter, so diskFullCalls stays out of this test.
        LuaUtils::OnDiskFull = [&calls] { ++calls; };
        const std::string dst = disk + "/copy.bin";
        if (LuaUtils::CopyFile(big, dst))
            return std::string("the copy that does not fit succeeded");
        if (calls != 1)
            return "the disk-full function ran " + std::to_string(calls) + " times";
        if (!fs::is_empty(disk))
            return std::string("the failed copy left a file behind");
        // Uses the same destination on purpose: CopyFile refuses an existing file, so a leftover
        // from the failed copy would block this one.
        if (!LuaUtils::CopyFile(small, dst))
            return std::string("the retry failed");
        std::ifstream in(dst, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != "small")
            return std::string("the retry wrote the wrong content");
        return std::string();
    });
    // No value means the small disk wasn't available, which skips the test instead of failing it.
    if (!report)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(*report, "");
}

// --- CreateDirectory, DirectoryExists, FileExists ------------------------------------

TEST_F(LuaUtilsFiles, CreateDirectoryCases) {
    root.write("file", "x");
    fs::create_directories(root.at("existing"));
    // An existing folder counts as success, with or without a trailing slash, so callers may
    // repeat the call. A path of only spaces is refused like an empty one, and a plain file can't
    // stand in for the folder or for one of its parents.
    const struct {
        std::string path;
        bool succeeds;
    } cases[] = {
        {root.at("x/y/z"), true},
        {root.at("existing"), true},
        {root.at("existing/"), true},
        {"", false},
        {"   ", false},
        {root.at("file"), false},
        {root.at("file/sub"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        // Reset for each row, so the expected count is simply 0 or 1.
        diskFullCalls = 0;
        EXPECT_EQ(LuaUtils::CreateDirectory(c.path), c.succeeds);
        EXPECT_EQ(diskFullCalls, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            EXPECT_TRUE(fs::is_directory(c.path));
        }
    }
}

TEST_F(LuaUtilsFiles, ExistsTellsFilesFromFolders) {
    root.write("file", "x");
    fs::create_directories(root.at("folder"));
    EXPECT_TRUE(LuaUtils::FileExists(root.at("file")));
    EXPECT_FALSE(LuaUtils::FileExists(root.at("folder")));
    EXPECT_FALSE(LuaUtils::FileExists(root.at("missing")));
    EXPECT_FALSE(LuaUtils::FileExists(""));
    EXPECT_TRUE(LuaUtils::DirectoryExists(root.at("folder")));
    EXPECT_FALSE(LuaUtils::DirectoryExists(root.at("file")));
    EXPECT_FALSE(LuaUtils::DirectoryExists(root.at("missing")));
    EXPECT_FALSE(LuaUtils::DirectoryExists(""));
    // Cut at the NUL, this path would be "/", which exists. False shows that the whole string is
    // considered.
    EXPECT_FALSE(LuaUtils::DirectoryExists(std::string("/\0x", 3)));
}

// --- DeleteFile, DeleteDirectory ----------------------------------------------------

TEST_F(LuaUtilsFiles, DeleteFileCases) {
    root.write("file", "x");
    fs::create_directories(root.at("folder"));
    // True means the file is gone afterwards, whether or not it was there before. The missing
    // parent folder is what turns the third row into a failure.
    const struct {
        std::string path;
        bool result;
    } cases[] = {
        {root.at("file"), true},     // deleted
        {root.at("missing"), true},  // nothing to delete in an existing folder
        {root.at("nofolder/missing"), false},
        {root.at("folder"), false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.path + "'");
        EXPECT_EQ(LuaUtils::DeleteFile(c.path), c.result);
    }
    EXPECT_FALSE(root.exists("file"));
    EXPECT_TRUE(fs::is_directory(root.at("folder")));
    // Three rows failed, yet the handler wasn't called: deletions report only through their
    // result.
    EXPECT_EQ(diskFullCalls, 0);
}

TEST_F(LuaUtilsFiles, DeleteDirectoryKeepsNonEmptyFolderUnlessRecursive) {
    root.write("full/inner/file", "x");
    // The call without a second argument must behave like the one that passes false.
    EXPECT_FALSE(LuaUtils::DeleteDirectory(root.at("full")));
    EXPECT_FALSE(LuaUtils::DeleteDirectory(root.at("full"), false));
    EXPECT_TRUE(root.exists("full/inner/file"));
    EXPECT_TRUE(LuaUtils::DeleteDirectory(root.at("full"), true));
    EXPECT_FALSE(root.exists("full"));
}

TEST_F(LuaUtilsFiles, DeleteDirectoryCases) {
    fs::create_directories(root.at("empty1"));
    fs::create_directories(root.at("empty2"));
    root.write("file", "x");
    EXPECT_TRUE(LuaUtils::DeleteDirectory(root.at("empty1")));
    EXPECT_TRUE(LuaUtils::DeleteDirectory(root.at("empty2"), true));
    EXPECT_FALSE(root.exists("empty1"));
    EXPECT_FALSE(root.exists("empty2"));
    // A missing folder is a failure here, whereas DeleteFile accepts a missing file. A plain file
    // must be refused in recursive mode too, although std::filesystem::remove_all would delete it.
    for (bool recursive : {false, true}) {
        EXPECT_FALSE(LuaUtils::DeleteDirectory(root.at("missing"), recursive));
        EXPECT_FALSE(LuaUtils::DeleteDirectory(root.at("file"), recursive));
        EXPECT_FALSE(LuaUtils::DeleteDirectory("", recursive));
    }
    EXPECT_TRUE(root.exists("file"));
    EXPECT_EQ(diskFullCalls, 0);
}

// --- ReadAllBytes, ReadAllText --------------------------------------------------------

TEST_F(LuaUtilsFiles, ReadAllBytesReadsTheWholeFile) {
    // Includes a NUL and bytes that aren't valid UTF-8, so a text-based read would alter them.
    const Bytes bytes{0x00, 0x01, 0xFE, 0xFF};
    root.write("blob", bytes);
    EXPECT_EQ(LuaUtils::ReadAllBytes(root.at("blob")), bytes);
}

TEST_F(LuaUtilsFiles, ReadingMissingOrFolderThrowsNamingThePathWithoutDiskFull) {
    fs::create_directories(root.at("folder"));
    for (const std::string& path : {root.at("missing.bin"), root.at("folder")}) {
        SCOPED_TRACE(path);
        try {
            LuaUtils::ReadAllBytes(path);
            // ADD_FAILURE lets the loop go on to ReadAllText and the next path, where FAIL would
            // leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_THROW(LuaUtils::ReadAllText(path), std::runtime_error);
    }
    // Kept out of the loop because searching a message for an empty path would match anything.
    EXPECT_THROW(LuaUtils::ReadAllBytes(""), std::runtime_error);
    EXPECT_EQ(diskFullCalls, 0);
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string utf8;
};

class ReadAllTextDecoding : public LuaUtilsFiles, public ::testing::WithParamInterface<TextCase> {};

// The leading byte-order mark selects the encoding and is dropped from the result; without one the
// bytes are read as UTF-8. The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 mark
// FF FE, so the longer one must be tried first or the text would decode as UTF-16 starting with a
// NUL.
TEST_P(ReadAllTextDecoding, GivesUtf8) {
    root.write("text", GetParam().bytes);
    EXPECT_EQ(LuaUtils::ReadAllText(root.at("text")), GetParam().utf8);
}

// Keeps embedded NULs by taking the length from the array and leaving out the terminator. It works
// only on literals: for a pointer, sizeof would give the pointer's size.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)
const std::string kReplacement = "\xEF\xBF\xBD";

// The pair D83D DE00 decodes as 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, stored as F0 9F 98 80.
// Invalid input yields U+FFFD per rejected piece: the valid beginning E2 82 counts as one, but in
// ED A0 80 the second byte isn't allowed after ED, so all three bytes fail separately. F4 90 80 80
// gives four for the same reason. A lone UTF-16 surrogate, an odd last byte and the UTF-32 value
// 0x110000 give one each.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadAllTextDecoding,
    ::testing::Values(
        TextCase{"Empty", "", ""}, TextCase{"PlainUtf8", "h\xC3\xA9", "h\xC3\xA9"},
        TextCase{"Utf8BomSkipped", "\xEF\xBB\xBFh\xC3\xA9", "h\xC3\xA9"},
        TextCase{"OnlyUtf8Bom", "\xEF\xBB\xBF", ""},
        TextCase{"Utf16LittleEndian", BYTES("\xFF\xFEh\0\xE9\0"), "h\xC3\xA9"},
        TextCase{"Utf16BigEndian", BYTES("\xFE\xFF\0h\0\xE9"), "h\xC3\xA9"},
        TextCase{"Utf16SurrogatePair", BYTES("\xFF\xFE\x3D\xD8\x00\xDE"), "\xF0\x9F\x98\x80"},
        TextCase{"Utf16UnpairedSurrogate", BYTES("\xFF\xFE\x3D\xD8h\0"), kReplacement + "h"},
        TextCase{"Utf16OddTrailingByte", BYTES("\xFF\xFEh\0x"), "h" + kReplacement},
        TextCase{"Utf32LittleEndian", BYTES("\xFF\xFE\0\0\x00\xF6\x01\x00h\0\0\0"),
                 "\xF0\x9F\x98\x80h"},
        TextCase{"Utf32BigEndian", BYTES("\0\0\xFE\xFF\x00\x01\xF6\x00"), "\xF0\x9F\x98\x80"},
        TextCase{"Utf32OutOfRange", BYTES("\xFF\xFE\0\0\x00\x00\x11\x00"), kReplacement},
        TextCase{"InvalidByte",
                 "a\xFF"
                 "b",
                 "a" + kReplacement + "b"},
        TextCase{"TruncatedSequenceAtEnd", "a\xE2\x82", "a" + kReplacement},
        TextCase{"TruncatedSequenceMidText", "\xE2\x82z", kReplacement + "z"},
        TextCase{"EncodedSurrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
        TextCase{"Overlong", "\xC0\xAF", kReplacement + kReplacement},
        TextCase{"FourByteAboveMax", "\xF4\x90\x80\x80",
                 kReplacement + kReplacement + kReplacement + kReplacement},
        TextCase{"LoneContinuation", "\x80", kReplacement}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keel
