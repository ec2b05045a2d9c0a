#pragma once

#include <gtest/gtest.h>

#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "ui_adapt/ui_auto_aspect.h"

namespace keel::test {

inline void display(int width, int height) {
    platform::Device::current().screenWidth = width;
    platform::Device::current().screenHeight = height;
}

// A world with a canvas whose scaler has the reference resolution 800 x 600,
// and under it the UI object "UI" that a root may go on. Frames step by
// 0.125 s.
struct UiStage {
    void frame() { world.step(0.125); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }

    UI_AutoAspect& addRoot(platform::Vec3 baseScale = {1.0f, 1.0f, 1.0f}) {
        ui.transform().localScale = baseScale;
        return ui.addComponent<UI_AutoAspect>();
    }

    platform::SceneObject& child(const char* name, platform::SceneObject* parent = nullptr) {
        return world.createObject(name, parent ? parent : &ui);
    }

    platform::World world;
    platform::SceneObject& canvas = makeCanvas();
    platform::CanvasScaler& scaler = *canvas.getComponent<platform::CanvasScaler>();
    platform::SceneObject& ui = world.createObject("UI", &canvas);

private:
    platform::SceneObject& makeCanvas() {
        platform::SceneObject& object = world.createObject("Canvas");
        object.addComponent<platform::Canvas>();
        auto& s = object.addComponent<platform::CanvasScaler>();
        s.referenceResolution = {800.0f, 600.0f};
        return object;
    }
};

// A stage, the display restored after each test, and the log captured.
class AspectFixture : public ::testing::Test {
protected:
    void SetUp() override { display(800, 600); }
    void TearDown() override { platform::Device::current() = saved_; }

    void frame() { stage.frame(); }
    void frames(int n) { stage.frames(n); }
    UI_AutoAspect& addRoot(platform::Vec3 baseScale = {1.0f, 1.0f, 1.0f}) {
        return stage.addRoot(baseScale);
    }
    platform::SceneObject& child(const char* name, platform::SceneObject* parent = nullptr) {
        return stage.child(name, parent);
    }

private:
    platform::Device saved_ = platform::Device::current();

protected:
    platform::CapturingLogSink log;
    UiStage stage;
    platform::World& world = stage.world;
    platform::CanvasScaler& scaler = stage.scaler;
    platform::SceneObject& ui = stage.ui;
};

}  // namespace keel::test
