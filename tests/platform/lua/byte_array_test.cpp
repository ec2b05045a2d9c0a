/*
 * Checks how a ByteArray crosses between C++ and Lua: indexing, shared bytes, userdata identity
 * and conversion from strings. The fixture binds a small Bytes library whose functions fill, store
 * or record what they are handed, and publishes one array both as the member kept and as the
 * script global b. Handles to an array share its bytes, so a write on either side shows on the
 * other, while a Lua string is turned into a separate copy.
 */
#include "platform/core/byte_array.h"

#include <string>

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
                          // Writing through a const reference works because const covers the
                          // handle, not the bytes it refers to.
                          for (std::uint8_t& x : b.span())
                              x = v;
                      })
            .function("keep", [this](ByteArray b) { kept = std::move(b); })
            .function("kept", [this] { return kept; })
            .function("look",
                      [this](const ByteArray& b) {
                          // For a string argument b lives only during the call, so the text and
                          // the comparison with kept are taken here; afterwards seen serves only
                          // as an address.
                          seen = &b;
                          seenView = std::string(b.view());
                          seenKept = b.sameArrayAs(kept);
                      })
            .function("touch", [this](ByteArray& b, std::uint8_t v) {
                seen = &b;
                for (std::uint8_t& x : b.span())
                    x = v;
            });
        kept = ByteArray::copyOf(std::string_view("abc"));
        setGlobal("b", kept);
    }

    // The array the script's b holds, in its userdata.
    const ByteArray* heldByB() {
        // The pointer stays usable after the pop because the global b still refers to the
        // userdata.
        lua_getglobal(vm.state(), "b");
        const ByteArray* held = toByteArray(vm.state(), -1);
        lua_pop(vm.state(), 1);
        return held;
    }

    ByteArray kept;
    const ByteArray* seen = nullptr;
    std::string seenView;
    bool seenKept = false;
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
    // Values wrap to a byte: 300 is 256 + 44, so 44 is stored, and -1 becomes 255.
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
    // kept is returned by value, yet pushing it must find the userdata already made for that
    // array.
    EXPECT_TRUE(truth("rawequal(b, Bytes.kept())"));
}

TEST_F(ByteArrays, ALuaStringBecomesAFreshCopy) {
    run("Bytes.keep('xyz')");
    // This second handle keeps the first array alive, so the next keep has to produce a different
    // one.
    const ByteArray first = kept;
    EXPECT_EQ(first.view(), "xyz");
    run("Bytes.keep('xyz')");
    EXPECT_FALSE(kept.sameArrayAs(first));
    // Filling the copy changes nothing the script holds.
    EXPECT_EQ(text("local s = 'xyz' Bytes.fill(s, 65) return s"), "xyz");
    EXPECT_TRUE(truth("type(Bytes.kept()) == 'userdata'"));
}

TEST_F(ByteArrays, AReferenceParameterIsTheUserdatasOwnArray) {
    run("Bytes.look(b)");
    ASSERT_NE(heldByB(), nullptr);
    EXPECT_EQ(seen, heldByB());
    EXPECT_TRUE(seenKept);
    EXPECT_EQ(seenView, "abc");
    seen = nullptr;
    run("Bytes.touch(b, 66)");
    EXPECT_EQ(seen, heldByB());
    EXPECT_EQ(kept.view(), "BBB");
    EXPECT_TRUE(truth("rawequal(b, Bytes.kept())"));
}

TEST_F(ByteArrays, AStringForAReferenceParameterIsACopyForTheCall) {
    run("Bytes.look('hello')");
    EXPECT_EQ(seenView, "hello");
    EXPECT_FALSE(seenKept);
    EXPECT_NE(seen, heldByB());
    // Writing through the reference changes the copy only.
    EXPECT_EQ(text("local s = 'xyz' Bytes.touch(s, 65) return s"), "xyz");
    EXPECT_EQ(kept.view(), "abc");
    // A number, unlike a string, is not converted to an array.
    EXPECT_EQ(errorOf("Bytes.look(1)"),
              "bad argument #1 to 'Bytes.look' (byte array expected, got number)");
}

}  // namespace
}  // namespace keel::platform
