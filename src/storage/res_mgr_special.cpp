/*
 * Serves bundles from a packed store made of an index file and a data file, whose contents are
 * XORed with a repeating two-byte pattern. A request builds the name index once, looks the name
 * up, steps aside when the download root already has a usable copy, and otherwise returns the
 * entry's bytes or copies them into the download root. The stream df and the scratch buffer fdata
 * are shared: loading the index sizes fdata and opens df, so reading an entry depends on that load
 * having run.
 */
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

namespace fs = std::filesystem;

// Little-endian on any host: bytes 10 01 00 00 (hex) give 272. Each byte is widened to unsigned
// first, so the shift by 24 cannot overflow a signed int. The span must hold at least four bytes.
std::int32_t int32At(std::span<const std::uint8_t> bytes) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Every field of the store is one scrambled block of its own.
bool readInt32(std::istream& in, std::int32_t& value) {
    if (!ResMgr::ReadData(in, ResMgr::fdata, 4))
        return false;
    value = int32At(ResMgr::fdata);
    return true;
}

bool readUInt16(std::istream& in, std::uint16_t& value) {
    if (!ResMgr::ReadData(in, ResMgr::fdata, 2))
        return false;
    value = static_cast<std::uint16_t>(ResMgr::fdata[0] | ResMgr::fdata[1] << 8);
    return true;
}

// A length above the size of fdata is refused by ReadData rather than overrunning the buffer.
bool readName(std::istream& in, std::uint16_t length, std::string& name) {
    if (!ResMgr::ReadData(in, ResMgr::fdata, length))
        return false;
    name.assign(reinterpret_cast<const char*>(ResMgr::fdata.data()), length);
    return true;
}

// clear() comes first because a fail bit left by an earlier short read would make the seek do
// nothing. The read position ends up at the end, so seek again before reading.
std::int64_t streamSize(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    return static_cast<std::int64_t>(in.tellg());
}

bool seekTo(std::istream& in, std::int64_t offset) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    return static_cast<bool>(in);
}

}  // namespace

// Byte i is XORed with magic[i % 2], counted from the start of this call, so an odd-length name
// does not shift the pattern for the field after it. A short read returns false with part of data
// already overwritten.
bool ResMgr::ReadData(std::istream& df, std::span<std::uint8_t> data, int len) {
    if (len < 0 || static_cast<std::size_t>(len) > data.size())
        return false;
    df.read(reinterpret_cast<char*>(data.data()), len);
    if (df.gcount() != len)
        return false;
    for (int i = 0; i < len; ++i)
        data[static_cast<std::size_t>(i)] ^= magic[i % 2];
    return true;
}

// An empty result is not always a failure: it also comes back when the download copy is to be used
// and when useMemory is false and the entry was copied out.
std::optional<ResMgr::Bytes> ResMgr::DoSpecialBundle(const std::string& bundlename,
                                                     bool useMemory) {
    if (!bspecial)
        return std::nullopt;
    if (RefuseUnsafe(bundlename))
        return std::nullopt;
    if (!findex_dic)
        BuildSpecialIndex();
    const auto found = findex_dic->find(bundlename);
    if (found == findex_dic->end())
        return std::nullopt;
    const finfo entry = found->second;
    if (DownloadCopyServes(bundlename, entry))
        return std::nullopt;
    if (useMemory)
        return ReadSpecialEntry(entry);
    CopySpecialEntry(bundlename, entry);
    return std::nullopt;
}

// Builds the index once; a store that cannot be read serves nothing.
void ResMgr::BuildSpecialIndex() {
    // The map exists from here on even when loading fails, which stops later requests from loading
    // and logging again.
    findex_dic.emplace();
    std::string error;
    if (LoadSpecialIndex(error))
        return;
    platform::logError("packed resource store unreadable: " + platform::logValue(error));
    findex_dic->clear();
    df.reset();
}

