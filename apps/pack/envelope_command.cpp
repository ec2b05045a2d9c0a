#include <unistd.h>

#include <iostream>
#include <string>

#include "commands.h"
#include "pack/pack_result.h"
#include "platform/fs/files.h"
#include "storage/envelope_file.h"

namespace keel::pack {
namespace {

// OUT "-" is standard output, written as it is (never replaced by a file).
bool writeOutput(const std::string& out, const std::vector<std::uint8_t>& bytes,
                 std::string* error) {
    std::string reason;
    const bool ok = out == "-" ? platform::writeToDescriptor(STDOUT_FILENO, bytes, &reason)
                               : platform::replaceFileAtomically(out, bytes, &reason);
    if (!ok && error)
        *error =
            "cannot write " + (out == "-" ? std::string("standard output") : out) + ": " + reason;
    return ok;
}

// keel-pack envelope encode|decode IN OUT
int runEnvelope(Args args) {
    if (args.size() != 3)
        return kWrongArguments;
    const std::string_view mode = args[0];
    const std::string in(args[1]);
    const std::string out(args[2]);
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (mode == "encode") {
        bytes = encodeEnvelopeOf(in, &error);
    } else if (mode == "decode") {
        bytes = decodeEnvelopeOf(in, &error);
    } else {
        std::cerr << "keel-pack: envelope: unknown mode " << quotedName(mode)
                  << " (encode or decode)\n";
        return kExitUsage;
    }
    if (bytes && writeOutput(out, *bytes, &error))
        return 0;
    std::cerr << "keel-pack: envelope " << mode << ": " << error << "\n";
    return 1;
}

}  // namespace

Command envelopeCommand() {
    return {"envelope", "envelope encode|decode IN OUT (OUT - is standard output)", runEnvelope};
}

}  // namespace keel::pack
