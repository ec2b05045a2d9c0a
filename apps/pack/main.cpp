#include <array>
#include <exception>
#include <iostream>
#include <string>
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

int refuse(const std::string& line) {
    std::cerr << "keel-pack: " << line << "\n";
    return kExitUsage;
}

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}

int dispatch(Args args) {
    if (!args.empty() && isHelp(args[0])) {
        printUsage(std::cout);
        return 0;
    }
    if (const int code = applyKeySettings(args); code != 0)
        return code;
    if (args.empty())
        return refuse("no command (keel-pack --help lists them)");
    const Command* command = findCommand(args[0]);
    if (!command)
        return refuse("unknown command " + quotedName(args[0]));
    const Args commandArgs = args.subspan(1);
    for (std::string_view arg : commandArgs) {
        if (isHelp(arg)) {
            std::cout << "usage: keel-pack " << kKeyOptionsUsage << " " << command->usage << "\n";
            return 0;
        }
        if (arg.starts_with("--"))
            return refuse(std::string(command->name) + ": unknown option " +
                          quotedName(arg.substr(0, arg.find('='))));
    }
    const int code = command->run(commandArgs);
    if (code == kWrongArguments)
        return refuse("usage: keel-pack " + std::string(command->usage));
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
