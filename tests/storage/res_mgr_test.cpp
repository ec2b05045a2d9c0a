/*
 * Exercises ResMgr, the static store that records which bundles are packaged and which were
 * downloaded. Its state is shared by all callers: one map of packaged records, one ordered list of
 * downloaded records, and a map that indexes this list by name. Save and RemoveFromDownload change
 * list and map together and write the list to a table file under DownloadPath; CheckUpdate reads
 * both sides to decide whether a bundle must be fetched. The fixture therefore resets the store
 * before and after each of its tests and points its roots at a temp folder. The tests compare
 * memory, table file and log after each operation.
 */
#include "storage/res_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/fs/app_folders.h"
#include "platform/fs/files.h"
#include "platform/log/log.h"
#include "script_host/files/lua_utils.h"
#include "support/folder_watch.h"
#include "support/temp_files.h"

namespace keel {
namespace {

namespace fs = std::filesystem;
using platform::AppFolders;

// A fresh store with its roots in a temp folder: packaged "pack", persistent "data".
class ResMgrTest : public ::testing::Test {
protected:
    // The store is static, so whatever an earlier test left in it must go first. The current
    // folders are saved before they are overwritten, because TearDown has to put them back.
    void SetUp() override {
        ResMgr::Reset();
        savedFolders = AppFolders::current();
        AppFolders::current() = AppFolders{root.at("pack"), root.at("data"), root.at("tmp")};
        // This makes DownloadPath the QxiTd folder below "data", so a test that writes
        // "data/QxiTd/b" through root puts a file exactly where the store looks for bundle "b".
        ResMgr::SetRoots(AppFolders::current());
        // The callback captures this fixture object, so it must not stay installed after the test;
        // TearDown clears it before anything else.
        LuaUtils::OnDiskFull = [this] { ++diskFullCalls; };
    }
    void TearDown() override {
        LuaUtils::OnDiskFull = nullptr;
        AppFolders::current() = savedFolders;
        ResMgr::Reset();
    }

    // Fills only the map in memory; no packaged file or table is created, so tests can use it
    // where the record alone decides.
    static void givePackaged(const std::string& name, const std::string& md5) {
        ResMgr::s_streamingVer[name] = std::make_shared<ABVersionData>(ABVersionData{name, md5});
    }
    // Loads the downloaded table as the start-up task would from a file.
    static void giveDownloaded(const std::string& json) {
        // The result is dereferenced without a check, so the JSON passed in has to be a table that
        // fromJson accepts.
        ResMgr::s_abv = *ABVersion::fromJson(json);
        // The index shares its record objects with the list, so it has to be rebuilt whenever the
        // list is replaced; otherwise it would point at records of the old table.
        ResMgr::s_downloadVer = ResMgr::s_abv.indexByName();
    }
    // The downloaded table file as JSON text; empty when there is none.
    std::string writtenTable() const {
        const auto file = platform::readWholeFile(ResMgr::DownloadPath + "DqznwqKqjhSjw");
        if (!file)
            return "";
        // A table that cannot be decoded gives a marker text that no JSON table equals, so a
        // comparison fails visibly and is not mistaken for a missing file.
        const auto payload = ResMgr::decodeByte(*file);
        return payload ? std::string(payload->begin(), payload->end()) : "<bad envelope>";
    }
    // Reads the list and not the map, because the list carries the order in which records are
    // written to the table.
    static std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (const auto& record : ResMgr::s_abv.gds)
            names.push_back(record->_name);
        return names;
    }