bool ResMgr::LoadSpecialIndex(std::string& error) {
    const std::string indexPath = StreamingPath + std::string(namefile);
    std::ifstream index(indexPath, std::ios::binary);
    auto data =
        std::make_unique<std::ifstream>(StreamingPath + std::string(datafile), std::ios::binary);
    if (!index || !*data) {
        error = "cannot open its files in " + StreamingPath;
        return false;
    }
    fdata.assign(static_cast<std::size_t>(maxlen), 0);
    std::int32_t skip = 0;
    std::int32_t dataSkip = 0;
    std::int32_t count = 0;
    if (!readInt32(index, skip) || skip < 0 || !seekTo(index, std::int64_t{skip} + 4) ||
        !readInt32(*data, dataSkip) || dataSkip < 0 || !readInt32(index, count) || count < 0) {
        error = "bad header";
        return false;
    }
    // Positions are not stored but summed from the sizes: with dataSkip 10 and sizes 100 and 50,
    // the entries start at 14 and 114. The sum is 64-bit, and each start is checked to fit an int
    // before the cast.
    std::int64_t pos = std::int64_t{dataSkip} + 4;
    for (std::int32_t k = 0; k < count; ++k) {
        std::uint16_t nameLength = 0;
        std::string name;
        std::int32_t size = 0;
        if (!readUInt16(index, nameLength) || !readName(index, nameLength, name) ||
            !readInt32(index, size) || size < 0 || pos > std::numeric_limits<std::int32_t>::max()) {
            error = "bad entry " + std::to_string(k) + " in " + indexPath;
            return false;
        }
        (*findex_dic)[name] = finfo{size, static_cast<int>(pos)};
        pos += size;
    }
    // Handed over only after the whole index has been read, so a set df goes with a complete
    // index.
    df = std::move(data);
    return true;
}

// A recorded download wins outright. A file without a record counts only if its size equals the
// entry's, which is how an earlier CopySpecialEntry result is recognised and not copied again.
bool ResMgr::DownloadCopyServes(const std::string& name, const finfo& entry) {
    if (s_downloadVer.contains(name))
        return true;
    std::error_code ec;
    const std::string path = DownloadPath + name;
    return fs::is_regular_file(path, ec) &&
           fs::file_size(path, ec) == static_cast<std::uintmax_t>(entry.len) && !ec;
}

// On success the stream stands at the entry's first byte, where both callers start reading.
bool ResMgr::EntryInDataFile(const finfo& entry) {
    if (!df)
        return false;
    return std::int64_t{entry.pos} + entry.len <= streamSize(*df) && seekTo(*df, entry.pos);
}

std::optional<ResMgr::Bytes> ResMgr::ReadSpecialEntry(const finfo& entry) {
    if (EntryInDataFile(entry)) {
        Bytes bytes(static_cast<std::size_t>(entry.len));
        if (ReadData(*df, bytes, entry.len))
            return bytes;
    }
    platform::logError("packed resource store: entry at " + std::to_string(entry.pos) +
                       " lies beyond its data file");
    return std::nullopt;
}

// Copies through a temp file renamed into place, so an interrupted copy never
// leaves a short bundle that would later be taken for the real one.
bool ResMgr::CopySpecialEntry(const std::string& name, const finfo& entry) {
    const fs::path target = DownloadPath + name;
    const fs::path temp = target.string() + ".part";
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    bool ok = EntryInDataFile(entry);
    if (ok) {
        // The inner scope closes the file before the rename. An entry of length 0 skips the loop
        // and still yields an empty file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (int left = entry.len; ok && left > 0;) {
            const int chunk = std::min(left, maxlen);
            // The XOR pattern restarts with each chunk, so chunked and whole reads of an entry
            // agree only while maxlen is even.
            ok = ReadData(*df, fdata, chunk) &&
                 out.write(reinterpret_cast<const char*>(fdata.data()), chunk).good();
            left -= chunk;
        }
        ok = ok && out.flush().good();
    }
    if (ok)
        fs::rename(temp, target, ec);
    if (ok && !ec)
        return true;
    fs::remove(temp, ec);
    platform::logError("packed resource store: cannot copy " + platform::logValue(name) +
                       " to the download root");
    return false;
}

}  // namespace keel
