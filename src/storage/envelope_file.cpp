#include "storage/envelope_file.h"

#include <exception>

#include "platform/fs/files.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> failWith(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return std::nullopt;
}

template <typename Transform>
std::optional<Bytes> transformOf(const std::string& in, std::string* error, Transform&& transform) {
    std::string reason;
    const std::optional<Bytes> input = platform::readWholeFile(in, &reason);
    if (!input)
        return failWith(error, reason);
    std::optional<Bytes> output;
    try {
        output = transform(*input, reason);
    } catch (const std::exception& e) {
        return failWith(error, in + ": " + e.what());
    }
    if (!output)
        return failWith(error, in + ": " + reason);
    return output;
}

bool writeTo(const std::string& out, const std::optional<Bytes>& output, std::string* error) {
    if (!output)
        return false;
    std::string reason;
    if (!platform::replaceFileAtomically(out, *output, &reason)) {
        failWith(error, "cannot write " + out + ": " + reason);
        return false;
    }
    return true;
}

}  // namespace

std::optional<Bytes> encodeEnvelopeOf(const std::string& in, std::string* error) {
    return transformOf(in, error, [](const Bytes& data, std::string&) {
        return std::optional<Bytes>(ResMgr::encodeByte(data, -1));
    });
}

std::optional<Bytes> decodeEnvelopeOf(const std::string& in, std::string* error) {
    return transformOf(in, error, [](const Bytes& data, std::string& reason) {
        return ResMgr::decodeByte(data, &reason);
    });
}

bool encodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error) {
    return writeTo(out, encodeEnvelopeOf(in, error), error);
}

bool decodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error) {
    return writeTo(out, decodeEnvelopeOf(in, error), error);
}

}  // namespace keel