    keel::testing::TempFiles root;
    AppFolders savedFolders;
    platform::CapturingLogSink log;
    // Counts calls of LuaUtils::OnDiskFull; googletest builds a new fixture for each test, so it
    // starts at zero every time.
    int diskFullCalls = 0;
};

TEST(ResMgrRoots, PathToUrl) {
    EXPECT_EQ(ResMgr::PathToUrl("/data/files/QxiTd/"), "file:///data/files/QxiTd/");
    EXPECT_EQ(ResMgr::PathToUrl("jar:file:///app.apk!/assets/"), "jar:file:///app.apk!/assets/");
    EXPECT_EQ(ResMgr::PathToUrl("http://host/x"), "http://host/x");
}

// Each root gains a closing slash, and the download root also gets its own subfolder, so callers
// can append a bundle name directly.
TEST(ResMgrRoots, SetRootsFromAppFolders) {
    ResMgr::SetRoots(AppFolders{"/app/assets", "/data/files", "/data/tmp"});
    EXPECT_EQ(ResMgr::StreamingPath, "/app/assets/");
    EXPECT_EQ(ResMgr::StreamingURL, "file:///app/assets/");
    EXPECT_EQ(ResMgr::DownloadPath, "/data/files/QxiTd/");
    EXPECT_EQ(ResMgr::DownloadURL, "file:///data/files/QxiTd/");
    // This test runs without the fixture, so it has to reset the static roots itself; the next
    // line also checks that Reset clears them.
    ResMgr::Reset();
    EXPECT_EQ(ResMgr::DownloadPath, "");
}

// --- version table JSON ----------------------------------------------------------------

TEST(VersionTableJson, WriterEmitsGdsWithNameBeforeHash) {
    // An empty table still has its "gds" array. The text is compared exactly, so key order and the
    // lack of spaces are part of what is checked.
    ABVersion table;
    EXPECT_EQ(table.toJson(), R"({"gds":[]})");
    table.gds.push_back(std::make_shared<ABVersionData>(ABVersionData{"a", "x"}));
    table.gds.push_back(std::make_shared<ABVersionData>(ABVersionData{"scenes/b", "y"}));
    EXPECT_EQ(table.toJson(),
              R"({"gds":[{"_name":"a","_md5":"x"},{"_name":"scenes/b","_md5":"y"}]})");
}

// Unknown keys are ignored and a missing or null "gds" is an empty table. An entry that is no
// object, or has no non-empty string as its name, is dropped: of the seven entries in the fourth
// case only "b" stays. A hash that is missing or no string becomes empty. Duplicate names are kept
// at this stage.
TEST(VersionTableJson, ReaderTolerance) {
    const struct {
        const char* json;
        std::vector<std::pair<std::string, std::string>> records;
    } cases[] = {
        {R"({"gds":[{"_name":"a","_md5":"x","size":3}],"extra":1})", {{"a", "x"}}},
        {R"({})", {}},
        {R"({"gds":null})", {}},
        {R"({"gds":[1,"s",null,{"_md5":"x"},{"_name":""},{"_name":7,"_md5":"x"},{"_name":"b"}]})",
         {{"b", ""}}},
        {R"({"gds":[{"_name":"a","_md5":5},{"_name":"a","_md5":"y"}]})", {{"a", ""}, {"a", "y"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto table = ABVersion::fromJson(c.json);
        ASSERT_TRUE(table);
        std::vector<std::pair<std::string, std::string>> records;
        for (const auto& r : table->gds)
            records.emplace_back(r->_name, r->_md5);
        EXPECT_EQ(records, c.records);
    }
}

TEST(VersionTableJson, ReaderRefusesWhatIsNoTable) {
    // This is well-formed JSON with an array under "gds", so nothing but its nesting depth can get
    // it refused.
    const std::string deep = R"({"gds":)" + std::string(300, '[') + std::string(300, ']') + "}";
    for (const std::string& json :
         {std::string(), std::string("not json"), std::string("[]"), std::string(R"({"gds":{}})"),
          std::string(R"({"gds":"a"})"), deep}) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check below.
        std::string error;
        EXPECT_FALSE(ABVersion::fromJson(json, &error)) << json;
        EXPECT_FALSE(error.empty());
    }
}

// The list keeps both records of "a", while the map holds the second one. The last check compares
// pointers: map and list share the object, so a hash changed through one is seen through the
// other.
TEST(VersionTableJson, IndexKeepsLaterRecordOfAName) {
    const auto table =
        ABVersion::fromJson(R"({"gds":[{"_name":"a","_md5":"1"},{"_name":"a","_md5":"2"}]})");
    const ABVersionMap map = table->indexByName();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("a")->_md5, "2");
    EXPECT_EQ(map.at("a"), table->gds[1]);
}

TEST(VersionTableJson, ReadVersionTableOpensEnvelopeThenJson) {
    const std::string json = R"({"gds":[{"_name":"a","_md5":"x"}]})";
    // The span views the bytes of the string without copying them, so json has to outlive this
    // call.
    const auto file = ResMgr::encodeByte(
        std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), -1);
    const auto table = ResMgr::ReadVersionTable(file);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->gds.size(), 1u);
    EXPECT_EQ(table->gds[0]->_md5, "x");

