#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace keel {

// One version-table record: a bundle name and the hash text of the copy a root
// holds (the manifest's 128-bit bundle hash in text form, compared as exact text).
struct ABVersionData {
    std::string _name;
    std::string _md5;
};

using ABVersionRecord = std::shared_ptr<ABVersionData>;
// Look-up form of a table; it shares its records with the list form.
using ABVersionMap = std::unordered_map<std::string, ABVersionRecord>;

// A version table as it is written: the records in file order.
struct ABVersion {
    std::vector<ABVersionRecord> gds;

    // {"gds":[{"_name":...,"_md5":...},...]} with no white space.
    std::string toJson() const;

    // Reads a table. Unknown members are ignored; "gds" missing or null gives an
    // empty table; an entry that is not an object or has no non-empty string
    // "_name" is skipped; an entry whose "_md5" is missing or not a string gets an
    // empty hash, which matches no real hash, so that bundle counts as changed.
    // Fails (nullopt) when the text is not JSON, not an object, or "gds" is
    // present but not an array.
    static std::optional<ABVersion> fromJson(std::string_view text, std::string* error = nullptr);

    // The records by name; a later record of a name replaces an earlier one.
    ABVersionMap indexByName() const;
};

}  // namespace keel
