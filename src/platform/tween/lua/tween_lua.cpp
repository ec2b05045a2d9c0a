#include "platform/tween/lua/tween_lua.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/log/log.h"
#include "platform/lua/engine_base.h"
#include "platform/lua/lua_vm.h"
#include "platform/tween/lua/tween_lua_parts.h"

namespace keel::platform {
namespace tween_lua {

TweenCallback callbackOf(LuaFunctionRef fn) {
    if (!fn.alive())
        return nullptr;
    return [fn = std::move(fn)] { fn.callOrLog(); };
}

TweenEngine::FloatSetter floatSetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)](float value) { fn.callOrLog(value); };
}

TweenEngine::TextSetter textSetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)](const std::string& text) { fn.callOrLog(text); };
}

// A getter whose Lua function fails or gives no number logs that and gives 0.
TweenEngine::FloatGetter floatGetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)]() -> float {
        const LuaCallResult result = fn.call();
        if (result.failed()) {
            detail::logCallError(result);
            return 0.0f;
        }
        if (result.ok() && !result.number) {
            logError("a tween's float getter returned no number; the tween starts from 0");
            return 0.0f;
        }
        return result.number ? static_cast<float>(*result.number) : 0.0f;
    };
}

TweenEngine::TextGetter textGetterOf(LuaFunctionRef fn) {
    return [fn = std::move(fn)]() -> std::string {
        const LuaCallResult result = fn.call();
        if (result.failed()) {
            detail::logCallError(result);
            return {};
        }
        if (result.ok() && !result.text) {
            logError("a tween's text getter returned no text; the tween starts from an empty text");
            return {};
        }
        return result.text.value_or(std::string());
    };
}

TweenEngine& engine() {
    return TweenEngine::of(currentWorld());
}

}  // namespace tween_lua

namespace {

using namespace tween_lua;

// ---- enumerations ---------------------------------------------------------------

enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };
constexpr std::array kRotateModeNames{"Fast", "FastBeyond360", "WorldAxisAdd", "LocalAxisAdd"};

}  // namespace

template <>
struct Enumeration<RotateMode>
    : ListedEnumeration<RotateMode, static_cast<int>(RotateMode::LocalAxisAdd) + 1,
                        kRotateModeNames> {
    static constexpr const char* kPath = "Tween.RotateMode";
};

namespace {

void registerEnums(ClassRegistry& registry) {
    registerEnumeration<Ease>(registry);
    registerEnumeration<LoopType>(registry);
    registerEnumeration<PathType>(registry);
    registerEnumeration<PathMode>(registry);
    // The tween engine has no rotation tweens, so nothing takes these yet;
    // scripts can name and pass them.
    registerEnumeration<RotateMode>(registry);
}

// ---- the conversions ------------------------------------------------------------------

template <class Tag>
void registerConversion(ClassRegistry& registry, LibraryBinder& library) {
    ClassBinder<LuaFunctionBox<Tag>>(registry, std::string("Tween.Core.") + Tag::kName,
                                     Expose::Hidden)
        .toText([](const LuaFunctionBox<Tag>&) { return std::string("Tween.") + Tag::kName; });
    library.function(Tag::kName, [](LuaFunctionRef fn) {
        if (!fn.alive())
            throw LuaError(std::string("Tween.") + Tag::kName + " expects a function");
        return std::make_shared<LuaFunctionBox<Tag>>(LuaFunctionBox<Tag>{std::move(fn)});
    });
}

void registerConversions(ClassRegistry& registry) {
    LibraryBinder library(registry, "Tween");
    registerConversion<CallbackTag>(registry, library);
    registerConversion<FloatGetterTag>(registry, library);
    registerConversion<FloatSetterTag>(registry, library);
    registerConversion<TextGetterTag>(registry, library);
    registerConversion<TextSetterTag>(registry, library);
}

}  // namespace

namespace detail {

using namespace tween_lua;

bool isScriptTween(lua_State* L, int index) {
    return isInstance<LuaTween>(L, index);
}

Tween scriptTweenAt(lua_State* L, int index, const CallSite& site) {
    return ValueOf<LuaTween>::get(L, index, site)->tween;
}

void rawPushScriptTween(lua_State* L, const Tween& tween) {
    switch (tween.kind()) {
        case TweenKind::None:
            lua_pushnil(L);
            return;
        case TweenKind::Float:
        case TweenKind::Text:
            rawPushShared(L, std::make_shared<LuaTweener>(tween));
            return;
        case TweenKind::Path:
            rawPushShared(L, std::make_shared<LuaPathTweener>(tween));
            return;
        case TweenKind::Sequence:
            rawPushShared(L, std::make_shared<LuaSequence>(tween));
            return;
    }
}

}  // namespace detail

void registerTweenModule(LuaVm& vm) {
    ClassRegistry& registry = vm.classes();
    auto made = std::make_shared<VmTweens>();
    registerEnums(registry);
    registerTweenClass(registry);
    registerSequenceClass(registry);
    registerEngineClass(registry, made);
    registerConversions(registry);
}

}  // namespace keel::platform
