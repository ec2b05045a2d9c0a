#pragma once

#include <string>

namespace keel {

// File forms of the envelope, for tools. Each reads the whole file at in and
// writes the result to out atomically (out's folder must exist). On failure
// nothing is written and error holds a one-line reason.
bool encodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error);
bool decodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error);

}  // namespace keel
