// Version-table reader: the JSON form on its own and inside an envelope
// (ResMgr::ReadVersionTable), and the writer's output read back.

#include "fuzz_support.h"
#include "storage/ab_version.h"
#include "storage/res_mgr.h"

using keel::ABVersion;
using keel::ResMgr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto table = ABVersion::fromJson(keel::fuzz::textOf(data, size), &error);
    // A refused table has to come with a reason.
    if (!table) {
        KEEL_FUZZ_CHECK(!error.empty());
    } else {
        for (const keel::ABVersionRecord& record : table->gds)
            KEEL_FUZZ_CHECK(record && !record->_name.empty());
        table->indexByName();
        // The round trip compares the number of records, not their contents.
        const auto again = ABVersion::fromJson(table->toJson());
        KEEL_FUZZ_CHECK(again && again->gds.size() == table->gds.size());
    }

    ResMgr::ReadVersionTable(keel::fuzz::bytesOf(data, size));
    // The same bytes, wrapped as a plain envelope, must be accepted exactly when they were
    // accepted bare: the envelope neither rescues a bad table nor spoils a good one.
    const ResMgr::Bytes envelope = ResMgr::encodeByte(keel::fuzz::bytesOf(data, size), -1);
    const auto wrapped = ResMgr::ReadVersionTable(envelope);
    KEEL_FUZZ_CHECK(wrapped.has_value() == table.has_value());
    return 0;
}
