#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "commands.h"
#include "pack/pack_result.h"
#include "storage/res_mgr.h"

namespace keel::pack {
namespace {

constexpr std::string_view kEnvelopeKeyOption = "--envelope-key";
constexpr std::string_view kScriptKeyOption = "--script-key";

int reportError(std::string_view text) {
    std::cerr << "keel-pack: " << text << "\n";
    return 1;
}

int refuseValue(std::string_view option, const std::string& reason) {
    reportError(std::string(option) + ": " + reason);
    return kExitUsage;
}

// Sets one key from an option's value; an exit code after an error line.
int applyKeyOption(std::string_view option, std::string_view value) {
    std::string reason;
    if (option == kEnvelopeKeyOption) {
        const std::optional<ResMgr::EnvelopeKey> key = ResMgr::ParseEnvelopeKey(value, &reason);
        if (!key)
            return refuseValue(option, reason);
        ResMgr::SetEnvelopeKey(*key);
    } else {
        const std::optional<ResMgr::ScriptKey> key = ResMgr::ParseScriptKey(value, &reason);
        if (!key)
            return refuseValue(option, reason);
        ResMgr::SetScriptKey(*key);
    }
    return 0;
}

bool isKeyOption(std::string_view name) {
    return name == kEnvelopeKeyOption || name == kScriptKeyOption;
}

}  // namespace

// The options before the command: each key option once, as "--name HEX" or
// "--name=HEX"; anything else that starts with "-" is refused by its name.
int applyKeySettings(Args& args) {
    std::string error;
    if (!ResMgr::ApplyKeySettings(ResMgr::ProcessEnvironment, &error))
        return reportError(error);
    std::set<std::string_view> given;
    while (!args.empty() && args[0].starts_with("-")) {
        const std::string_view arg = args[0];
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        if (!isKeyOption(name)) {
            reportError("unknown option " + quotedName(name));
            return kExitUsage;
        }
        if (!given.insert(name).second) {
            reportError(std::string(name) + " is given twice");
            return kExitUsage;
        }
        std::string_view value;
        std::size_t used = 1;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (args.size() >= 2) {
            value = args[1];
            used = 2;
        }
        if (value.empty()) {
            reportError(std::string(name) + " needs a value");
            return kExitUsage;
        }
        if (const int code = applyKeyOption(name, value); code != 0)
            return code;
        args = args.subspan(used);
    }
    return 0;
}

}  // namespace keel::pack
