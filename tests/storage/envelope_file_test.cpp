/*
 * Wraps and unwraps whole files in a temporary folder and checks the bytes on disk. On failure
 * both functions return false and leave a reason in the error string, and an output file must stay
 * as it was.
 */
#include "storage/envelope_file.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/res_mgr.h"
#include "support/temp_files.h"

namespace keel {
namespace {

class EnvelopeFile : public ::testing::Test {
protected:
    keel::testing::TempFiles root;
    std::string error;
};

TEST_F(EnvelopeFile, EncodeThenDecodeGivesTheFileBack) {
    // The explicit length of 16 keeps the part after the nul, which a plain C string would lose.
    const std::string content = std::string("payload\0with nul", 16);
    root.write("plain", content);
    ASSERT_TRUE(encodeEnvelopeFile(root.at("plain"), root.at("wrapped"), &error)) << error;
    // The envelope adds 8 header bytes and 10 trailing ones, so 16 become 34.
    EXPECT_EQ(root.read("wrapped").size(), content.size() + 18);
    ASSERT_TRUE(decodeEnvelopeFile(root.at("wrapped"), root.at("opened"), &error)) << error;
    EXPECT_EQ(root.read("opened"), content);
}

TEST_F(EnvelopeFile, DecodeInPlaceReplacesTheFile) {
    root.write("file", "abc");
    // Input and output are one path, so the input must be read in full before it is replaced.
    ASSERT_TRUE(encodeEnvelopeFile(root.at("file"), root.at("file"), &error));
    ASSERT_TRUE(decodeEnvelopeFile(root.at("file"), root.at("file"), &error));
    EXPECT_EQ(root.read("file"), "abc");
}

TEST_F(EnvelopeFile, FailuresWriteNothingAndGiveOneLine) {
    root.write("bad", std::string("\0\0\1\2\xFF\0\0\0", 8));  // L beyond end
    root.write("existing", "untouched");
    const struct {
        const char* in;
        const char* out;
        const char* reason;
    } cases[] = {
        {"bad", "out", "bad envelope"},
        {"bad", "existing", "bad envelope"},
        {"missing", "out", "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        error.clear();
        EXPECT_FALSE(decodeEnvelopeFile(root.at(c.in), root.at(c.out), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_FALSE(root.exists("out"));
    EXPECT_EQ(root.read("existing"), "untouched");
    EXPECT_FALSE(encodeEnvelopeFile(root.at("missing"), root.at("out"), &error));
    // Encoding takes any bytes, so "bad" will do as input; the failure comes from the output
    // folder, which this test never creates.
    EXPECT_FALSE(encodeEnvelopeFile(root.at("bad"), root.at("no/folder/out"), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(root.exists("out"));
}

}  // namespace
}  // namespace keel
