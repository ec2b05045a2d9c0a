#include "bundles/bundle_components.h"

#include "bundles/ab_ref.h"
#include "platform/json/json.h"
#include "platform/scene/component_registry.h"

namespace keel {

void registerBundleComponents() {
    using platform::ComponentRegistry;
    using platform::Json;
    ComponentRegistry::shared().add<ABRef>(
        "ABRef", {{"m_bundle", ComponentRegistry::field<ABRef>([](ABRef& r, const Json& v) {
                       r.m_bundle = v.get<std::string>();
                   })}});
}

}  // namespace keel
