#include <iostream>
#include <string>

#include "commands.h"
#include "framework_options.h"
#include "pack/pipeline.h"

namespace keel::pack {
namespace {

// keel-pack build SRC OUT
int runBuild(Args args) {
    if (args.size() != 2)
        return kWrongArguments;
    const ContentOptions options = frameworkContentOptions();
    const PackResult result = buildContent(std::string(args[0]), std::string(args[1]), options);
    if (result.ok())
        std::cout << "keel-pack: built " << quotedName(args[1]) << ": " << result.summary().line()
                  << "\n";
    else
        std::cerr << "keel-pack: build: " << result.error() << "\n";
    return result.exitCode();
}

}  // namespace

Command buildCommand() {
    return {"build", "build SRC OUT", runBuild};
}

}  // namespace keel::pack
