#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace keel::platform {

// Values from outside in log lines. A name from a bundle, a scene, a manifest
// or a server's answer may hold anything: a newline that forges a second
// line, control bytes a terminal obeys, thousands of bytes. Such a value goes
// into a line through logValue, which makes it one short printable piece.

// The most a value takes in a line, so that a line with a few values and
// its words stays within kLogLineBytes.
inline constexpr std::size_t kLogValueBytes = 120;
inline constexpr std::size_t kLogLineBytes = 400;

// The text with every byte that would not print as itself shown as "\xNN"
// (two lower-case hex digits): control characters (C0, DEL, C1) and bytes
// that are not part of well-formed UTF-8. Well-formed UTF-8 without control
// characters passes unchanged.
std::string printableText(std::string_view text);

// printableText of the value, at most maxBytes long: a longer one is cut in
// the middle, keeping about a third of the room for its start and the rest
// for its end (a path's end is what tells it apart) around "...". A cut never
// splits a UTF-8 character or an escape.
std::string logValue(std::string_view value, std::size_t maxBytes = kLogValueBytes);

}  // namespace keel::platform
