#include <cstdlib>
#include <string>

#include "platform/text/hex.h"
#include "storage/res_mgr.h"

namespace keel {
namespace {

// The variable's value when set and not empty.
std::optional<std::string_view> lookUp(const ResMgr::EnvironmentLookup& lookup,
                                       std::string_view name) {
    const char* value = lookup(std::string(name).c_str());
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::string_view(value);
}

// Parses the variable's value into key, leaving key empty when the variable is
// unset or empty. False, with the reason in error, when the value is bad.
template <typename Key, typename Parse>
bool readKeyVariable(const ResMgr::EnvironmentLookup& lookup, std::string_view name, Parse parse,
                     std::optional<Key>& key, std::string* error) {
    const std::optional<std::string_view> text = lookUp(lookup, name);
    if (!text)
        return true;
    std::string reason;
    key = parse(*text, &reason);
    if (key)
        return true;
    if (error)
        *error = std::string(name) + ": " + reason;
    return false;
}

}  // namespace

std::optional<ResMgr::EnvelopeKey> ResMgr::ParseEnvelopeKey(std::string_view hex,
                                                            std::string* error) {
    return platform::parseHexKey<2>(hex, error);
}

std::optional<ResMgr::ScriptKey> ResMgr::ParseScriptKey(std::string_view hex, std::string* error) {
    return platform::parseHexKey<8>(hex, error);
}

const char* ResMgr::ProcessEnvironment(const char* name) {
    return std::getenv(name);
}

bool ResMgr::ApplyKeySettings(const EnvironmentLookup& lookup, std::string* error) {
    std::optional<EnvelopeKey> envelopeKey;
    std::optional<ScriptKey> scriptKey;
    if (!readKeyVariable(lookup, envelopeKeyVariable, ParseEnvelopeKey, envelopeKey, error) ||
        !readKeyVariable(lookup, scriptKeyVariable, ParseScriptKey, scriptKey, error)) {
        return false;
    }
    if (envelopeKey)
        SetEnvelopeKey(*envelopeKey);
    if (scriptKey)
        SetScriptKey(*scriptKey);
    return true;
}

}  // namespace keel
