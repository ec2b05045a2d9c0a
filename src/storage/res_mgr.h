#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/bundle/bundle_manifest.h"
#include "platform/fs/app_folders.h"
#include "platform/task/task.h"
#include "storage/ab_version.h"

namespace keel {

// The resource store on disk: the packaged root (read-only app assets) and the
// download root (where hot updates put bundles), the version table of each, the
// envelope that wraps version tables and manifests, and the packed resource store
// (off unless bspecial is set). Static members only; main thread only.
class ResMgr {
public:
    using Bytes = std::vector<std::uint8_t>;

    ResMgr() = delete;

    // File name of the version table, the same in both roots.
    static constexpr std::string_view verFile = "DqznwqKqjhSjw";
    // The download folder inside the persistent data folder.
    static constexpr std::string_view abDir = "QxiTd";

    // The built-in keys: the defaults of the two key settings.
    using EnvelopeKey = std::array<std::uint8_t, 2>;
    using ScriptKey = std::array<std::uint8_t, 8>;
    static constexpr EnvelopeKey defaultEnvelopeKey{0x5A, 0xC3};
    static constexpr ScriptKey defaultScriptKey{0x3D, 0x91, 0x7E, 0x22, 0xB4, 0x58, 0xE6, 0x0F};

    // Key of the scrambled script folders, handed to the script loader at start-up.
    // A setting (SetScriptKey, KEEL_SCRIPT_KEY); Reset restores the default.
    static inline ScriptKey res_code = defaultScriptKey;
    // Set when the resource start-up task has run.
    static inline bool init = false;

    static inline ABVersionMap s_streamingVer;
    // Look-up form of the downloaded table; shares its records with s_abv.
    static inline ABVersionMap s_downloadVer;
    // The downloaded table as it is written back; an empty table until loaded.
    static inline ABVersion s_abv;

    // Roots as folder paths ending in "/" and as URLs; empty until SetRoots.
    static inline std::string StreamingPath;
    static inline std::string StreamingURL;
    static inline std::string DownloadPath;
    static inline std::string DownloadURL;

    // Data and index files of the packed resource store, in the packaged root.
    static constexpr std::string_view datafile = "VfOeqvpyBtof";
    static constexpr std::string_view namefile = "KszCm";
    // Key of the envelope writer and of the packed resource store. A setting
    // (SetEnvelopeKey, KEEL_ENVELOPE_KEY); Reset restores the default.
    static inline EnvelopeKey magic = defaultEnvelopeKey;
    // Read buffer and copy chunk size of the packed store. Even, so a chunked copy
    // keeps the key's parity.
    static constexpr int maxlen = 5 * 1024 * 1024;
    static_assert(maxlen % 2 == 0);

    struct finfo {
        int len = 0;
        int pos = 0;
    };
    // Packed store state, set up at its first use while it is on.
    static inline std::optional<std::unordered_map<std::string, finfo>> findex_dic;
    static inline std::unique_ptr<std::ifstream> df;
    static inline Bytes fdata;
    static inline bool bspecial = false;

    // The bundle holding the scripts, and the scripts' folder inside it.
    static constexpr std::string_view lua_ab = "core";
    static constexpr std::string_view lua_ab_path = "lua_ab";

    // --- roots ---------------------------------------------------------------

    // The path itself when it holds "://", else "file://" + path.
    static std::string PathToUrl(std::string_view path);
    // StreamingPath = packaged + "/", DownloadPath = persistent + "/QxiTd/", and
    // their URL forms.
    static void SetRoots(const platform::AppFolders& folders);
    // The resource start-up task: roots, both version tables, the bundle
    // manager with its manifest and failure hook, the script key handed to the
    // script loader. Runs once per process. Defined by the start-up layer,
    // which sits above the store and the bundle manager.
    static platform::Task Init();

    // Puts every static back to its start value (the keys to their defaults) and
    // closes the packed store.
    static void Reset();

    // The download root's own files, beside the bundles: the saved manifest
    // and the packaged manifest's name (with verFile and builtin/).
    static constexpr std::string_view savedManifestFile = "ab";
    static constexpr std::string_view packagedManifestFile = "YecnWbxwWwSby";
    static constexpr std::string_view builtinFolder = "builtin";

    // False for a relative path that must never be joined to a root: empty,
    // starting with "/", ending in "/", with an empty or "." segment, or
    // holding "..", "\" or NUL.
    static bool IsSafeBundlePath(std::string_view name);
    // True for a name that a root keeps for its own files, ignoring case: the
    // saved and the packaged manifest, the version table, builtin and below.
    static bool IsReservedBundleName(std::string_view name);
    // A name that may become a bundle's path under the download root: a safe
    // path that no root keeps for itself.
    static bool IsSafeBundleName(std::string_view name);
    // True, with the error line "refused unsafe bundle name: <name>", for a name
    // that IsSafeBundleName refuses. Every bundle name from outside is passed
    // through here where it enters.
    static bool RefuseUnsafe(const std::string& name);
    // True, with that error line, when a manifest names an unsafe bundle or
    // dependency: every name of a manifest becomes a path or a URL as soon as
    // it is loaded, so one unsafe name refuses the whole manifest.
    static bool RefuseUnsafe(const platform::BundleManifest& manifest);

