#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/scene/component.h"
#include "platform/scene/component_registry.h"
#include "platform/scene/object.h"

namespace keel {

// One entry of the sound manager's clip list, as the scene stores it.
struct MyAudioClip {
    platform::Handle<platform::AudioClip> _clip;
    std::string _name;  // overwritten with the clip's name when the manager is made
    float _volume = 1.0f;
};

// The game's one player of music and sound effects: a music source with
// two-stage fades (out on unscaled time, in on scaled time) and a fixed pool
// of effect channels. It sits in a scene, with its clip list and channel
// count set there, and lives and dies with that scene.
class SoundManager final : public platform::Component {
public:
    enum class FXSettings : std::int32_t {
        FX_Normal = 0,
        FX_StopBGM = 1,
        FX_StopBGMAuto = 2,
        FX_Skill = 3,
    };

    static constexpr int kDefaultChannels = 10;
    // More channels than this in scene data are cut to it, with an error line.
    static constexpr int kMaxChannels = 256;
    static constexpr int kEffectPriority = 128;
    static constexpr int kMusicPriority = 100;
    // The fade-in of a track started again by EnableBGM, PlayBGM of the
    // current track or the return of the music.
    static constexpr float kRestartFadeIn = 0.1f;

    static platform::Handle<SoundManager> Active;

    // Scene data.
    std::vector<MyAudioClip> m_myac;
    int m_sfxChannelsNumber = kDefaultChannels;

    // Scene fields: "m_myac" (an array of {"_clip": asset name in the scene's
    // bundle, "_name": text, "_volume": number}) and "m_sfxChannelsNumber".
    static std::map<std::string, platform::ComponentRegistry::FieldSetter> sceneFields();

    std::string typeName() const override { return "SoundManager"; }

    bool enableMusic() const { return m_enableMusic; }
    // Stores the flag, then EnableBGM(on).
    void setEnableMusic(bool on);
    bool enableSF() const { return m_enableSF; }
    // Effects already playing go on.
    void setEnableSF(bool on) { m_enableSF = on; }

    // A missing name (nullopt) is a name not in the clip table.
    void PlayBGM(std::optional<std::string_view> name, bool loop = true, float fadeIn = 0.5f,
                 float fadeOut = 0.5f);
    void EnableBGM(bool enable);
    void StopBGM();
    void StopAll(bool includeBGM = false);

    // The channel used, or -1 when nothing was played.
    int PlaySoundEffect(std::optional<std::string_view> name, bool loop = false, bool speed = true);
    // A missing name does nothing.
    void PlaySoundEffect(std::optional<std::string_view> name, FXSettings settings,
                         bool loop = false);
    void PlaySoundEffect(std::span<const std::string> names, FXSettings settings,
                         bool loop = false);

    // For tests and the script registration.
    platform::AudioSource* musicSource() const { return m_bgmSource.get(); }
    platform::AudioSource* effectChannel(int index) const;
    int channelCount() const { return static_cast<int>(m_sfxChannel.size()); }
    const MyAudioClip* currentTrack() const { return entryAt(m_nextAudioClip); }
    const std::vector<std::int32_t>& resumeList() const { return m_checkIndex; }
    float channelUseTime(int index) const {
        return m_sfxUseTime.at(static_cast<std::size_t>(index));
    }

protected:
    void Awake() override;
    void Update() override;

private:
    enum class FadeMode : std::int32_t { None = 0, FadeIn = 1, FadeOut = 2 };

    void makeChannels();
    void makeClipTable();
    using EntryIndex = std::optional<std::size_t>;

    const MyAudioClip* entryAt(EntryIndex index) const;
    void PlayBGMWithFade(EntryIndex entry, bool loop, float fadeIn, float fadeOut);
    void stepFade();
    void stepFadeIn();
    void stepFadeOut();
    void startCurrentTrackAfterFadeOut();
    void stepMusicReturn();
    int chooseChannel() const;
    void startEffect(platform::AudioSource& channel, int index, bool speed);
    float gameTime() const;
    float timeScale() const;

    bool made_ = false;
    // Clip name -> index into m_myac.
    std::map<std::string, std::size_t, std::less<>> m_myacDic;
    platform::Handle<platform::AudioSource> m_bgmSource;
    std::vector<platform::Handle<platform::AudioSource>> m_sfxChannel;
    std::vector<float> m_sfxUseTime;
    float m_curVolume = 0.0f;
    bool m_nextLoop = true;
    EntryIndex m_nextAudioClip;  // the current track
    std::vector<std::int32_t> m_checkIndex;
    FadeMode m_fadeMode = FadeMode::None;
    float m_fadeOutTime = 0.0f;
    float m_fadeOutTimer = 0.0f;
    float m_fadeInTime = 0.0f;
    float m_fadeInTimer = 0.0f;
    bool m_enableMusic = true;
    bool m_enableSF = true;
};

}  // namespace keel
