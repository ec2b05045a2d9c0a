#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles/ab_ref.h"
#include "bundles/bundle_components.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"

namespace keel {
namespace {

// A bundle name of the wrong kind is logged with the reader's reason and the
// holder names no bundle.
TEST(ABRefFields, ABundleNameMustBeAText) {
    registerBundleComponents();
    for (const char* fields :
         {R"({"m_bundle": 5})", R"({"m_bundle": null})", R"({"m_bundle": ["ui"]})"}) {
        SCOPED_TRACE(fields);
        platform::CapturingLogSink log;
        const auto component =
            platform::ComponentRegistry::shared().make("ABRef", platform::Json::parse(fields));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(static_cast<const ABRef&>(*component).getAb(), "");
        EXPECT_EQ(log.errors(), std::vector<std::string>{
                                    "field 'm_bundle' of 'ABRef' not set: a text is needed"});
    }
}

}  // namespace
}  // namespace keel
