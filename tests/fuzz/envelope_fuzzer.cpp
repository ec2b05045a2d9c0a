// Envelope decoder (ResMgr::decodeByte) on any bytes, and the round trip of the
// input as a payload through the encoder and back.

#include "fuzz_support.h"
#include "storage/res_mgr.h"

using keel::ResMgr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto bytes = keel::fuzz::bytesOf(data, size);
    std::string error;
    const auto payload = ResMgr::decodeByte(bytes, &error);
    if (payload)
        KEEL_FUZZ_CHECK(payload->size() + 8 <= size);
    else
        KEEL_FUZZ_CHECK(!error.empty());

    // A random leading filler averages 32 KiB, so only some inputs take that form.
    const int rand = size % 16 == 0 ? 3 : -1;
    const ResMgr::Bytes envelope = ResMgr::encodeByte(bytes, rand);
    const auto back = ResMgr::decodeByte(envelope);
    KEEL_FUZZ_CHECK(back && std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()));
    return 0;
}
