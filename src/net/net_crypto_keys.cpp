#include <cstdlib>
#include <string>

#include "net/net_crypto.h"
#include "platform/text/hex.h"

namespace keel {
namespace {

// The variable's value when set and not empty.
std::optional<std::string_view> lookUp(const NetCrypto::EnvironmentLookup& lookup,
                                       std::string_view name) {
    const char* value = lookup(std::string(name).c_str());
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string_view(value);
}

// Parses the variable's value into key, leaving key empty when the variable is
// unset or empty. False, with the reason in error, when the value is bad.
bool readKeyVariable(const NetCrypto::EnvironmentLookup& lookup, std::string_view name,
                     std::optional<NetCrypto::Key>& key, std::string* error) {
    const std::optional<std::string_view> text = lookUp(lookup, name);
    if (!text)
        return true;
    std::string reason;
    key = NetCrypto::ParseKey(*text, &reason);
    if (key)
        return true;
    if (error)
        *error = std::string(name) + ": " + reason;
    return false;
}

}  // namespace

std::optional<NetCrypto::Key> NetCrypto::ParseKey(std::string_view hex, std::string* error) {
    return platform::parseHexKey<keylen>(hex, error);
}

const char* NetCrypto::ProcessEnvironment(const char* name) {
    return std::getenv(name);
}

bool NetCrypto::ApplyKeySettings(const EnvironmentLookup& lookup, std::string* error) {
    std::optional<Key> encodeKey;
    std::optional<Key> decodeKey;
    if (!readKeyVariable(lookup, encodeKeyVariable, encodeKey, error) ||
        !readKeyVariable(lookup, decodeKeyVariable, decodeKey, error)) {
        return false;
    }
    if (encodeKey)
        initialEncodeKey = *encodeKey;
    if (decodeKey)
        initialDecodeKey = *decodeKey;
    return true;
}

}  // namespace keel