    std::string error;
    EXPECT_FALSE(ResMgr::ReadVersionTable(std::vector<std::uint8_t>{1}, &error));
    // Naming the envelope shows at which of the two stages the bytes were refused; the JSON reader
    // was not the one to complain.
    EXPECT_NE(error.find("envelope"), std::string::npos);
}

// --- CheckUpdate ----------------------------------------------------------------------------

struct UpdateCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    const char* packaged;    // hash of a packaged record, or nullptr
    const char* downloaded;  // hash of a downloaded record, or nullptr
    bool mustDownload;
};

class CheckUpdateTable : public ResMgrTest, public ::testing::WithParamInterface<UpdateCase> {};

// A packaged record with the wanted hash settles the question, whatever was downloaded. Any other
// packaged hash is passed over and the downloaded record decides: packaged "old" with downloaded
// "remote" needs no download, while packaged "old" alone does.
TEST_P(CheckUpdateTable, DecidesFromPackagedThenDownloadedTable) {
    const UpdateCase& c = GetParam();
    if (c.packaged)
        givePackaged("b", c.packaged);
    if (c.downloaded)
        ResMgr::Save("b", c.downloaded);
    EXPECT_EQ(ResMgr::CheckUpdate("b", "remote"), c.mustDownload);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckUpdateTable,
    ::testing::Values(UpdateCase{"NoRecordAnywhere", nullptr, nullptr, true},
                      UpdateCase{"DownloadedSameHash", nullptr, "remote", false},
                      UpdateCase{"DownloadedOtherHash", nullptr, "old", true},
                      UpdateCase{"PackagedSameHash", "remote", nullptr, false},
                      UpdateCase{"PackagedSameHashWithDownloadedOther", "remote", "old", false},
                      UpdateCase{"PackagedOtherFallsThroughToDownloaded", "old", "remote", false},
                      UpdateCase{"PackagedOtherNoDownloaded", "old", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the packaged copy is current, the downloaded one is redundant, so CheckUpdate removes its
// file, its record and its line in the table. Record "a" is there to show that the others stay.
TEST_F(ResMgrTest, CheckUpdateWithCurrentPackagedCopyDropsTheDownloadedOne) {
    root.write("data/QxiTd/b", "downloaded copy");
    ResMgr::Save("a", "1");
    ResMgr::Save("b", "old");
    givePackaged("b", "remote");

    EXPECT_FALSE(ResMgr::CheckUpdate("b", "remote"));

    EXPECT_FALSE(root.exists("data/QxiTd/b"));
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("b"));
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"a","_md5":"1"}]})");
}

// --- Save, RemoveFromDownload ------------------------------------------------------------

TEST_F(ResMgrTest, SaveTwiceKeepsOneRecordWithTheSecondHash) {
    ResMgr::Save("a", "1");
    ResMgr::Save("a", "2");
    ASSERT_EQ(ResMgr::s_abv.gds.size(), 1u);
    // The second Save must leave the index pointing at the record in the list, not at a separate
    // copy with a hash of its own.
    EXPECT_EQ(ResMgr::s_downloadVer.at("a"), ResMgr::s_abv.gds[0]);
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"a","_md5":"2"}]})");
    EXPECT_EQ(diskFullCalls, 0);
}

// A new name is appended and a known one keeps its place: saving "b", "scenes/a" and "b" again
// leaves "b" first, now with hash "3".
TEST_F(ResMgrTest, SaveOfNewNameIsListedLast) {
    ResMgr::Save("b", "1");
    ResMgr::Save("scenes/a", "2");
    ResMgr::Save("b", "3");
    EXPECT_EQ(writtenTable(),
              R"({"gds":[{"_name":"b","_md5":"3"},{"_name":"scenes/a","_md5":"2"}]})");
}

