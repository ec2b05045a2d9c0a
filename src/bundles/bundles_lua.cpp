/*
 * Binds the load operations, the bundle manager and the bundle holder to script classes, one
 * register function per class. An entry either forwards to a C++ member or goes through a lambda
 * that supplies a default argument, drops a result or adds a check. Scripts get operation objects
 * back from LoadAssetAsync and LoadSceneAsync and can read isDone and Progress on them. Life
 * tables are converted from PreloadDic before the manager sees them.
 */
#include "bundles/bundles_lua.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bundles/ab_load_operation.h"
#include "bundles/ab_manager.h"
#include "bundles/ab_ref.h"
#include "platform/lua/lua_class.h"
#include "platform/lua/modules/asset_type_value.h"
#include "platform/lua/preload_dic.h"
#include "platform/scene/component.h"

namespace keel {
namespace {

using platform::Handle;
using platform::PreloadDic;

ABLifeTable lifeTableOf(const PreloadDic& dic) {
    ABLifeTable table;
    table.reserve(dic.size());
    // Copies in the order the dictionary enumerates, because ABLifeTable carries that order as
    // part of its meaning.
    for (const auto& [name, value] : dic)
        table.emplace_back(name, value);
    return table;
}

void setABLife(ABManager& manager, const PreloadDic* dic, bool preload) {
    // A null dictionary is passed on as null rather than as an empty table, so the manager can
    // tell the two apart.
    if (!dic) {
        manager.SetABLife(nullptr, preload);
        return;
    }
    const ABLifeTable table = lifeTableOf(*dic);
    // The pointer refers to a local table that dies when this function returns, so the manager has
    // to copy whatever it keeps from it.
    manager.SetABLife(&table, preload);
}

}  // namespace

void registerABLoadOperation(platform::ClassRegistry& registry) {
    platform::ClassBinder<ABLoadOperation>(registry, "ABLoadOperation")
        .readOnly("isDone", &ABLoadOperation::isDone);
}

void registerABLoadSceneOperation(platform::ClassRegistry& registry) {
    // Naming the base gives scripts isDone from ABLoadOperation, so only Progress is bound here.
    platform::ClassBinder<ABLoadSceneOperation>(registry, "ABLoadSceneOperation")
        .base<ABLoadOperation>()
        .readOnly("Progress", &ABLoadSceneOperation::Progress);
}

void registerABLoadAssetOperation(platform::ClassRegistry& registry) {
    platform::ClassBinder<ABLoadAssetOperation>(registry, "ABLoadAssetOperation")
        .base<ABLoadOperation>()
        .method("GetAsset", [](ABLoadAssetOperation& op) { return op.GetAsset(); })
        .readOnly("Progress", &ABLoadAssetOperation::Progress);
}

// RefAB and UnRefAB are wrapped to drop their bool, so a script is not told whether the count
// changed. SetStayTime writes the static LoadedAB::StayTime shared by all records: countdowns
// started later use the new value, while one already running keeps the time it has left.
void registerABManager(platform::ClassRegistry& registry) {
    platform::ClassBinder<ABManager>(registry, "ABManager")
        .base<platform::Component>()
        .staticVariable(
            "Active", [] { return ABManager::Active; },
            [](Handle<ABManager> manager) { ABManager::Active = manager; })
        .staticFunction(
            "UpdateManifest",
            [](Handle<platform::BundleManifest> manifest) {
                // UpdateManifest is static and has no instance to be called on, so the missing
                // manager is caught here and reaches the script as an error.
                if (!ABManager::Active)
                    throw platform::LuaError("ABManager.UpdateManifest: no bundle manager");
                ABManager::UpdateManifest(manifest);
            })
        .readOnly("Manifest", &ABManager::Manifest)
        .variable("LoadUseWWW", &ABManager::LoadUseWWW, &ABManager::setLoadUseWWW)
        .variable("memoryLoad", &ABManager::memoryLoad, &ABManager::setMemoryLoad)
        .method<&ABManager::GetABSync>("GetABSync")
        .method<&ABManager::UnLoadAll>("UnLoadAll")
        .method(
            "LoadAssetAsync",
            [](ABManager& m, std::string_view bundle, std::string asset, platform::AssetType type) {
                return m.LoadAssetAsync(bundle, std::move(asset), type);
            })
        .method("LoadSceneAsync",
                platform::overloads(
                    [](ABManager& m, std::string_view bundle, std::string scene) {
                        // A separate overload for the short call lets the C++ default apply, here
                        // isAdditive = false. SetUnload does the same with includeDeps = true, and
                        // SetABLife passes preload = true itself.
                        return m.LoadSceneAsync(bundle, std::move(scene));
                    },
                    [](ABManager& m, std::string_view bundle, std::string scene, bool isAdditive) {
                        return m.LoadSceneAsync(bundle, std::move(scene), isAdditive);
                    }))
        .method<&ABManager::SetCache>("SetCache")
        .method<&ABManager::SetStayTime>("SetStayTime")
        .method("SetUnload",
                platform::overloads(
                    [](ABManager& m, std::string_view name, bool mode) { m.SetUnload(name, mode); },
                    [](ABManager& m, std::string_view name, bool mode, bool includeDeps) {
                        m.SetUnload(name, mode, includeDeps);
                    }))
        .method<&ABManager::IsPreloadDone>("IsPreloadDone")
        .method("SetABLife",
                platform::overloads(
                    [](ABManager& m, const PreloadDic* dic) { setABLife(m, dic, true); },
                    [](ABManager& m, const PreloadDic* dic, bool preload) {
                        setABLife(m, dic, preload);
                    }))
        .method<&ABManager::ReleaseCache>("ReleaseCache")
        .method("RefAB", [](ABManager& m, std::string_view name) { m.RefAB(name); })
        .method("UnRefAB", [](ABManager& m, std::string_view name) { m.UnRefAB(name); })
        .method<&ABManager::Dump>("Dump");
}

void registerABRef(platform::ClassRegistry& registry) {
    platform::ClassBinder<ABRef>(registry, "ABRef")
        .base<platform::Component>()
        .method<&ABRef::getAb>("getAb")
        .method("setAb", platform::overloads(
                             [](ABRef& holder, const std::string& value) { holder.setAb(value); },
                             [](ABRef& holder, const std::string& value, bool autoref) {
                                 holder.setAb(value, autoref);
                             }));
}

}  // namespace keel
