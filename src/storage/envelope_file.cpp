#include "storage/envelope_file.h"

#include <exception>
#include <optional>

#include "platform/fs/files.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

bool setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

template <typename Transform>
bool transformFile(const std::string& in, const std::string& out, std::string* error,
                   Transform&& transform) {
    std::string reason;
    const std::optional<Bytes> input = platform::readWholeFile(in, &reason);
    if (!input)
        return setError(error, reason);
    std::optional<Bytes> output;
    try {
        output = transform(*input, reason);
    } catch (const std::exception& e) {
        return setError(error, in + ": " + e.what());
    }
    if (!output)
        return setError(error, in + ": " + reason);
    if (!platform::replaceFileAtomically(out, *output, &reason)) {
        return setError(error, "cannot write " + out + ": " + reason);
    }
    return true;
}

}  // namespace

bool encodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error) {
    return transformFile(in, out, error, [](const Bytes& data, std::string&) {
        return std::optional<Bytes>(ResMgr::encodeByte(data, -1));
    });
}

bool decodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error) {
    return transformFile(in, out, error, [](const Bytes& data, std::string& reason) {
        return ResMgr::decodeByte(data, &reason);
    });
}

}  // namespace keel