// The table in memory stays the one on disk, so that a later run downloads
// the bundle again rather than trusting a record that was never written.
TEST_F(ResMgrTest, FailedTableWriteCallsDiskFullLogsAndTakesTheChangeBack) {
    ASSERT_TRUE(ResMgr::Save("a", "1"));
    fs::remove(ResMgr::DownloadPath + "DqznwqKqjhSjw");
    // A folder now stands at the table's path, and a file cannot be renamed over a folder, so each
    // further table write fails.
    fs::create_directories(ResMgr::DownloadPath + "DqznwqKqjhSjw");

    // The two calls need different undoing: the first must restore the old hash of a known name,
    // the second must drop a record that was just added.
    EXPECT_FALSE(ResMgr::Save("a", "2"));
    EXPECT_FALSE(ResMgr::Save("b", "1"));
    EXPECT_EQ(diskFullCalls, 2);
    EXPECT_EQ(ResMgr::s_downloadVer.at("a")->_md5, "1");
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("b"));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a"});
    ASSERT_EQ(log.errors().size(), 2u);
    EXPECT_TRUE(log.errors()[0].starts_with("cannot write the downloaded version table: "))
        << log.errors()[0];
}

// Several records at once: one table write for them all, each applied in
// order as Save would.
TEST_F(ResMgrTest, SavingSeveralRecordsWritesTheTableOnce) {
    ASSERT_TRUE(ResMgr::Save("a", "1"));
    // Created after the first Save, so that the table written by that call is not counted.
    test::FolderWatch watch(ResMgr::DownloadPath);
    // "a" is known and changes in place to "3"; "b" is appended with "2" and then changed to "5";
    // "scenes/c" comes last. The table is therefore a, b, scenes/c with hashes 3, 5, 4.
    const std::vector<ABVersionData> records{{"b", "2"}, {"a", "3"}, {"scenes/c", "4"}, {"b", "5"}};
    EXPECT_TRUE(ResMgr::Save(records));
    const std::vector<std::string> renamed = watch.renamedIn();
    EXPECT_EQ(std::count(renamed.begin(), renamed.end(), "DqznwqKqjhSjw"), 1);
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"a","_md5":"3"},{"_name":"b","_md5":"5"},)"
                              R"({"_name":"scenes/c","_md5":"4"}]})");
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a", "b", "scenes/c"}));
    EXPECT_EQ(ResMgr::s_downloadVer.at("b"), ResMgr::s_abv.gds[1]);
    // An empty set counts as success and not as a failed write.
    EXPECT_TRUE(ResMgr::Save(std::span<const ABVersionData>()));
    EXPECT_EQ(diskFullCalls, 0);
}

// A failed write takes every record of it back: new names, changed hashes,
// and a name that came twice.
TEST_F(ResMgrTest, AFailedWriteOfSeveralRecordsTakesThemAllBack) {
    ASSERT_TRUE(ResMgr::Save("a", "1"));
    ASSERT_TRUE(ResMgr::Save("b", "2"));
    const std::string table = writtenTable();
    fs::remove(ResMgr::DownloadPath + "DqznwqKqjhSjw");
    fs::create_directories(ResMgr::DownloadPath + "DqznwqKqjhSjw");

    // "a" goes from "1" to "4" and then to "7", so undoing must reach back to "1" and not stop at
    // the hash in between. "c" is added and then changed, and must disappear entirely.
    const std::vector<ABVersionData> records{
        {"c", "3"}, {"a", "4"}, {"c", "5"}, {"d", "6"}, {"a", "7"}};
    EXPECT_FALSE(ResMgr::Save(records));
    EXPECT_EQ(diskFullCalls, 1);
    EXPECT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ResMgr::s_downloadVer.size(), 2u);
    EXPECT_EQ(ResMgr::s_downloadVer.at("a")->_md5, "1");
    EXPECT_EQ(ResMgr::s_downloadVer.at("b")->_md5, "2");

    fs::remove_all(ResMgr::DownloadPath + "DqznwqKqjhSjw");
    // Saving "b" with the hash it already has writes the table again from memory. If it equals the
    // earlier text, nothing of the failed set has lingered in the list.
    ASSERT_TRUE(ResMgr::Save("b", "2"));
    EXPECT_EQ(writtenTable(), table);
}

