#include <iostream>
#include <string>

#include "commands.h"
#include "storage/envelope_file.h"

namespace keel::pack {
namespace {

// keel-pack envelope encode|decode IN OUT
int runEnvelope(Args args) {
    if (args.size() != 3)
        return kExitUsage;
    const std::string_view mode = args[0];
    const std::string in(args[1]);
    const std::string out(args[2]);
    std::string error;
    bool ok = false;
    if (mode == "encode") {
        ok = encodeEnvelopeFile(in, out, &error);
    } else if (mode == "decode") {
        ok = decodeEnvelopeFile(in, out, &error);
    } else {
        return kExitUsage;
    }
    if (ok)
        return 0;
    std::cerr << "keel-pack: envelope " << mode << ": " << error << "\n";
    return 1;
}

}  // namespace

Command envelopeCommand() {
    return {"envelope", "envelope encode|decode IN OUT", runEnvelope};
}

}  // namespace keel::pack
