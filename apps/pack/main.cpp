#include <array>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "commands.h"
#include "pack/pack_result.h"
#include "storage/res_mgr.h"

namespace keel::pack {
namespace {

const std::array kCommands{envelopeCommand(), buildCommand(), publishCommand(), inspectCommand()};

void printUsage(std::ostream& out) {
    out << "usage: keel-pack " << kKeyOptionsUsage << " COMMAND ARGS...\n";
    for (const Command& command : kCommands)
        out << "  keel-pack " << command.usage << "\n";
    out << "The keys default to the built-in ones; " << ResMgr::envelopeKeyVariable << " and "
        << ResMgr::scriptKeyVariable << " set them too, the options win.\n";
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

int dispatch(Args args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        printUsage(std::cout);
        return 0;
    }
    if (const int code = applyKeySettings(args); code != 0) {
        if (code == kExitUsage)
            printUsage(std::cerr);
        return code;
    }
    const Command* command = args.empty() ? nullptr : findCommand(args[0]);
    const int code = command ? command->run(args.subspan(1)) : kExitUsage;
    if (code == kExitUsage)
        printUsage(std::cerr);
    return code;
}

}  // namespace
}  // namespace keel::pack

int main(int argc, char** argv) {
    try {
        const std::vector<std::string_view> args(argv + 1, argv + argc);
        return keel::pack::dispatch(args);
    } catch (const std::exception& e) {
        // Whatever escaped the commands still ends in one short line.
        std::cerr << "keel-pack: " << keel::pack::errorLine(e.what()) << "\n";
        return 1;
    }
}