// One unsafe name refuses the whole set before anything changes.
TEST_F(ResMgrTest, SeveralRecordsWithAnUnsafeNameRecordNone) {
    ASSERT_TRUE(ResMgr::Save("a", "1"));
    // The acceptable record stands first, so it would already have been applied if names were
    // checked one by one while saving.
    const std::vector<ABVersionData> records{{"a", "2"}, {"../escape", "3"}};
    EXPECT_FALSE(ResMgr::Save(records));
    EXPECT_EQ(ResMgr::s_downloadVer.at("a")->_md5, "1");
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("../escape"));
    EXPECT_EQ(log.count("refused unsafe bundle name: ../escape"), 1);
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"a","_md5":"1"}]})");
}

TEST_F(ResMgrTest, RemoveFromDownloadDropsEveryRecordOfTheNameAndItsFile) {
    // Save keeps one record for a name, so the duplicate has to come from a loaded table. The
    // index knows just the later "a"; removing the name therefore has to search the whole list.
    giveDownloaded(R"({"gds":[{"_name":"a","_md5":"1"},{"_name":"b","_md5":"2"},)"
                   R"({"_name":"a","_md5":"3"}]})");
    root.write("data/QxiTd/a", "bundle");
    root.write("data/QxiTd/b", "bundle");

    ResMgr::RemoveFromDownload("a");

    EXPECT_FALSE(root.exists("data/QxiTd/a"));
    EXPECT_TRUE(root.exists("data/QxiTd/b"));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"b"});
    EXPECT_FALSE(ResMgr::s_downloadVer.contains("a"));
    EXPECT_EQ(writtenTable(), R"({"gds":[{"_name":"b","_md5":"2"}]})");
}

TEST_F(ResMgrTest, RemoveFromDownloadInSubfolderWithMissingFile) {
    ResMgr::Save("scenes/start", "1");
    root.write("data/QxiTd/scenes/start", "bundle");
    ResMgr::RemoveFromDownload("scenes/start");
    EXPECT_FALSE(root.exists("data/QxiTd/scenes/start"));

    ResMgr::Save("gone", "1");  // recorded, but its file is already missing
    ResMgr::RemoveFromDownload("gone");
    // When the last record goes, the table is written as an empty list and the file is not
    // deleted.
    EXPECT_EQ(writtenTable(), R"({"gds":[]})");
    EXPECT_EQ(diskFullCalls, 0);
}

// Without a record the name is left alone: an existing file stays, and no table file appears. The
// second half repeats this with another bundle on record.
TEST_F(ResMgrTest, RemoveFromDownloadWithoutRecordChangesNothing) {
    root.write("data/QxiTd/a", "unrecorded bundle");
    ResMgr::RemoveFromDownload("a");
    EXPECT_TRUE(root.exists("data/QxiTd/a"));
    EXPECT_FALSE(root.exists("data/QxiTd/DqznwqKqjhSjw"));

    ResMgr::Save("b", "1");
    ResMgr::RemoveFromDownload("a");
    EXPECT_TRUE(root.exists("data/QxiTd/a"));
    EXPECT_EQ(listedNames(), std::vector<std::string>{"b"});
}

// --- DoNewPackage ------------------------------------------------------------------------------

TEST_F(ResMgrTest, DoNewPackageDeletesTheDownloadFolderOnly) {
    ResMgr::Save("a", "1");
    root.write("data/QxiTd/a", "bundle");
    root.write("data/QxiTd/scenes/b", "bundle");
    root.write("data/prefs.json", "{}");

    // The table file lies inside the deleted folder and goes with the bundles, whereas files
    // beside that folder are left alone.
    ResMgr::DoNewPackage();

    EXPECT_FALSE(root.exists("data/QxiTd"));
    EXPECT_TRUE(root.exists("data/prefs.json"));
    EXPECT_EQ(ResMgr::s_downloadVer.size(), 1u);  // the tables in memory stay
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a"});
}

