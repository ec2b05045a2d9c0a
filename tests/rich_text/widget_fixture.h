/*
 * Puts one rich text widget on a canvas in a stepped world and gives tests the means to feed it
 * asset bundles. SetUp sizes the widget and hands it the test font before any frame runs. A test
 * that needs sprites or other assets calls packAndLoad, which writes the bundles and their
 * manifest to disk, starts the manager and steps until each bundle is there. After that frame()
 * moves the world on and assetChildren() shows which asset objects the widget holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundles/bundle_fixture.h"
#include "platform/bundle/asset.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "rich_text/vesk_rich_text.h"
#include "support/fixed_rich_text_font.h"

namespace keel::test {

// A rich text of 400 x 200 (pivot in the middle) centred on an 800 x 600
// overlay canvas, so widget-local (x, y) is screen (x + 400, y + 300). Its
// font is a fresh fixed-metric test font: at size 20 a letter advances 10 and spans
// y -4..16; the widget's extra advance is 3 and its lines are 40 high.
class RichTextWidgetFixture : public BundleFixture {
protected:
    struct TypedAsset {
        std::string name;
        platform::AssetType type;
        platform::Bytes data;
    };
    struct TypedBundle {
        std::string name;
        std::vector<TypedAsset> assets;
    };

    void SetUp() override {
        BundleFixture::SetUp();
        // getBundle is static and outlives a test, so it is cleared both before and after each
        // one.
        VeskRichText::getBundle = {};
        platform::Device::current().screenWidth = 800;
        platform::Device::current().screenHeight = 600;
        canvasObject.addComponent<platform::Canvas>();
        platform::RectTransform::of(widgetObject)->setSizeDelta({400, 200});
        widget.m_Font = &font;
        widget.m_FontSize = 20;
    }

    void TearDown() override {
        VeskRichText::getBundle = {};
        BundleFixture::TearDown();
    }

    static platform::Bytes sprite(float width, float height) {
        return platform::SpriteAsset::describe("atlas", {0, 0, width, height});
    }
    static platform::Bytes bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

    // Packs the bundles, starts the manager and loads every bundle.
    void packAndLoad(const std::vector<TypedBundle>& bundles) {
        // Filled while the bundles are written, because the manifest needs the hash of the exact
        // bytes of each file. The manifest is therefore written last, and the manager starts after
        // it.
        std::vector<platform::ManifestEntry> entries;
        for (const TypedBundle& def : bundles) {
            platform::BundleWriter writer(def.name);
            for (const TypedAsset& asset : def.assets)
                writer.add(asset.name, asset.type, asset.data);
            platform::Bytes bytes = writer.build();
            writeFile(folders_.packaged + "/" + def.name, bytes);
            entries.push_back({def.name, platform::contentHash(bytes), {}});
        }
        writeFile(folders_.packaged + "/YecnWbxwWwSby",
                  ResMgr::encodeByte(platform::buildManifestBundle("manifest", entries), -1));
        ABManager& manager = start();
        for (const TypedBundle& def : bundles) {
            manager.LoadAssetBundle(def.name);
            // A failed assertion returns from this helper only; the calling test goes on.
            ASSERT_TRUE(stepUntil([&] { return manager.GetABSync(def.name).alive(); })) << def.name;
        }
    }

    // A quarter second is exact in binary, so four frames add up to exactly 1 s.
    void frame() { world.step(0.25); }

    std::vector<platform::SceneObject*> assetChildren() const {
        std::vector<platform::SceneObject*> out;
        // Children already being destroyed can still be in the list, so they are left out.
        for (platform::SceneObject* child : widgetObject.children())
            if (child->getComponent<VeskAssetIdentify>() && !child->isDestroying())
                out.push_back(child);
        return out;
    }

    platform::CapturingLogSink log;
    FixedRichTextFont font{"test font"};
    // These references are initialised in the order written: the widget object needs the canvas as
    // its parent, and the widget needs its object.
    platform::SceneObject& canvasObject = world.createObject("canvas");
    platform::SceneObject& widgetObject = world.createObject("rich", &canvasObject);
    VeskRichText& widget = widgetObject.addComponent<VeskRichText>();
};

}  // namespace keel::test
