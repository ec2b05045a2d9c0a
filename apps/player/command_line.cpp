#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>

#include "platform/log/log_value.h"

namespace keel::player {
namespace {

constexpr std::uint64_t kMaxFps = 1000;

// Stores an option's value; returns why it is refused, or nothing.
using Apply = std::string (*)(std::string_view value, PlayerOptions& options);

struct Option {
    std::string_view name;
    std::string_view valueName;  // empty: a flag, which takes no value
    std::string_view help;
    Apply apply;
};

// An argument as the error line shows it: printable, short, in quotes.
std::string quoted(std::string_view text) {
    return "'" + platform::logValue(text) + "'";
}

bool parseWholeNumber(std::string_view text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return !text.empty() && error == std::errc() && stop == end;
}

std::string setFrames(std::string_view value, PlayerOptions& options) {
    if (!parseWholeNumber(value, options.app.maxFrames))
        return "--frames must be a whole number of 0 or more, not " + quoted(value);
    return {};
}

std::string setFps(std::string_view value, PlayerOptions& options) {
    std::uint64_t fps = 0;
    if (!parseWholeNumber(value, fps) || fps < 1 || fps > kMaxFps) {
        return "--fps must be a whole number from 1 to " + std::to_string(kMaxFps) + ", not " +
               quoted(value);
    }
    options.app.fps = static_cast<int>(fps);
    return {};
}

const Option kOptions[] = {
    {"--content", "DIR", "a packaged folder, or a content source to build and run",
     [](std::string_view v, PlayerOptions& o) {
         o.app.contentFolder = v;
         return std::string();
     }},
    {"--data", "DIR", "the persistent folder (default $XDG_DATA_HOME/keel)",
     [](std::string_view v, PlayerOptions& o) {
         o.app.dataFolder = v;
         return std::string();
     }},
    {"--frames", "N", "stop after N frames (0: when the scripts quit or a signal comes)",
     setFrames},
    {"--fps", "N", "frames a second, 1 to 1000 (default 60)", setFps},
    {"--java-profile", "FILE", "the desktop Java side's answers (JSON)",
     [](std::string_view v, PlayerOptions& o) {
         o.javaProfile = v;
         return std::string();
     }},
    {"--screen", "WxH", "the display resolution (default 1280x720)",
     [](std::string_view v, PlayerOptions& o) {
         o.screen = v;
         return std::string();
     }},
    {"--input", "FILE", "scripted pointer input (JSON)",
     [](std::string_view v, PlayerOptions& o) {
         o.inputFile = v;
         return std::string();
     }},
    {"--fail-on-error", "", "end the run after the first frame that logs an error line (exit 3)",
     [](std::string_view, PlayerOptions& o) {
         o.app.failOnError = true;
         return std::string();
     }},
};

const Option* findOption(std::string_view name) {
    for (const Option& option : kOptions) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

bool isHelp(std::string_view arg) {
    return arg == "--help" || arg == "-h";
}

CommandLine refuse(std::string reason) {
    CommandLine line;
    line.error = std::move(reason);
    return line;
}

}  // namespace

CommandLine parseCommandLine(std::span<const std::string_view> args,
                             const std::string& defaultDataFolder) {
    for (std::string_view arg : args) {
        if (isHelp(arg)) {
            CommandLine help;
            help.action = CommandLine::Action::Help;
            return help;
        }
    }
    CommandLine line;
    line.action = CommandLine::Action::Run;
    line.options.app.dataFolder = defaultDataFolder;
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!arg.starts_with("-"))
            return refuse("unexpected argument " + quoted(arg));
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const Option* option = findOption(name);
        if (!option)
            return refuse("unknown option " + quoted(name));
        if (!given.insert(option->name).second)
            return refuse(std::string(name) + " is given twice");
        std::string_view value;
        if (option->valueName.empty()) {
            if (equals != std::string_view::npos)
                return refuse(std::string(name) + " takes no value");
        } else if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            value = args[++i];
        }
        if (!option->valueName.empty() && value.empty())
            return refuse(std::string(name) + " needs a value: " + std::string(name) + " " +
                          std::string(option->valueName));
        if (std::string reason = option->apply(value, line.options); !reason.empty())
            return refuse(std::move(reason));
    }
    if (line.options.app.contentFolder.empty())
        return refuse("--content DIR is required (keel-player --help lists the options)");
    return line;
}

std::string usageText() {
    std::string text = "usage: keel-player --content DIR [OPTION...]\n";
    for (const Option& option : kOptions) {
        std::string head = "  " + std::string(option.name);
        if (!option.valueName.empty())
            head += " " + std::string(option.valueName);
        head.resize(std::max<std::size_t>(head.size() + 2, 24), ' ');
        text += head + std::string(option.help) + "\n";
    }
    text += "  --help                print this text\n";
    text +=
        "Exit codes: 0 stopped, 1 cannot boot, 2 refused command line, 3 script error, or the "
        "code the scripts pass to Engine.Application.Quit.\n";
    return text;
}

}  // namespace keel::player