TEST_F(ResMgrTest, DoNewPackageWithoutDownloadFolder) {
    ResMgr::DoNewPackage();
    EXPECT_FALSE(root.exists("data/QxiTd"));
    EXPECT_TRUE(log.errors().empty());
}

// --- unsafe bundle names -------------------------------------------------------------------------

TEST(BundleNames, SafeAndUnsafe) {
    for (std::string_view safe : {"core", "scenes/start", "a.b", "a/b/c", ".hidden"}) {
        EXPECT_TRUE(ResMgr::IsSafeBundleName(safe)) << safe;
    }
    // Two dots are refused even inside a segment, as in "a..b", while a single leading dot as in
    // ".hidden" is fine. Empty segments, a closing slash, backslashes and NUL bytes are refused
    // too; the explicit length 3 keeps the bytes after the NUL.
    for (std::string_view unsafe :
         {std::string_view(""), std::string_view("/etc/x"), std::string_view(".."),
          std::string_view("../x"), std::string_view("a/../../x"), std::string_view("a..b"),
          std::string_view("a\\b"), std::string_view("a\0b", 3), std::string_view("ui/"),
          std::string_view("a//b"), std::string_view("./a"), std::string_view("a/./b"),
          std::string_view("a/.")}) {
        EXPECT_FALSE(ResMgr::IsSafeBundlePath(unsafe)) << unsafe;
        EXPECT_FALSE(ResMgr::IsSafeBundleName(unsafe)) << unsafe;
    }
    // The download root's own files are safe paths but no bundle's.
    for (std::string_view reserved :
         {"ab", "AB", "DqznwqKqjhSjw", "dqznwqkqjhsjw", "YecnWbxwWwSby", "builtin", "builtin/x"}) {
        // Reserved names pass the path check, because the store itself uses such paths, and fail
        // only as bundle names. The match ignores case, and "builtin" also covers what lies below
        // it.
        EXPECT_TRUE(ResMgr::IsSafeBundlePath(reserved)) << reserved;
        EXPECT_TRUE(ResMgr::IsReservedBundleName(reserved)) << reserved;
        EXPECT_FALSE(ResMgr::IsSafeBundleName(reserved)) << reserved;
    }
    // A reserved name has to match from the root and in full: "x/ab" and "builtins" are ordinary
    // bundles.
    for (std::string_view named : {"abc", "x/ab", "builtins", "core"})
        EXPECT_TRUE(ResMgr::IsSafeBundleName(named)) << named;
}

class UnsafeName : public ResMgrTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnsafeName, IsRefusedAndNeverBecomesAPath) {
    const std::string name = GetParam();
    // From the download root, "../victim" leads to exactly this file, so it would be deleted if
    // the name were ever joined to the path.
    root.write("data/victim", "must survive");

    // A refused name answers false, so the caller does not try to download it.
    EXPECT_FALSE(ResMgr::CheckUpdate(name, "h"));
    ResMgr::Save(name, "h");
    // A record that got in some other way still never reaches the file system.
    ResMgr::s_downloadVer[name] = std::make_shared<ABVersionData>(ABVersionData{name, "h"});
    ResMgr::RemoveFromDownload(name);

    EXPECT_TRUE(root.exists("data/victim"));
    EXPECT_TRUE(ResMgr::s_abv.gds.empty());
    EXPECT_FALSE(root.exists("data/QxiTd"));
    // One line for each of the three refused calls: CheckUpdate, Save and RemoveFromDownload.
    ASSERT_EQ(log.errors().size(), 3u);
    EXPECT_EQ(log.errors()[0].rfind("refused unsafe bundle name: ", 0), 0u) << log.errors()[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsafeName,
                         ::testing::Values(std::string(""), std::string("../victim"),
                                           std::string("/abs"), std::string("a\\..\\victim"),
                                           std::string("victim\0x", 8)));

// A NUL byte is logged as the visible text \x00, so the rest of the name still shows in the line.
TEST_F(ResMgrTest, RefusalLogLineShowsControlBytes) {
    ResMgr::Save(std::string("a\0b", 3), "h");
    EXPECT_EQ(log.errors(), std::vector<std::string>{"refused unsafe bundle name: a\\x00b"});
}

}  // namespace
}  // namespace keel
