#include "script_host/lua_utils_lua.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/device/device.h"
#include "platform/java/java_environment.h"
#include "platform/lua/lua_class.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/controls.h"
#include "platform/video/video_player.h"
#include "script_host/files/lua_buffer.h"
#include "script_host/files/lua_utils.h"
#include "script_host/lua_utils_controls.h"

namespace keel {
namespace {

using platform::ByteArray;
using platform::LuaAny;
using platform::LuaFunctionRef;

std::span<const std::uint8_t> readOnly(const ByteArray& bytes) {
    return {bytes.data(), bytes.size()};
}

ByteArray toByteArray(const std::vector<std::uint8_t>& bytes) {
    return ByteArray::copyOf(std::span<const std::uint8_t>(bytes));
}

// The disk-full slot calls the scripts' function while its VM lives; an error
// in it is logged, so a failed write still answers false to its caller.
void setOnDiskFull(LuaFunctionRef fn) {
    if (!fn.alive()) {
        LuaUtils::OnDiskFull = nullptr;
        return;
    }
    LuaUtils::OnDiskFull = [fn = std::move(fn)] { fn.callOrLog(); };
}

// The telephony service's device id, asked on every call; any Java error
// gives the engine's device identifier. A null answer stays nil.
std::optional<std::string> getDid() {
    using platform::JavaEnvironment;
    using platform::JavaValue;
    JavaEnvironment& java = JavaEnvironment::current();
    try {
        platform::JavaRef activity;
        {
            const platform::JavaClassRef player = java.findClass(JavaEnvironment::kPlayerClass);
            activity = java.getStatic(player, "currentActivity").asObject();
        }
        const platform::JavaClassRef context = java.findClass(JavaEnvironment::kContextClass);
        const JavaValue service = java.getStatic(context, "TELEPHONY_SERVICE");
        const platform::JavaRef telephony =
            java.call(activity, "getSystemService", {service}).asObject();
        return java.call(telephony, "getDeviceId").asString();
    } catch (const platform::JavaException&) {
        return platform::Device::current().deviceId;
    }
}

// nil, or an engine object that has been destroyed.
bool checkEmpty(LuaAny value) {
    if (lua_isnil(value.L, value.index))
        return true;
    const platform::BoundObject* bound = platform::toBoundObject(value.L, value.index);
    if (bound && bound->cls->engine)
        return bound->dead();
    const std::string got = bound ? bound->cls->name : lua_typename(value.L, value.type());
    throw platform::LuaError(
        "bad argument #1 to 'LuaUtils.CheckEmpty' (engine object expected, got " + got + ")");
}

void registerFileOperations(platform::LibraryBinder& lib) {
    lib.function<&setOnDiskFull>("SetOnDiskFull")
        .function<&getDid>("GetDid")
        .function("SaveFile", platform::overloads(
                                  [](const std::string& path, std::string_view text) {
                                      return LuaUtils::SaveFile(path, text);
                                  },
                                  [](const std::string& path, const ByteArray& bytes) {
                                      return LuaUtils::SaveFile(path, readOnly(bytes));
                                  }))
        .function<&LuaUtils::CopyFile>("CopyFile")
        .function<&LuaUtils::CreateDirectory>("CreateDirectory")
        .function<&LuaUtils::DirectoryExists>("DirectoryExists")
        .function<&LuaUtils::FileExists>("FileExists")
        .function<&LuaUtils::DeleteFile>("DeleteFile")
        .function("DeleteDirectory",
                  platform::overloads(
                      [](const std::string& path) { return LuaUtils::DeleteDirectory(path); },
                      [](const std::string& path, bool recursive) {
                          return LuaUtils::DeleteDirectory(path, recursive);
                      }))
        .function("ReadAllBytes",
                  [](const std::string& path) { return toByteArray(LuaUtils::ReadAllBytes(path)); })
        .function<&LuaUtils::ReadAllText>("ReadAllText")
        .function<&checkEmpty>("CheckEmpty");
}

// Each call adds its own handlers for good: after several calls every earlier
// function hears the later preparations, errors and loop points too.
void prepareVideo(platform::SceneObject& go, const std::string& name, LuaFunctionRef fn) {
    platform::VideoPlayer* player = go.getComponent<platform::VideoPlayer>();
    if (!player)
        return;
    if (fn.alive())
        player->onPrepareCompleted([fn] { fn.callOrLog(true); });
    player->onErrorReceived([fn](const std::string&) {
        if (fn.alive())
            fn.callOrLog(false);
    });
    std::optional<platform::VideoClip> clip = platform::VideoClip::loadBuiltIn(name);
    if (!clip) {
        if (fn.alive())
            fn.callOrThrow(false);
        return;
    }
    player->clip = std::move(clip);
    player->prepare();
}

void playVideo(platform::SceneObject& go, LuaFunctionRef fn) {
    platform::VideoPlayer* player = go.getComponent<platform::VideoPlayer>();
    if (!player)
        return;
    if (fn.alive())
        player->onLoopPointReached([fn] { fn.callOrLog(); });
    player->play();
}

void registerVideoOperations(platform::LibraryBinder& lib) {
    lib.function(
           "PrepareVideo",
           platform::overloads([](platform::SceneObject& go,
                                  const std::string& name) { prepareVideo(go, name, {}); },
                               [](platform::SceneObject& go, const std::string& name,
                                  LuaFunctionRef fn) { prepareVideo(go, name, std::move(fn)); }))
        .function("PlayVideo",
                  platform::overloads([](platform::SceneObject& go) { playVideo(go, {}); },
                                      [](platform::SceneObject& go, LuaFunctionRef fn) {
                                          playVideo(go, std::move(fn));
                                      }));
}

// Editor-only and desktop-only operations that do nothing on this platform.
void registerIdleOperations(platform::LibraryBinder& lib) {
    lib.function("LoadSceneInEditor", [](const std::string&, bool) {})
        .function("LoadAssetInEditor",
                  [](const std::string&, LuaAny) -> std::optional<bool> { return std::nullopt; })
        .function("SysCopy", [](const std::string&) {})
        .function("SetResolution", [](std::int32_t, std::int32_t) {});
}

void registerValueOperations(platform::LibraryBinder& lib) {
    lib.function("XorByte",
                 platform::overloads([](const ByteArray& src,
                                        std::int32_t key) { LuaUtils::XorByte(src.span(), key); },
                                     [](const ByteArray& src, const ByteArray& key) {
                                         LuaUtils::XorByte(src.span(), readOnly(key));
                                     }))
        .function<&LuaUtils::IntLeft>("IntLeft")
        .function<&LuaUtils::IntRight>("IntRight")
        .function<&LuaUtils::IntAnd>("IntAnd")
        .function<&LuaUtils::IntOr>("IntOr")
        .function<&LuaUtils::IntXor>("IntXor")
        .function<&LuaUtils::Rand>("Rand");
}

// The forms are tried in this order; a nil control fits none, so it is a Lua
// error before anything changes.
void registerControlOperations(platform::LibraryBinder& lib) {
    lib.function("SetValue", platform::overloads(
                                 [](platform::Slider& instance, float value) {
                                     LuaUtilsControls::SetValue(instance, value);
                                 },
                                 [](platform::Toggle& instance, bool value) {
                                     LuaUtilsControls::SetValue(instance, value);
                                 },
                                 [](platform::InputField& input, std::string val) {
                                     LuaUtilsControls::SetValue(input, std::move(val));
                                 }));
}

}  // namespace

void registerLuaUtils(platform::ClassRegistry& registry) {
    platform::LibraryBinder lib(registry, "LuaUtils");
    registerFileOperations(lib);
    registerValueOperations(lib);
    registerControlOperations(lib);
    registerVideoOperations(lib);
    registerIdleOperations(lib);
}

void registerLuaBuffer(platform::ClassRegistry& registry) {
    // Values are converted to their stored width by the binding layer: the low
    // 8 or 16 bits, and the two's complement for UInt32.
    platform::LibraryBinder(registry, "LuaBuffer")
        .function("Write", [](const ByteArray& bytes, std::string_view value,
                              int offset) { LuaBuffer::Write(bytes.span(), value, offset); })
        .function("WriteUInt8",
                  [](const ByteArray& bytes, std::uint8_t value, int offset) {
                      LuaBuffer::WriteUInt8(bytes.span(), value, offset);
                  })
        .function("WriteInt8",
                  [](const ByteArray& bytes, std::int8_t value, int offset) {
                      LuaBuffer::WriteInt8(bytes.span(), value, offset);
                  })
        .function("WriteUInt16",
                  [](const ByteArray& bytes, std::uint16_t value, int offset) {
                      LuaBuffer::WriteUInt16(bytes.span(), value, offset);
                  })
        .function("WriteInt16",
                  [](const ByteArray& bytes, std::int16_t value, int offset) {
                      LuaBuffer::WriteInt16(bytes.span(), value, offset);
                  })
        .function("WriteUInt32",
                  [](const ByteArray& bytes, std::uint32_t value, int offset) {
                      LuaBuffer::WriteUInt32(bytes.span(), value, offset);
                  })
        .function("WriteInt32",
                  [](const ByteArray& bytes, std::int32_t value, int offset) {
                      LuaBuffer::WriteInt32(bytes.span(), value, offset);
                  })
        .function("WriteDouble",
                  [](const ByteArray& bytes, double value, int offset) {
                      LuaBuffer::WriteDouble(bytes.span(), value, offset);
                  })
        .function("ReadUInt8",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadUInt8(readOnly(bytes), offset);
                  })
        .function("ReadInt8",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadInt8(readOnly(bytes), offset);
                  })
        .function("ReadUInt16",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadUInt16(readOnly(bytes), offset);
                  })
        .function("ReadInt16",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadInt16(readOnly(bytes), offset);
                  })
        .function("ReadUInt32",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadUInt32(readOnly(bytes), offset);
                  })
        .function("ReadInt32",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadInt32(readOnly(bytes), offset);
                  })
        .function("ReadDouble",
                  [](const ByteArray& bytes, int offset) {
                      return LuaBuffer::ReadDouble(readOnly(bytes), offset);
                  })
        .function("ToString",
                  platform::overloads(
                      [](const ByteArray& bytes) { return LuaBuffer::ToString(readOnly(bytes)); },
                      [](const ByteArray& bytes, int offset, int len) {
                          return LuaBuffer::ToString(readOnly(bytes), offset, len);
                      }))
        .function("ToBytes",
                  [](std::string_view str) { return toByteArray(LuaBuffer::ToBytes(str)); });
}

}  // namespace keel
