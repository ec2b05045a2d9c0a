#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "sound/sound_manager.h"

namespace keel {

// What UISound needs of the UI controls on its own scene object: a way to
// listen to a button's clicks and to a toggle's changes of value. The UI
// layer provides the real one; tests a fake.
class UIControlEvents {
public:
    virtual ~UIControlEvents() = default;
    // Adds the listener to the click event of the object's own button, for
    // as long as the button lives. False, adding nothing, when the object has
    // no button.
    virtual bool listenToButtonClick(platform::SceneObject& object,
                                     std::function<void()> listener) const = 0;
    // Adds the listener to the value-changed event of the object's own
    // toggle (called with the new value, on and off alike). False when the
    // object has no toggle.
    virtual bool listenToToggleChange(platform::SceneObject& object,
                                      std::function<void(bool)> listener) const = 0;
};

// Gives a UI scene object its sound: plays one of its names, or all of them,
// through SoundManager::Active, on every click of its button, on every change
// of its toggle, once at creation when it has neither, and on PlaySound from
// the scripts.
class UISound final : public platform::Component {
public:
    enum class PlayType : std::int32_t {
        NormalType = 0,    // the first name
        RandomType = 1,    // one name drawn at random
        TogetherType = 2,  // all names at once, as effects
        ManualType = 3,    // the first name, and only when the scripts ask
    };
    // An index from 0 to count - 1, drawn uniformly.
    using RandomIndex = std::function<int(int count)>;

    // controls: none when there is no UI layer (the object then counts as
    // having neither button nor toggle). random: none for the platform's
    // shared random source.
    explicit UISound(std::shared_ptr<const UIControlEvents> controls = nullptr,
                     RandomIndex random = {});

    // Scene fields: "m_Clips" (accepted, never read), "m_ClipsName" (array of
    // texts, or null for none), "m_Type" and "m_fxSettings" (their numbers),
    // "m_isBGM".
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    std::string typeName() const override { return "UISound"; }

    // Scene data. An absent list differs from an empty one: only a present
    // list (even empty) lets the component listen to its controls.
    std::optional<std::vector<std::string>> m_ClipsName = std::vector<std::string>{};
    PlayType m_Type = PlayType::NormalType;
    bool m_isBGM = false;
    SoundManager::FXSettings m_fxSettings = SoundManager::FXSettings::FX_Normal;

    // -1: the play type chooses; 0 to count - 1: that name; anything else: nothing.
    void PlaySound(int index = -1);

protected:
    void Awake() override;

private:
    std::shared_ptr<const UIControlEvents> controls_;
    RandomIndex random_;
};

}  // namespace keel
