/*
 * Turns a click, a toggle change, the component's creation or a direct call into a play on the
 * active SoundManager. Awake picks the trigger once, and what it sets up ends in PlaySound(-1),
 * where m_Type chooses among the names. Both read the scene fields, so the setters have to run
 * before Awake. The manager is looked up again at each play and never kept.
 */
#include "sound/ui_sound.h"

#include "platform/json/json.h"
#include "platform/random/random.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"

namespace keel {
namespace {

using platform::ComponentRegistry;
using platform::Json;

int sharedRandomIndex(int count) {
    return platform::Random::shared().range(0, count);
}

template <class Enum>
Enum enumIn(const Json& value, int last) {
    // Both enums run from 0 to 3 without gaps, so 3 is accepted and 4 is out of range. A new enum
    // value needs a larger last.
    return static_cast<Enum>(platform::intInRange(value, {0, last}, platform::OutOfRange::Refuse));
}

}  // namespace

UISound::UISound(std::shared_ptr<const UIControlEvents> controls, RandomIndex random)
    : controls_(std::move(controls)),
      random_(random ? std::move(random) : RandomIndex(&sharedRandomIndex)) {}

std::map<std::string, ComponentRegistry::FieldSetter> UISound::sceneFields() {
    return {
        {"m_Clips", ComponentRegistry::field<UISound>([](UISound&, const Json&) {})},
        {"m_ClipsName", ComponentRegistry::field<UISound>([](UISound& sound, const Json& value) {
             if (value.is_null())
                 sound.m_ClipsName.reset();
             else
                 sound.m_ClipsName = platform::textListField(value);
         })},
        {"m_Type", ComponentRegistry::field<UISound>([](UISound& sound, const Json& value) {
             sound.m_Type = enumIn<PlayType>(value, 3);
         })},
        {"m_isBGM", ComponentRegistry::field<UISound>([](UISound& sound, const Json& value) {
             sound.m_isBGM = platform::boolField(value);
         })},
        {"m_fxSettings", ComponentRegistry::field<UISound>([](UISound& sound, const Json& value) {
             sound.m_fxSettings = enumIn<SoundManager::FXSettings>(value, 3);
         })},
    };
}

// A button's clicks play; else a toggle's changes; else one play now. The
// listeners hold the component weakly: once it is gone they do nothing.
void UISound::Awake() {
    // An empty list passes this test and still gets its listener; PlaySound then returns without
    // playing.
    if (!m_ClipsName || m_Type == PlayType::ManualType)
        return;
    platform::Handle<UISound> self(this);
    if (controls_) {
        if (controls_->listenToButtonClick(sceneObject(), [self] {
                if (UISound* sound = self.get())
                    sound->PlaySound(-1);
            })) {
            return;
        }
        // Reached only when there is no button, so an object with both controls sounds on clicks
        // alone.
        if (controls_->listenToToggleChange(sceneObject(), [self](bool) {
                if (UISound* sound = self.get())
                    sound->PlaySound(-1);
            })) {
            return;
        }
    }
    PlaySound(-1);
}

void UISound::PlaySound(int index) {
    SoundManager* manager = SoundManager::Active.get();
    if (!manager || manager->isDestroying())
        return;
    if (!m_ClipsName || m_ClipsName->empty())
        return;
    const std::vector<std::string>& names = *m_ClipsName;
    const int count = static_cast<int>(names.size());
    if (index == -1) {
        switch (m_Type) {
            case PlayType::TogetherType:
                // Returns before m_isBGM is looked at, so names played together are effects even
                // when that flag is set.
                manager->PlaySoundEffect(std::span<const std::string>(names), m_fxSettings, false);
                return;
            case PlayType::RandomType:
                index = random_(count);
                break;
            default:
                index = 0;
                break;
        }
    }
    // Covers both a caller's index and the drawn one: with three names, 0 to 2 play while 3 or -2
    // does nothing.
    if (index < 0 || index >= count)
        return;
    const std::string& name = names[static_cast<std::size_t>(index)];
    if (m_isBGM)
        manager->PlayBGM(name, true, 0.5f, 0.5f);
    else
        manager->PlaySoundEffect(std::string_view(name), m_fxSettings, false);
}

}  // namespace keel
