#include <iostream>
#include <string>

#include "commands.h"
#include "pack/pipeline.h"

namespace keel::pack {
namespace {

// keel-pack inspect FILE
int runInspect(Args args) {
    if (args.size() != 1)
        return kWrongArguments;
    const PackResult result = inspectFile(std::string(args[0]), std::cout);
    if (!result.ok())
        std::cerr << "keel-pack: inspect: " << result.error() << "\n";
    return result.exitCode();
}

}  // namespace

Command inspectCommand() {
    return {"inspect", "inspect FILE", runInspect};
}

}  // namespace keel::pack
