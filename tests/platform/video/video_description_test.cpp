/*
 * Checks readVideoDescription against a table of JSON texts, each paired with either the
 * description it must give or the exact reason for its refusal. The loop passes every text to the
 * reader together with a string for the reason, then compares only the half that applies to that
 * row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/video/video_description.h"

namespace keel::platform {
namespace {

// A missing length is accepted only beside an error that is not empty, and then reads as 0. A
// length that is present must be above 0 even when an error comes with it, so -1 with "x" is
// refused. The spaces after the last row's object are legal JSON, which leaves the size as the one
// ground for refusing it.
TEST(VideoDescriptionTest, ReadsLengthAndErrorAndRefusesEverythingElse) {
    const struct {
        std::string text;
        std::optional<VideoDescription> read;  // or none with this reason:
        const char* why;
    } rows[] = {
        {R"({"length": 2.5})", VideoDescription{2.5, ""}, ""},
        {R"({"error": "cannot decode"})", VideoDescription{0.0, "cannot decode"}, ""},
        {R"({"length": 1, "error": ""})", VideoDescription{1.0, ""}, ""},
        {R"({"length": 3, "error": "bad"})", VideoDescription{3.0, "bad"}, ""},
        {"{", std::nullopt, "not valid JSON"},
        {std::string(300, '[') + std::string(300, ']'), std::nullopt,
         "nested deeper than 256 levels"},
        {"[1, 2]", std::nullopt, "not a JSON object"},
        {"{}", std::nullopt, "\"length\" must be a number of seconds above 0"},
        {R"({"error": ""})", std::nullopt, "\"length\" must be a number of seconds above 0"},
        {R"({"length": 0})", std::nullopt, "\"length\" must be a number of seconds above 0"},
        {R"({"length": -1, "error": "x"})", std::nullopt,
         "\"length\" must be a number of seconds above 0"},
        {R"({"length": "2"})", std::nullopt, "\"length\" must be a number of seconds above 0"},
        {R"({"length": 1e999})", std::nullopt, "not valid JSON"},  // no infinity gets in
        {R"({"error": 5})", std::nullopt, "\"error\" must be a text"},
        {R"({"length": 1, "loop": true})", std::nullopt, "unknown member \"loop\""},
        {"{\"length\": 1, \"a\\nb\": 0}", std::nullopt, "unknown member \"a\\x0ab\""},
        {"{\"length\": 1}" + std::string(kMaxVideoDescriptionBytes, ' '), std::nullopt,
         "more than 65536 bytes"},
    };
    for (const auto& row : rows) {
        // The trace is cut to 60 characters because the last row's text is longer than 65536.
        SCOPED_TRACE(row.text.substr(0, 60));
        std::string why;
        const std::optional<VideoDescription> read = readVideoDescription(row.text, &why);
        // Stops here on a mismatch, since the branch below dereferences both optionals after
        // testing only one.
        ASSERT_EQ(read.has_value(), row.read.has_value()) << why;
        if (read) {
            EXPECT_EQ(read->length, row.read->length);
            EXPECT_EQ(read->error, row.read->error);
        } else {
            EXPECT_EQ(why, row.why);
        }
    }
}

}  // namespace
}  // namespace keel::platform
