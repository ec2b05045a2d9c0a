/*
 * Registers ABRef with m_bundle as the one field scene data can set; bref is left out, so a
 * document cannot mark the reference as already taken.
 */
#include "bundles/bundle_components.h"

#include "bundles/ab_ref.h"
#include "platform/json/json.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/field_values.h"

namespace keel {

void registerBundleComponents(platform::ComponentRegistry& registry) {
    using platform::ComponentRegistry;
    using platform::Json;
    registry.add<ABRef>("ABRef",
                        {{"m_bundle", ComponentRegistry::field<ABRef>([](ABRef& r, const Json& v) {
                              r.m_bundle = platform::textField(v);
                          })}});
}

}  // namespace keel
