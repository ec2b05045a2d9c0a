#pragma once

#include <span>
#include <string_view>

namespace keel::pack {

using Args = std::span<const std::string_view>;

// Exit code of a refused command line (an unknown command, option or value),
// after one line that names what is refused.
inline constexpr int kExitUsage = 2;
// What a command returns when called with a number of arguments it does not
// take; the dispatcher prints the command's usage line and exits kExitUsage.
inline constexpr int kWrongArguments = -1;

// One subcommand: "keel-pack NAME ARGS...". run receives the arguments after NAME
// and returns the process exit code. Each command lives in its own file and is
// listed once in main.cpp.
struct Command {
    std::string_view name;
    std::string_view usage;
    int (*run)(Args args);
};

Command envelopeCommand();
Command buildCommand();
Command publishCommand();
Command inspectCommand();

// Usage line of the options that may come before the command.
inline constexpr std::string_view kKeyOptionsUsage = "[--envelope-key HEX4] [--script-key HEX16]";

// Sets the built-in keys from KEEL_ENVELOPE_KEY and KEEL_SCRIPT_KEY, then from
// the --envelope-key HEX and --script-key HEX options that lead args, which it
// drops from args. Returns 0, or an exit code after printing one error line.
int applyKeySettings(Args& args);

}  // namespace keel::pack
