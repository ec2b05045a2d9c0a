#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "storage/res_mgr.h"

namespace keel::pack {
namespace {

constexpr std::string_view kEnvelopeKeyOption = "--envelope-key";
constexpr std::string_view kScriptKeyOption = "--script-key";

int reportError(std::string_view text) {
    std::cerr << "keel-pack: " << text << "\n";
    return 1;
}

// Sets one key from an option's value; an exit code after an error line.
int applyKeyOption(std::string_view option, std::string_view value) {
    std::string reason;
    if (option == kEnvelopeKeyOption) {
        const std::optional<ResMgr::EnvelopeKey> key = ResMgr::ParseEnvelopeKey(value, &reason);
        if (!key)
            return reportError(std::string(option) + ": " + reason);
        ResMgr::SetEnvelopeKey(*key);
    } else {
        const std::optional<ResMgr::ScriptKey> key = ResMgr::ParseScriptKey(value, &reason);
        if (!key)
            return reportError(std::string(option) + ": " + reason);
        ResMgr::SetScriptKey(*key);
    }
    return 0;
}

bool isKeyOption(std::string_view arg) {
    return arg == kEnvelopeKeyOption || arg == kScriptKeyOption;
}

}  // namespace

int applyKeySettings(Args& args) {
    std::string error;
    if (!ResMgr::ApplyKeySettings(ResMgr::ProcessEnvironment, &error))
        return reportError(error);
    while (!args.empty() && isKeyOption(args[0])) {
        if (args.size() < 2) {
            reportError(std::string(args[0]) + " needs a value");
            return kExitUsage;
        }
        if (const int code = applyKeyOption(args[0], args[1]); code != 0)
            return code;
        args = args.subspan(2);
    }
    return 0;
}

}  // namespace keel::pack
