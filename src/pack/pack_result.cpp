#include "pack/pack_result.h"

#include "platform/log/log_value.h"

namespace keel::pack {

PackResult PackResult::failure(std::string error) {
    PackResult result;
    result.error_ = error.empty() ? std::string("failed") : errorLine(error);
    return result;
}

PackFailure::PackFailure(std::string_view message) : std::runtime_error(errorLine(message)) {}

std::string quotedName(std::string_view text) {
    return "'" + platform::logValue(text) + "'";
}

std::string errorLine(std::string_view message) {
    return platform::logValue(message, platform::kLogLineBytes);
}

}  // namespace keel::pack
