/*
 * Reads a JSON list of pointer events into structs and stops at the first fault.
 * parseScriptedInput parses the text and gives each element to readEvent, which checks the member
 * names first, then frame, type, position and pointer. Failures go through fail, and one bad event
 * discards the whole list.
 */
#include "platform/ui/scripted_input.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/json/json_limits.h"
#include "platform/log/log_value.h"

namespace keel::platform {
namespace {

constexpr int kMaxPointerId = 9;

// Returns false so that a check can report and leave in one statement. A null error drops the text
// but not the failure.
bool fail(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
    return false;
}

bool readCoordinate(const Json& event, const char* name, float& out, std::string* error,
                    const std::string& where) {
    auto it = event.find(name);
    if (it == event.end())
        return fail(error, where + ": \"" + name + "\" is missing");
    if (!it->is_number())
        return fail(error, where + ": \"" + name + "\" must be a number");
    const double value = it->get<double>();
    // Tested before the cast, since converting a double outside float's range is undefined. 1e39
    // is a finite double but too large for a float, so it is refused.
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return fail(error, where + ": \"" + name + "\" is out of range");
    out = static_cast<float>(value);
    return true;
}

bool readEvent(const Json& event, std::size_t index, ScriptedPointerEvent& out,
               std::string* error) {
    // Messages count from 1: index 2 is reported as "event 3".
    const std::string where = "event " + std::to_string(index + 1);
    if (!event.is_object())
        return fail(error, where + ": must be an object");
    // Done before the required members are looked up, so a misspelt "fram" is named as unknown
    // instead of "frame" being reported as missing.
    for (const auto& [key, value] : event.items()) {
        (void)value;
        if (key != "frame" && key != "type" && key != "x" && key != "y" && key != "pointer")
            return fail(error, where + ": unknown member \"" + logValue(key) + "\"");
    }
    auto frame = event.find("frame");
    // The JSON library keeps signed and unsigned integers apart, and a large unsigned value read
    // as signed would turn negative, so each kind is read as its own type. 0 and -3 fail the
    // comparison with 1; 2.0 is a floating-point number and fails the integer test.
    if (frame == event.end() || !frame->is_number_integer() ||
        (!frame->is_number_unsigned() && frame->get<std::int64_t>() < 1) ||
        (frame->is_number_unsigned() && frame->get<std::uint64_t>() < 1))
        return fail(error, where + ": \"frame\" must be an integer of 1 or more");
    out.frame = frame->is_number_unsigned()
                    ? frame->get<std::uint64_t>()
                    : static_cast<std::uint64_t>(frame->get<std::int64_t>());

    auto type = event.find("type");
    const std::string kind =
        type != event.end() && type->is_string() ? type->get<std::string>() : "";
    if (kind == "down")
        out.input.type = PointerInput::Type::Down;
    else if (kind == "move")
        out.input.type = PointerInput::Type::Move;
    else if (kind == "up")
        out.input.type = PointerInput::Type::Up;
    else
        return fail(error, where + ": \"type\" must be \"down\", \"move\" or \"up\"");

    if (!readCoordinate(event, "x", out.input.position.x, error, where) ||
        !readCoordinate(event, "y", out.input.position.y, error, where))
        return false;

    out.input.pointerId = 0;
    if (auto pointer = event.find("pointer"); pointer != event.end()) {
        // An unsigned value too large for int64_t reads as negative here and is refused by the
        // first comparison; 10 is refused by the second.
        if (!pointer->is_number_integer() || pointer->get<std::int64_t>() < 0 ||
            pointer->get<std::int64_t>() > kMaxPointerId)
            return fail(error, where + ": \"pointer\" must be an integer from 0 to " +
                                   std::to_string(kMaxPointerId));
        out.input.pointerId = static_cast<int>(pointer->get<std::int64_t>());
    }
    return true;
}

}  // namespace

std::optional<std::vector<ScriptedPointerEvent>> parseScriptedInput(std::string_view text,
                                                                    std::string* error) {
    std::string reason;
    std::optional<Json> doc = parseJsonBounded(text, &reason);
    if (!doc) {
        fail(error, "not JSON: " + reason);
        return std::nullopt;
    }
    if (!doc->is_array()) {
        fail(error, "must be a list of pointer events");
        return std::nullopt;
    }
    // Kept in the order of the list, not sorted by frame. An empty list gives an empty vector,
    // which differs from the nullopt of a failure.
    std::vector<ScriptedPointerEvent> events;
    events.reserve(doc->size());
    for (std::size_t i = 0; i < doc->size(); ++i) {
        ScriptedPointerEvent event;
        if (!readEvent((*doc)[i], i, event, error))
            return std::nullopt;
        events.push_back(event);
    }
    return events;
}

}  // namespace keel::platform
