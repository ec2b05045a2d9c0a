#include "platform/lua/byte_array.h"
#include "lua_fixture.h"
#include "platform/lua/lua_class.h"

namespace keel::platform {
namespace {

class ByteArrays : public testing::LuaFixture {
protected:
    ByteArrays() {
        LibraryBinder(vm.classes(), "Bytes")
            .function("fill",
                      [](const ByteArray& b, std::uint8_t v) {
                          for (std::uint8_t& x : b.span())
                              x = v;
                      })
            .function("keep", [this](ByteArray b) { kept = std::move(b); })
            .function("kept", [this] { return kept; });
        kept = ByteArray::copyOf(std::string_view("abc"));
        setGlobal("b", kept);
    }

    ByteArray kept;
};

TEST_F(ByteArrays, LengthAndZeroBasedIndexing) {
    EXPECT_EQ(number("return b.Length"), 3);
    EXPECT_EQ(number("return #b"), 3);
    EXPECT_EQ(number("return b[0]"), 'a');
    EXPECT_EQ(number("return b[2]"), 'c');
    EXPECT_EQ(errorOf("return b[3]"), "byte array index 3 out of range (length 3)");
    EXPECT_EQ(errorOf("return b[-1]"), "byte array index -1 out of range (length 3)");
    EXPECT_EQ(errorOf("b[3] = 1"), "byte array index 3 out of range (length 3)");
    EXPECT_EQ(errorOf("b[0] = 'x'"), "byte array values are numbers, not string values");
}

TEST_F(ByteArrays, ChangesInPlaceAreSeenOnBothSides) {
    run("b[1] = 300 b[0] = -1");
    EXPECT_EQ(kept[0], 255);  // low 8 bits
    EXPECT_EQ(kept[1], 44);
    kept[2] = 7;
    EXPECT_EQ(number("return b[2]"), 7);
    run("Bytes.fill(b, 9)");
    EXPECT_EQ(number("return b[0] + b[1] + b[2]"), 27);
}

TEST(ByteArray, EmptyIsNotNull) {
    EXPECT_TRUE(ByteArray().isNull());
    EXPECT_FALSE(ByteArray(0).isNull());
    EXPECT_EQ(ByteArray(0).size(), 0u);
}

TEST_F(ByteArrays, OneUserdataPerArray) {
    EXPECT_TRUE(truth("rawequal(b, Bytes.kept())"));
}

TEST_F(ByteArrays, ALuaStringBecomesAFreshCopy) {
    run("Bytes.keep('xyz')");
    const ByteArray first = kept;
    EXPECT_EQ(first.view(), "xyz");
    run("Bytes.keep('xyz')");
    EXPECT_FALSE(kept.sameArrayAs(first));
    // Filling the copy changes nothing the script holds.
    EXPECT_EQ(text("local s = 'xyz' Bytes.fill(s, 65) return s"), "xyz");
    EXPECT_TRUE(truth("type(Bytes.kept()) == 'userdata'"));
}

}  // namespace
}  // namespace keel::platform
