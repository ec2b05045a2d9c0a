#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace keel {

// File forms of the envelope, for tools. Each reads the whole file at in and
// writes the result to out atomically (out's folder must exist). On failure
// nothing is written and error holds a one-line reason.
bool encodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error);
bool decodeEnvelopeFile(const std::string& in, const std::string& out, std::string* error);

// The same results as bytes, for a tool that writes them elsewhere; nullopt
// with a one-line reason on failure.
std::optional<std::vector<std::uint8_t>> encodeEnvelopeOf(const std::string& in,
                                                          std::string* error);
std::optional<std::vector<std::uint8_t>> decodeEnvelopeOf(const std::string& in,
                                                          std::string* error);

}  // namespace keel
