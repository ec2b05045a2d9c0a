/*
 * Registers the player component under its scene name, together with the setters that fill its
 * fields from scene data.
 */
#include "platform/video/video_install.h"

#include "platform/scene/component_registry.h"
#include "platform/scene/installer.h"
#include "platform/video/video_player.h"

namespace keel::platform {

void installVideo(Installer& installer) {
    installer.components([](ComponentRegistry& registry) {
        registry.add<VideoPlayer>("VideoPlayer", VideoPlayer::sceneFields());
    });
}

}  // namespace keel::platform
