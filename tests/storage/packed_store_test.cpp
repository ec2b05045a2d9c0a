/*
 * Writes small packed stores to a temporary folder and reads them back through
 * ResMgr::DoSpecialBundle. The index file holds names and sizes and the data file the contents
 * back to back, so an entry's position follows from the sizes before it. With true as second
 * argument the call returns the entry's bytes; with false it copies the entry into the download
 * root. The switch bspecial and the opened index are static state of ResMgr, so the fixture resets
 * it around each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/fs/app_folders.h"
#include "platform/log/log.h"
#include "storage/res_mgr.h"
#include "support/temp_files.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct PackedEntry {
    std::string name;
    Bytes content;
    // Size written to the index; the content's own size when negative.
    std::int64_t claimedSize = -1;
};

// Lays out the two store files the way the packer writes them: every field is one
// block of its own, scrambled with the store key starting at its first byte.
class PackedStoreWriter {
public:
    // Takes the bytes by value and scrambles the copy. The key is read from ResMgr::magic now, so
    // a store must be built with the key that will be set when it is read.
    void addBlock(std::string& out, Bytes bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] ^= ResMgr::magic[i % 2];
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void addInt(std::string& out, std::int64_t value, int width) {
        Bytes bytes;
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        addBlock(out, bytes);
    }

    // Appends to index and data, so call it once for each writer. claimedCount and claimedSize
    // change the numbers in the index but not the content written, which gives stores whose index
    // is wrong. By default 4 + 5 = 9 bytes precede the contents, so a first entry of 10 bytes puts
    // the second at 19.
    void build(const std::vector<PackedEntry>& entries, int indexSkip = 3, int dataSkip = 5,
               std::int64_t claimedCount = -1) {
        addInt(index, indexSkip, 4);
        index.append(static_cast<std::size_t>(indexSkip), 'S');
        addInt(index, claimedCount < 0 ? static_cast<std::int64_t>(entries.size()) : claimedCount,
               4);
        addInt(data, dataSkip, 4);
        data.append(static_cast<std::size_t>(dataSkip), 'D');
        for (const PackedEntry& entry : entries) {
            addInt(index, static_cast<std::int64_t>(entry.name.size()), 2);
            addBlock(index, Bytes(entry.name.begin(), entry.name.end()));
            addInt(index,
                   entry.claimedSize < 0 ? static_cast<std::int64_t>(entry.content.size())
                                         : entry.claimedSize,
                   4);
            addBlock(data, entry.content);
        }
    }

    std::string index;
    std::string data;
};

Bytes sequence(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 13);
    return bytes;
}

class PackedStore : public ::testing::Test {
protected:
    void SetUp() override {
        ResMgr::Reset();
        ResMgr::SetRoots(platform::AppFolders{root.at("pack"), root.at("data"), root.at("tmp")});
    }
    void TearDown() override { ResMgr::Reset(); }

    void install(const PackedStoreWriter& store) {
        root.write("pack/KszCm", store.index);
        root.write("pack/VfOeqvpyBtof", store.data);
    }
    void installDefault() {
        PackedStoreWriter store;
        store.build({{"a", a}, {"scenes/b", b}});
        install(store);
    }
    Bytes downloaded(std::string_view name) const {
        const std::string text = root.read("data/QxiTd/" + std::string(name));
        return Bytes(text.begin(), text.end());
    }

    keel::testing::TempFiles root;
    platform::CapturingLogSink log;
    const Bytes a = sequence(10, 1);
    const Bytes b = sequence(7, 2);  // odd, so the next entry starts at odd parity
};

TEST_F(PackedStore, OffServesNothingAndOpensNothing) {
    installDefault();
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", false));
    // With the switch off, the files must not even be opened.
    EXPECT_FALSE(ResMgr::findex_dic.has_value());
    EXPECT_FALSE(ResMgr::df);
    EXPECT_FALSE(root.exists("data"));

    ResMgr::bspecial = true;
    // CheckSpecial leaves the store off here, although the flag was just set and both files are in
    // place.
    ResMgr::CheckSpecial();
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
}

TEST_F(PackedStore, ServesEntriesInMemory) {
    installDefault();
    ResMgr::bspecial = true;
    // The later entry is asked for first, so serving must not depend on reading in order.
    EXPECT_EQ(ResMgr::DoSpecialBundle("scenes/b", true), b);
    EXPECT_EQ(ResMgr::DoSpecialBundle("a", true), a);
    EXPECT_FALSE(ResMgr::DoSpecialBundle("missing", true));
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PackedStore, CopiesEntryIntoTheDownloadRoot) {
    installDefault();
    ResMgr::bspecial = true;
    // No value comes back even on success; the copied file is what shows it. The .part file must
    // be gone afterwards.
    EXPECT_FALSE(ResMgr::DoSpecialBundle("scenes/b", false));
    EXPECT_EQ(downloaded("scenes/b"), b);
    EXPECT_FALSE(root.exists("data/QxiTd/scenes/b.part"));
}

TEST_F(PackedStore, CopiesEntryLargerThanOneChunk) {
    // Three bytes more than maxlen, so one chunk cannot hold it, and the next has to go on at the
    // right byte and key parity.
    const Bytes large = sequence(ResMgr::maxlen + 3, 5);
    PackedStoreWriter store;
    store.build({{"small", b}, {"large", large}});
    install(store);
    ResMgr::bspecial = true;
    EXPECT_FALSE(ResMgr::DoSpecialBundle("large", false));
    EXPECT_EQ(downloaded("large"), large);
}

TEST_F(PackedStore, DownloadRootCopyServesInstead) {
    installDefault();
    ResMgr::bspecial = true;
    // A copy with the entry's size of 10 counts as present, even with other content. With 5 bytes
    // it does not, and the store serves again until s_downloadVer has a record for the name.
    root.write("data/QxiTd/a", std::string(a.size(), 'x'));  // same size as the entry
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
    root.write("data/QxiTd/a", "short");
    EXPECT_EQ(ResMgr::DoSpecialBundle("a", true), a);
    ResMgr::s_downloadVer["a"] = std::make_shared<ABVersionData>(ABVersionData{"a", "h"});
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
}

TEST_F(PackedStore, EntryBeyondDataFileIsRefusedWithoutAllocating) {
    PackedStoreWriter store;
    // "long" holds 7 bytes but claims 1000; "huge" claims 2147483647 and holds none. Entry "a"
    // comes first, so the wrong sizes do not move it.
    store.build({{"a", a}, {"long", b, 1000}, {"huge", {}, 0x7FFFFFFF}});
    install(store);
    ResMgr::bspecial = true;
    EXPECT_EQ(ResMgr::DoSpecialBundle("a", true), a);
    EXPECT_FALSE(ResMgr::DoSpecialBundle("long", true));
    EXPECT_FALSE(ResMgr::DoSpecialBundle("huge", true));
    EXPECT_FALSE(ResMgr::DoSpecialBundle("long", false));
    EXPECT_FALSE(root.exists("data/QxiTd/long"));
    EXPECT_FALSE(root.exists("data/QxiTd/long.part"));
    EXPECT_EQ(log.errors().size(), 3u);
}

TEST_F(PackedStore, BrokenIndexServesNothing) {
    const auto truncated = [&] {
        PackedStoreWriter store;
        store.build({{"a", a}}, 3, 5, 4);  // claims four entries, holds one
        return store;
    };
    const auto skipBeyondEnd = [&] {
        PackedStoreWriter store;
        store.build({{"a", a}}, 3, 5);
        // The first byte of a block is scrambled with magic[0], so the new value must be too. The
        // skip of 127 then points past an index of 18 bytes.
        store.index[0] = static_cast<char>(0x7F ^ ResMgr::magic[0]);  // S = 127
        return store;
    };
    for (const PackedStoreWriter& store : {truncated(), skipBeyondEnd(), PackedStoreWriter{}}) {
        // Without a reset the index tried for the previous store would not be read again, and this
        // one would log no error.
        ResMgr::Reset();
        ResMgr::SetRoots(platform::AppFolders{root.at("pack"), root.at("data"), root.at("tmp")});
        install(store);
        log.clear();
        ResMgr::bspecial = true;
        EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
        EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
        ASSERT_EQ(log.errors().size(), 1u);  // the index is tried once
        EXPECT_EQ(log.errors()[0].rfind("packed resource store unreadable: ", 0), 0u);
    }
}

TEST_F(PackedStore, MissingFilesServeNothing) {
    ResMgr::bspecial = true;
    EXPECT_FALSE(ResMgr::DoSpecialBundle("a", true));
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(PackedStore, UnsafeNameIsRefused) {
    PackedStoreWriter store;
    // All but the name is valid, so the name alone causes the refusal.
    store.build({{"../escape", a}});
    install(store);
    ResMgr::bspecial = true;
    EXPECT_FALSE(ResMgr::DoSpecialBundle("../escape", false));
    EXPECT_FALSE(root.exists("escape"));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"refused unsafe bundle name: ../escape"});
}

TEST(PackedStoreReadData, KeyRestartsWithEveryBlockAndShortReadFails) {
    const std::uint8_t k0 = ResMgr::magic[0];
    // The first two bytes are both scrambled with k0 because each is read as a block of its own; a
    // key that ran on would open the second with magic[1].
    std::istringstream in(std::string{static_cast<char>(0x10 ^ k0), static_cast<char>(0x20 ^ k0),
                                      static_cast<char>(0x30)});
    Bytes buffer(4);
    ASSERT_TRUE(ResMgr::ReadData(in, buffer, 1));
    EXPECT_EQ(buffer[0], 0x10);
    ASSERT_TRUE(ResMgr::ReadData(in, buffer, 1));
    EXPECT_EQ(buffer[0], 0x20);
    EXPECT_FALSE(ResMgr::ReadData(in, buffer, 2));
    EXPECT_EQ(buffer[0], 0x30);                     // left as read
    EXPECT_FALSE(ResMgr::ReadData(in, buffer, 5));  // larger than the buffer
    EXPECT_FALSE(ResMgr::ReadData(in, buffer, -1));
}

}  // namespace
}  // namespace keel
