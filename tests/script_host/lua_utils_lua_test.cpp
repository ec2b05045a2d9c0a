#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_fixture.h"
#include "platform/lua/lua_vm.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "script_host/files/lua_utils.h"
#include "script_host/lua_utils_lua.h"
#include "support/temp_folder.h"

namespace keel {
namespace {

class Probe : public platform::Component {};

void registerLibraries(platform::LuaVm& vm) {
    platform::registerEngineBaseClasses(vm.classes());
    registerLuaUtils(vm.classes());
    registerLuaBuffer(vm.classes());
}

// A VM with the two libraries, a temp folder as the global `dir` and a
// counting disk-full function.
class UtilsBindingTest : public platform::testing::LuaFixture {
protected:
    UtilsBindingTest() {
        registerLibraries(vm);
        setGlobal("dir", temp.path());
        run("fullCount = 0 LuaUtils.SetOnDiskFull(function() fullCount = fullCount + 1 end)");
    }
    ~UtilsBindingTest() override { LuaUtils::OnDiskFull = nullptr; }

    std::string fileText(const std::string& name) const {
        std::ifstream in(temp.file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    double fullCount() { return number("return fullCount"); }

    test::TempFolder temp;
};

TEST_F(UtilsBindingTest, SaveFileTakesTextOrBytesAndRefusesOtherArguments) {
    EXPECT_TRUE(truth("LuaUtils.SaveFile(dir .. '/a/b/text.txt', 'h\\195\\169')"));
    EXPECT_EQ(fileText("a/b/text.txt"), "h\xC3\xA9");
    EXPECT_TRUE(truth("LuaUtils.SaveFile(dir .. '/bytes.bin', LuaBuffer.ToBytes('\\0\\1\\255'))"));
    EXPECT_EQ(fileText("bytes.bin"), std::string("\0\1\xFF", 3));

    EXPECT_EQ(errorOf("LuaUtils.SaveFile(dir .. '/x', 'a', 'b')"),
              "invalid arguments to method: LuaUtils.SaveFile");
    EXPECT_EQ(errorOf("LuaUtils.SaveFile(dir .. '/x', 5)"),
              "invalid arguments to method: LuaUtils.SaveFile");
    EXPECT_EQ(errorOf("LuaUtils.SaveFile(dir .. '/x')"),
              "invalid arguments to method: LuaUtils.SaveFile");
    EXPECT_FALSE(std::filesystem::exists(temp.file("x")));
    EXPECT_EQ(fullCount(), 0);
}

TEST_F(UtilsBindingTest, DiskFullFunctionIsCalledOncePerFailedCall) {
    EXPECT_EQ(text("return tostring(LuaUtils.SaveFile('no-folder-part', 'x'))"), "false");
    EXPECT_EQ(fullCount(), 1);
    EXPECT_TRUE(truth("LuaUtils.SaveFile(dir .. '/ok.txt', 'x')"));
    EXPECT_FALSE(truth("LuaUtils.CopyFile(dir .. '/ok.txt', dir .. '/ok.txt')"));
    EXPECT_EQ(fullCount(), 2);
    // The store's own writes report to the same function.
    const std::uint8_t byte = 1;
    EXPECT_FALSE(LuaUtils::SaveFile("no-folder-part", std::span(&byte, 1)));
    EXPECT_EQ(fullCount(), 3);

    run("LuaUtils.SetOnDiskFull(nil)");
    EXPECT_FALSE(LuaUtils::OnDiskFull);
    EXPECT_FALSE(truth("LuaUtils.SaveFile('no-folder-part', 'x')"));
    EXPECT_EQ(fullCount(), 3);
}

TEST_F(UtilsBindingTest, AFailingDiskFullFunctionIsLoggedAndTheWriteStillAnswersFalse) {
    platform::CapturingLogSink log;
    run("LuaUtils.SetOnDiskFull(function() error('disk handler broke') end)");
    EXPECT_EQ(text("return tostring(LuaUtils.SaveFile('no-folder-part', 'x'))"), "false");
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("disk handler broke"), std::string::npos) << errors.front();
}

TEST_F(UtilsBindingTest, DiskFullFunctionOfADisposedVmIsSkipped) {
    {
        platform::LuaVm old;
        registerLibraries(old);
        ASSERT_TRUE(
            old.runString("LuaUtils.SetOnDiskFull(function() error('old VM called') end)").ok());
        old.dispose();
    }
    platform::CapturingLogSink log;
    const std::uint8_t byte = 1;
    EXPECT_FALSE(LuaUtils::SaveFile("no-folder-part", std::span(&byte, 1)));
    EXPECT_FALSE(truth("LuaUtils.SaveFile('no-folder-part', 'x')"));
    EXPECT_EQ(fullCount(), 0) << "the new scripts have not set a function yet";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(UtilsBindingTest, ReadsRaiseLuaErrorsForMissingFilesWithoutTheDiskFullFunction) {
    temp.write("data.bin", std::string("\x01\x02\x03", 3));
    EXPECT_EQ(number("local b = LuaUtils.ReadAllBytes(dir .. '/data.bin') return b.Length * 100 + "
                     "b[0] * 10 + b[2]"),
              313);
    temp.write("bom.txt", "\xEF\xBB\xBFtext");
    EXPECT_EQ(text("return LuaUtils.ReadAllText(dir .. '/bom.txt')"), "text");

    const std::string bytesError = errorOf("LuaUtils.ReadAllBytes(dir .. '/missing.bin')");
    EXPECT_NE(bytesError.find("missing.bin"), std::string::npos) << bytesError;
    const std::string textError = errorOf("LuaUtils.ReadAllText(dir)");
    EXPECT_NE(textError, "<no error>");
    EXPECT_EQ(fullCount(), 0);
}

TEST_F(UtilsBindingTest, DeleteDirectoryFormsAreChosenByCount) {
    temp.write("full/file.txt", "x");
    EXPECT_FALSE(truth("LuaUtils.DeleteDirectory(dir .. '/full')"));
    EXPECT_TRUE(std::filesystem::exists(temp.file("full/file.txt")));
    EXPECT_TRUE(truth("LuaUtils.DeleteDirectory(dir .. '/full', true)"));
    EXPECT_FALSE(std::filesystem::exists(temp.file("full")));
    EXPECT_EQ(errorOf("LuaUtils.DeleteDirectory(dir, true, 1)"),
              "invalid arguments to method: LuaUtils.DeleteDirectory");
    EXPECT_EQ(errorOf("LuaUtils.DeleteDirectory(dir, 'yes')"),
              "invalid arguments to method: LuaUtils.DeleteDirectory");
}

TEST_F(UtilsBindingTest, GetDidAnswersTheDeviceIdentifier) {
    platform::Device::current().deviceId = "device-42";
    EXPECT_EQ(text("return LuaUtils.GetDid()"), "device-42");
    platform::Device::current() = platform::Device{};
}

TEST_F(UtilsBindingTest, CheckEmptyIsTrueForNilAndDestroyedEngineObjects) {
    platform::World world;
    platform::SceneObject& object = world.createObject("probe");
    setGlobal("probe", object.addComponent<Probe>());
    EXPECT_TRUE(truth("LuaUtils.CheckEmpty(nil)"));
    EXPECT_FALSE(truth("LuaUtils.CheckEmpty(probe)"));
    world.destroy(object);
    world.step(0.25);
    EXPECT_TRUE(truth("LuaUtils.CheckEmpty(probe)"));
    EXPECT_EQ(errorOf("LuaUtils.CheckEmpty(5)"),
              "bad argument #1 to 'LuaUtils.CheckEmpty' (engine object expected, got number)");
    EXPECT_EQ(errorOf("LuaUtils.CheckEmpty()"), "no overload for method takes '0' arguments");
}

TEST_F(UtilsBindingTest, XorByteTakesANumberOrAByteArrayKey) {
    run("b = LuaBuffer.ToBytes('\\1\\2\\3\\4\\5\\6\\7')");
    EXPECT_EQ(
        text("LuaUtils.XorByte(b, 0x5A) LuaUtils.XorByte(b, 0x5A) return LuaBuffer.ToString(b)"),
        "\1\2\3\4\5\6\7");
    EXPECT_EQ(number("LuaUtils.XorByte(b, -1) local v = b[0] LuaUtils.XorByte(b, 255) return v"),
              0xFE);
    EXPECT_EQ(number("LuaUtils.XorByte(b, 256) return b[6]"), 7);
    run("LuaUtils.XorByte(b, LuaBuffer.ToBytes('\\16\\32\\48'))");
    EXPECT_EQ(text("return LuaBuffer.ToString(b)"), "\x11\x22\x33\x14\x25\x36\x17");
    // A Lua text as the key is copied and works like an array.
    run("LuaUtils.XorByte(b, '\\16\\32\\48')");
    EXPECT_EQ(text("return LuaBuffer.ToString(b)"), "\1\2\3\4\5\6\7");

    EXPECT_NE(errorOf("LuaUtils.XorByte(b, LuaBuffer.ToBytes(''))"), "<no error>");
    EXPECT_EQ(text("return LuaBuffer.ToString(b)"), "\1\2\3\4\5\6\7");
    for (const char* call : {"LuaUtils.XorByte(nil, 1)", "LuaUtils.XorByte(b, true)",
                             "LuaUtils.XorByte(b)", "LuaUtils.XorByte(b, 1, 2)"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(errorOf(call), "invalid arguments to method: LuaUtils.XorByte");
    }
}

TEST_F(UtilsBindingTest, IntegerOperationsTruncateTheirArguments) {
    struct Case {
        const char* call;
        double result;
    } const cases[] = {
        {"LuaUtils.IntLeft(1, 32)", 1},   {"LuaUtils.IntLeft(1, 31)", -2147483648.0},
        {"LuaUtils.IntRight(-8, 1)", -4}, {"LuaUtils.IntRight(-1, 5)", -1},
        {"LuaUtils.IntAnd(6.9, 3)", 2},   {"LuaUtils.IntOr(4294967295, 0)", 2147483647},
        {"LuaUtils.IntOr(-1, 0)", -1},    {"LuaUtils.IntXor(5, -1.5)", -6},
        {"LuaUtils.Rand(7, 8)", 7},       {"LuaUtils.Rand(9, 3)", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(number(std::string("return ") + c.call), c.result);
    }
    EXPECT_EQ(errorOf("LuaUtils.IntLeft(1)"), "no overload for method takes '1' arguments");
}

TEST_F(UtilsBindingTest, BufferValuesRoundTripInTheirStoredWidths) {
    run("b = LuaBuffer.ToBytes(string.rep('\\0', 16))");
    struct Case {
        const char* write;
        const char* read;
        double value;
    } const cases[] = {
        {"LuaBuffer.WriteUInt16(b, 0x1234, 0)", "LuaBuffer.ReadUInt16(b, 0)", 4660},
        {"", "b[0] * 256 + b[1]", 0x3412},
        {"LuaBuffer.WriteInt32(b, -2, 4)", "LuaBuffer.ReadUInt32(b, 4)", 4294967294.0},
        {"", "LuaBuffer.ReadInt32(b, 4)", -2},
        {"LuaBuffer.WriteUInt32(b, -1, 4)", "LuaBuffer.ReadInt32(b, 4)", -1},
        {"LuaBuffer.WriteUInt32(b, 5e9, 4)", "LuaBuffer.ReadUInt32(b, 4)", 4294967295.0},
        {"LuaBuffer.WriteInt16(b, 40000, 2)", "LuaBuffer.ReadInt16(b, 2)", -25536},
        {"LuaBuffer.WriteUInt8(b, 300, 8)", "LuaBuffer.ReadUInt8(b, 8)", 0x2C},
        {"LuaBuffer.WriteInt8(b, -1, 8)", "LuaBuffer.ReadUInt8(b, 8)", 255},
        {"", "LuaBuffer.ReadInt8(b, 8)", -1},
        {"LuaBuffer.WriteUInt16(b, 0 / 0, 8)", "LuaBuffer.ReadUInt16(b, 8)", 0},
        {"LuaBuffer.WriteDouble(b, 1.0, 8)", "b[14] * 256 + b[15]", 0xF03F},
        {"", "LuaBuffer.ReadDouble(b, 8.9)", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write) + " / " + c.read);
        run(c.write);
        EXPECT_EQ(number(std::string("return ") + c.read), c.value);
    }
    EXPECT_EQ(
        text("local t = LuaBuffer.ToBytes('..') LuaBuffer.Write(t, '\\195\\169', 0) "
             "return LuaBuffer.ToString(t, 0, 2) .. '|' .. LuaBuffer.ToString(t, 1, 0) .. '|'"),
        "\xC3\xA9||");
    EXPECT_EQ(number("return LuaBuffer.ToBytes('').Length"), 0);
}

TEST_F(UtilsBindingTest, BufferAccessesOutsideTheArrayAreLuaErrorsAndChangeNothing) {
    run("b = LuaBuffer.ToBytes('abcdef')");
    for (const char* call : {"LuaBuffer.WriteInt32(b, -1, b.Length - 3)",
                             "LuaBuffer.Write(b, 'xyz', 4)", "LuaBuffer.WriteUInt8(b, 1, -1)",
                             "LuaBuffer.ReadUInt16(b, 5)", "LuaBuffer.ReadDouble(b, 0)",
                             "LuaBuffer.ToString(b, 2, 5)", "LuaBuffer.ToString(b, -1, 1)"}) {
        SCOPED_TRACE(call);
        EXPECT_NE(errorOf(call), "<no error>");
    }
    EXPECT_EQ(text("return LuaBuffer.ToString(b)"), "abcdef");
    EXPECT_EQ(errorOf("LuaBuffer.ToString(b, 1)"),
              "invalid arguments to method: LuaBuffer.ToString");
    EXPECT_EQ(errorOf("LuaBuffer.ReadUInt8(b)"), "no overload for method takes '1' arguments");
    EXPECT_EQ(errorOf("LuaBuffer.ReadUInt8(nil, 0)"),
              "bad argument #1 to 'LuaBuffer.ReadUInt8' (byte array expected, got nil)");
}

}  // namespace
}  // namespace keel