    // --- key settings ----------------------------------------------------------

    static constexpr std::string_view envelopeKeyVariable = "KEEL_ENVELOPE_KEY";
    static constexpr std::string_view scriptKeyVariable = "KEEL_SCRIPT_KEY";

    static void SetEnvelopeKey(const EnvelopeKey& key) { magic = key; }
    static void SetScriptKey(const ScriptKey& key) { res_code = key; }

    // Keys as hex text, byte by byte in order ("5ac3"), either case: exactly 4
    // digits for the envelope key, 16 for the script key. On failure error holds
    // a one-line reason that does not repeat the text, which may be a key.
    static std::optional<EnvelopeKey> ParseEnvelopeKey(std::string_view hex,
                                                       std::string* error = nullptr);
    static std::optional<ScriptKey> ParseScriptKey(std::string_view hex,
                                                   std::string* error = nullptr);

    // Returns a variable's value, or null when it is not set (like getenv).
    using EnvironmentLookup = std::function<const char*(const char* name)>;
    static const char* ProcessEnvironment(const char* name);
    // Sets the keys named by KEEL_ENVELOPE_KEY and KEEL_SCRIPT_KEY; a variable
    // that is unset or empty leaves its key alone. Both are checked before either
    // is set: on a bad value no key changes, and false is returned with a
    // one-line reason naming the variable.
    static bool ApplyKeySettings(const EnvironmentLookup& lookup = ProcessEnvironment,
                                 std::string* error = nullptr);

    // --- envelope ------------------------------------------------------------

    // A new envelope around data. rand <= 0: no leading filler and 10 trailing
    // bytes (L + 18 bytes in all); rand > 0: a random leading filler of 0 to 65535
    // bytes and rand trailing bytes. Throws std::length_error for a payload of
    // more than 2^31 - 1 bytes.
    static Bytes encodeByte(std::span<const std::uint8_t> data, int rand);
    // The payload of an envelope written with any key. Every length is checked
    // before anything is read or allocated; a short, negative or overlong length
    // gives nullopt and a one-line reason in error.
    static std::optional<Bytes> decodeByte(std::span<const std::uint8_t> data,
                                           std::string* error = nullptr);

    // --- version tables --------------------------------------------------------

    // An envelope holding version-table JSON, opened and read.
    static std::optional<ABVersion> ReadVersionTable(std::span<const std::uint8_t> file,
                                                     std::string* error = nullptr);
    // True when the packaged root holds bundle str with hash md5.
    static bool IsPackagedCopy(const std::string& str, const std::string& md5);
    // True when bundle str with hash md5 must be downloaded. A packaged copy with
    // that hash is current: its downloaded copy, if recorded, is removed. Unsafe
    // names are refused (logged, false).
    static bool CheckUpdate(const std::string& str, const std::string& md5);
    // Records that the download root holds str with hash md5, and writes the
    // table. When the table cannot be written the record is taken back, so
    // that the table in memory stays the one on disk, and false is returned.
    static bool Save(const std::string& str, const std::string& md5);
    // As Save for every record, in order, with one table write for them all.
    // When a name is unsafe (refused as by RefuseUnsafe) or the table cannot
    // be written, none of them is recorded and false is returned.
    static bool Save(std::span<const ABVersionData> records);
    // Forgets the downloaded copy of str: every record of the name, and its file.
    // Nothing happens when the name has no downloaded record.
    static void RemoveFromDownload(const std::string& str);
    // Writes s_abv, in an envelope, to DownloadPath + verFile through
    // LuaUtils::SaveFileWithoutFlush, whose failure goes to the disk-full hook.
    // A failure is also an error line, and false.
    static bool SaveDownload();
    // Clears the bundle download cache and deletes the download folder of the
    // persistent data folder, ignoring errors. The tables in memory stay.
    static void DoNewPackage();

    // --- packed resource store -------------------------------------------------

    static void CheckSpecial();
    // A bundle out of the packed store: with useMemory its bytes; without, it is
    // copied into the download root and none is returned. None at once while the
    // store is off, when the name is not in it, or when the download root's copy
    // serves.
    static std::optional<Bytes> DoSpecialBundle(const std::string& bundlename, bool useMemory);
    // Reads len bytes into the start of data and unscrambles them, the key
    // restarting with each call. False on a short read (bytes left as read) or
    // when len does not fit data.
    static bool ReadData(std::istream& df, std::span<std::uint8_t> data, int len);

private:
    static void BuildSpecialIndex();
    static bool LoadSpecialIndex(std::string& error);
    static bool DownloadCopyServes(const std::string& name, const finfo& entry);
    static bool EntryInDataFile(const finfo& entry);
    static std::optional<Bytes> ReadSpecialEntry(const finfo& entry);
    static bool CopySpecialEntry(const std::string& name, const finfo& entry);
};

}  // namespace keel
