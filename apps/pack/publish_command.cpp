#include <iostream>
#include <string>

#include "commands.h"
#include "framework_options.h"
#include "pack/pipeline.h"

namespace keel::pack {
namespace {

// keel-pack publish SRC OUT
int runPublish(Args args) {
    if (args.size() != 2)
        return kWrongArguments;
    const ContentOptions options = frameworkContentOptions();
    const PackResult result = publishContent(std::string(args[0]), std::string(args[1]), options);
    if (result.ok())
        std::cout << "keel-pack: published " << quotedName(args[1]) << ": "
                  << result.summary().line() << "\n";
    else
        std::cerr << "keel-pack: publish: " << result.error() << "\n";
    return result.exitCode();
}

}  // namespace

Command publishCommand() {
    return {"publish", "publish SRC OUT", runPublish};
}

}  // namespace keel::pack
