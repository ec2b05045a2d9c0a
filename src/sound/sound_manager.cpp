/*
 * Plays one music track and a limited set of effect channels through AudioSource components on the
 * manager's scene object. Awake creates the sources and a table from clip name to position in
 * m_myac, where the play functions look names up. m_nextAudioClip and m_nextLoop remember the
 * track last asked for, even when it is stopped or music is disabled, so it can be resumed. Each
 * frame Update advances the fade given by m_fadeMode, then checks whether the effects in
 * m_checkIndex have ended and the music may return.
 */
#include "sound/sound_manager.h"

#include <string>

#include "platform/audio/audio_scene_fields.h"
#include "platform/log/log.h"
#include "platform/log/log_value.h"
#include "platform/scene/field_values.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace keel {
namespace {

using platform::AudioSource;
using platform::BuildContext;
using platform::ComponentRegistry;
using platform::Json;

// A clip name as a log line shows it.
std::string nameText(std::optional<std::string_view> name) {
    return name ? platform::logValue(*name) : std::string();
}

// A missing or null _clip or _name keeps the entry's default. The label gives the position, as in
// "SoundManager.m_myac[2]._clip" for the third entry.
MyAudioClip clipEntryOf(const Json& value, std::size_t index, const BuildContext& context) {
    MyAudioClip entry;
    const std::string label = "SoundManager.m_myac[" + std::to_string(index) + "]._clip";
    if (const auto clip = value.find("_clip"); clip != value.end() && !clip->is_null())
        entry._clip = platform::clipInBundle(context, platform::textField(*clip), label);
    if (const auto name = value.find("_name"); name != value.end() && !name->is_null())
        entry._name = platform::textField(*name);
    if (const auto volume = value.find("_volume"); volume != value.end())
        entry._volume = platform::floatInRange(*volume, {}, platform::OutOfRange::Clamp);
    return entry;
}

}  // namespace

platform::Handle<SoundManager> SoundManager::Active;

std::map<std::string, ComponentRegistry::FieldSetter> SoundManager::sceneFields() {
    return {
        {"m_myac", ComponentRegistry::fieldInContext<SoundManager>(
                       [](SoundManager& manager, const Json& value, const BuildContext& context) {
                           // Built aside and moved in at the end, so a bad entry that throws
                           // leaves m_myac unchanged. The list must be in place before Awake,
                           // because the name table stores positions in it.
                           std::vector<MyAudioClip> list;
                           for (const Json& entry : value) {
                               if (!entry.is_object())
                                   throw std::runtime_error("an entry is not an object");
                               list.push_back(clipEntryOf(entry, list.size(), context));
                           }
                           manager.m_myac = std::move(list);
                       })},
        {"m_sfxChannelsNumber",
         ComponentRegistry::field<SoundManager>([](SoundManager& manager, const Json& value) {
             manager.m_sfxChannelsNumber =
                 platform::intInRange(value, {}, platform::OutOfRange::Clamp);
         })},
    };
}

// ---- creation -------------------------------------------------------------

void SoundManager::Awake() {
    // One manager is active at a time, and a later one removes its whole scene object. A manager
    // already being destroyed does not count, so its successor can take over.
    if (SoundManager* other = Active.get(); other && other != this && !other->isDestroying()) {
        world().destroy(sceneObject());
        return;
    }
    Active = this;
    makeChannels();
    makeClipTable();
    // Stays false on a rejected duplicate, which makes its Update do nothing.
    made_ = true;
}

void SoundManager::makeChannels() {
    int count = m_sfxChannelsNumber;
    if (count < 0) {
        platform::logError("SoundManager: " + std::to_string(count) +
                           " effect channels asked for; using none");
        count = 0;
    } else if (count > kMaxChannels) {
        platform::logError("SoundManager: " + std::to_string(count) +
                           " effect channels asked for; using " + std::to_string(kMaxChannels));
        count = kMaxChannels;
    }
    m_sfxChannel.clear();
    // One start time for each effect channel, under the same index as in m_sfxChannel.
    m_sfxUseTime.assign(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        auto& channel = sceneObject().addComponent<AudioSource>();
        channel.setChannel("effect " + std::to_string(i));
        channel.setLoop(false);
        channel.setPriority(kEffectPriority);
        m_sfxChannel.emplace_back(&channel);
    }
    auto& music = sceneObject().addComponent<AudioSource>();
    music.setChannel("music");
    music.setLoop(false);
    music.setPlayOnAwake(false);
    music.setPriority(kMusicPriority);
    m_bgmSource = &music;
}

// An entry without a clip (its asset was missing from the scene's bundle,
// which the scene build logged) is left out of the table.
void SoundManager::makeClipTable() {
    m_myacDic.clear();
    for (std::size_t i = 0; i < m_myac.size(); ++i) {
        MyAudioClip& entry = m_myac[i];
        const platform::AudioClip* clip = entry._clip.get();
        if (!clip)
            continue;
        // The clip's own name replaces the _name read from the scene. PlaySoundEffect also
        // compares clip names, so both lookups use the same key. If two entries have clips of the
        // same name, the later one wins.
        entry._name = clip->name();
        m_myacDic.insert_or_assign(entry._name, i);
    }
}

// ---- music ----------------------------------------------------------------

const MyAudioClip* SoundManager::entryAt(EntryIndex index) const {
    // An empty index means that no track has been asked for yet. The pointer leads into m_myac and
    // lasts only as long as that list is unchanged.
    return index && *index < m_myac.size() ? &m_myac[*index] : nullptr;
}

void SoundManager::setEnableMusic(bool on) {
    // Set before EnableBGM, because PlayBGMWithFade does nothing while the flag is false.
    m_enableMusic = on;
    EnableBGM(on);
}

void SoundManager::PlayBGM(std::optional<std::string_view> name, bool loop, float fadeIn,
                           float fadeOut) {
    const MyAudioClip* current = entryAt(m_nextAudioClip);
    // The current track is the one last asked for, not necessarily the one heard. If A is fading
    // out for B, a second request for B ends at the return below: the fade goes on and only the
    // loop flag changes.
    if (current && name && current->_name == *name) {
        m_nextLoop = loop;
        if (m_bgmSource && m_bgmSource->isPlaying())
            return;
        PlayBGMWithFade(m_nextAudioClip, loop, kRestartFadeIn, 0.0f);
        return;
    }
    const auto found = name ? m_myacDic.find(*name) : m_myacDic.end();
    if (found == m_myacDic.end()) {
        platform::logError("PlayBGM name is not found : " + nameText(name));
        return;
    }
    // Remembered even if music is disabled and the call below does nothing; enabling music later
    // starts this track.
    m_nextLoop = loop;
    m_nextAudioClip = found->second;
    PlayBGMWithFade(m_nextAudioClip, loop, fadeIn, fadeOut);
}

void SoundManager::PlayBGMWithFade(EntryIndex index, bool loop, float fadeIn, float fadeOut) {
    AudioSource* music = m_bgmSource.get();
    if (!m_enableMusic || !music)
        return;
    m_fadeOutTime = fadeOut;
    m_fadeInTime = fadeIn;
    m_fadeOutTimer = 0.0f;
    m_fadeInTimer = 0.0f;
    // A fade-out needs something to fade. With silence, or a fadeOut of 0, the new track starts at
    // once.
    if (music->isPlaying() && fadeOut > 0.0f) {
        // The old clip plays on; the current track starts when the fade-out ends.
        m_curVolume = music->volume();
        m_fadeMode = FadeMode::FadeOut;
        return;
    }
    const MyAudioClip* entry = entryAt(index);
    // Reached, for example, when music is enabled before any track has been asked for.
    if (!entry) {
        m_fadeMode = FadeMode::None;
        music->Stop();
        return;
    }
    music->setClip(entry->_clip, entry->_name);
    music->setVolume(fadeIn > 0.0f ? 0.0f : entry->_volume);
    music->setLoop(loop);
    music->Play();
    m_fadeMode = fadeIn > 0.0f ? FadeMode::FadeIn : FadeMode::None;
}

// Turning music on leaves a playing source alone and otherwise restarts the remembered track with
// a short fade-in. It does not override m_enableMusic.
void SoundManager::EnableBGM(bool enable) {
    if (!enable) {
        StopBGM();
        return;
    }
    if (m_bgmSource && !m_bgmSource->isPlaying())
        PlayBGMWithFade(m_nextAudioClip, m_nextLoop, kRestartFadeIn, 0.0f);
}

void SoundManager::StopBGM() {
    // Cancels the fade even when nothing plays; a fade-out left running would start the next track
    // at its end.
    m_fadeMode = FadeMode::None;
    if (m_bgmSource && m_bgmSource->isPlaying())
        m_bgmSource->Stop();
}

// A fade-out cut short here ends the way it would have ended, without its
// fade-in: the old track stops and the current track plays at its volume. A
// fade-in ends at the volume reached.
void SoundManager::StopAll(bool includeBGM) {
    // Read before the mode is cleared below, since it decides whether the waiting track has to be
    // started.
    const bool fadingOut = m_fadeMode == FadeMode::FadeOut;
    if (includeBGM && m_bgmSource && m_bgmSource->isPlaying())
        m_bgmSource->Stop();
    for (const auto& channel : m_sfxChannel) {
        if (AudioSource* source = channel.get())
            source->Stop();
    }
    m_fadeMode = FadeMode::None;
    if (fadingOut && !includeBGM) {
        // A zero fade-in makes the function below start the track at its full entry volume.
        m_fadeInTime = 0.0f;
        startCurrentTrackAfterFadeOut();
    }
}

// ---- each frame ---------------------------------------------------------------

void SoundManager::Update() {
    if (!made_)
        return;
    stepFade();
    // Runs after the fade step, so music that returns in this frame gets its first fade-in step in
    // the next one.
    stepMusicReturn();
}

void SoundManager::stepFade() {
    if (m_fadeMode == FadeMode::FadeIn)
        stepFadeIn();
    else if (m_fadeMode == FadeMode::FadeOut)
        stepFadeOut();
}

void SoundManager::stepFadeIn() {
    const MyAudioClip* entry = entryAt(m_nextAudioClip);
    AudioSource* music = m_bgmSource.get();
    if (!entry || !music) {
        m_fadeMode = FadeMode::None;
        return;
    }
    // The fade-in counts deltaTime, while stepFadeOut counts unscaledDeltaTime, so the game's time
    // scale affects only the fade-in.
    m_fadeInTimer += static_cast<float>(world().clock().deltaTime);
    // With an entry volume of 0.8 and a fade of 2 seconds, 0.5 seconds gives 0.2. The divisor is
    // above zero because this mode is entered only with a positive fade-in time.
    music->setVolume(m_fadeInTimer / m_fadeInTime * entry->_volume);
    if (m_fadeInTimer >= m_fadeInTime) {
        m_fadeMode = FadeMode::None;
        m_fadeInTimer = 0.0f;
        // The last step can overshoot: 2.1 of 2 seconds would give 0.84, so the exact entry volume
        // is set here.
        music->setVolume(entry->_volume);
    }
}

void SoundManager::stepFadeOut() {
    AudioSource* music = m_bgmSource.get();
    if (!music) {
        m_fadeMode = FadeMode::None;
        return;
    }
    m_fadeOutTimer += static_cast<float>(world().clock().unscaledDeltaTime);
    // Scales down from the volume at the start of the fade, which may itself lie partway through a
    // fade-in. From 0.8 over 2 seconds, 0.5 seconds leaves 0.6.
    music->setVolume(m_curVolume * (1.0f - m_fadeOutTimer / m_fadeOutTime));
    if (m_fadeOutTimer >= m_fadeOutTime)
        startCurrentTrackAfterFadeOut();
}

// The end of a fade-out: the current track starts with the loop flag of its
// latest PlayBGM, fading in from the next frame when a fade-in is set.
void SoundManager::startCurrentTrackAfterFadeOut() {
    AudioSource* music = m_bgmSource.get();
    const MyAudioClip* entry = entryAt(m_nextAudioClip);
    if (!music || !entry) {
        m_fadeMode = FadeMode::None;
        return;
    }
    music->setClip(entry->_clip, entry->_name);
    music->setLoop(m_nextLoop);
    // The volume first, so that the start reports the volume it plays at.
    if (m_fadeInTime > 0.0f) {
        // m_fadeInTimer is already 0 here, because PlayBGMWithFade cleared it when the fade-out
        // began.
        m_fadeMode = FadeMode::FadeIn;
        m_fadeOutTimer = 0.0f;
        music->setVolume(0.0f);
    } else {
        m_fadeMode = FadeMode::None;
        music->setVolume(entry->_volume);
    }
    music->Play();
}

void SoundManager::stepMusicReturn() {
    if (m_checkIndex.empty())
        return;
    // One listed channel still playing keeps the whole list for the next frame. Channels are
    // checked by index, so a different effect that has since taken over a channel also delays the
    // music.
    for (const std::int32_t index : m_checkIndex) {
        const AudioSource* channel = effectChannel(index);
        if (channel && channel->isPlaying())
            return;
    }
    if (m_bgmSource && !m_bgmSource->isPlaying())
        PlayBGMWithFade(m_nextAudioClip, m_nextLoop, kRestartFadeIn, 0.0f);
    // Cleared even if the music was already playing or is disabled, so the return is attempted
    // once.
    m_checkIndex.clear();
}

// ---- effects --------------------------------------------------------------

AudioSource* SoundManager::effectChannel(int index) const {
    if (index < 0 || index >= channelCount())
        return nullptr;
    return m_sfxChannel[static_cast<std::size_t>(index)].get();
}

float SoundManager::gameTime() const {
    return static_cast<float>(world().clock().time);
}

float SoundManager::timeScale() const {
    return static_cast<float>(world().clock().timeScale);
}

void SoundManager::startEffect(AudioSource& channel, int index, bool speed) {
    // With speed set, the pitch follows the time scale at the start, so a scale of 2 gives pitch
    // 2. Later changes of the scale do not reach a playing effect through this code.
    channel.setPitch(speed ? timeScale() : 1.0f);
    channel.Play();
    m_sfxUseTime[static_cast<std::size_t>(index)] = gameTime();
}

// The first channel not playing; when all play, the one started earliest
// (the lowest index among equal times).
int SoundManager::chooseChannel() const {
    // Start times of 4.0, 2.5 and 2.5 on three busy channels give index 1, because the comparison
    // is strict. Without channels the result is 0, so the caller checks the count first.
    int earliest = 0;
    for (int i = 0; i < channelCount(); ++i) {
        const AudioSource* channel = effectChannel(i);
        if (!channel || !channel->isPlaying())
            return i;
        if (m_sfxUseTime[static_cast<std::size_t>(i)] <
            m_sfxUseTime[static_cast<std::size_t>(earliest)])
            earliest = i;
    }
    return earliest;
}

int SoundManager::PlaySoundEffect(std::optional<std::string_view> name, bool loop, bool speed) {
    // Tested before the lookup, so disabled effects do not log unknown names.
    if (!m_enableSF)
        return -1;
    if (name) {
        // A stopped channel that still holds the clip plays it again, with
        // the loop flag asked for now.
        for (int i = 0; i < channelCount(); ++i) {
            AudioSource* channel = effectChannel(i);
            const platform::AudioClip* clip = channel ? channel->clip() : nullptr;
            // Reusing the channel skips setting clip and volume again; both remain from the
            // earlier start.
            if (clip && clip->name() == *name && !channel->isPlaying()) {
                channel->setLoop(loop);
                startEffect(*channel, i, speed);
                return i;
            }
        }
    }
    const auto found = name ? m_myacDic.find(*name) : m_myacDic.end();
    if (found == m_myacDic.end()) {
        platform::logError("PlaySoundEffect name is not found : " + nameText(name));
        return -1;
    }
    if (channelCount() == 0)
        return -1;
    const int index = chooseChannel();
    AudioSource* channel = effectChannel(index);
    if (!channel)
        return -1;
    // chooseChannel may have returned a busy channel, whose effect is cut off here.
    channel->Stop();
    const MyAudioClip& entry = m_myac[found->second];
    channel->setClip(entry._clip, entry._name);
    channel->setLoop(loop);
    channel->setVolume(entry._volume);
    startEffect(*channel, index, speed);
    return index;
}

void SoundManager::PlaySoundEffect(std::optional<std::string_view> name, FXSettings settings,
                                   bool loop) {
    if (!name)
        return;
    if (settings == FXSettings::FX_StopBGM || settings == FXSettings::FX_StopBGMAuto) {
        // With effects disabled nothing would be heard in place of the music, so it keeps playing.
        if (m_enableSF)
            StopBGM();
        const int channel = PlaySoundEffect(name, loop, false);
        // Only a channel that really started an effect is noted; stepMusicReturn waits for it
        // before bringing the music back.
        if (settings == FXSettings::FX_StopBGMAuto && channel >= 0 && channel < channelCount())
            m_checkIndex.push_back(channel);
        return;
    }
    PlaySoundEffect(name, loop, false);
}

void SoundManager::PlaySoundEffect(std::span<const std::string> names, FXSettings settings,
                                   bool loop) {
    // A longer list would have to take channels back from its own effects, so it is refused as a
    // whole: three names on two channels play nothing.
    if (names.size() > static_cast<std::size_t>(channelCount())) {
        platform::logError("同时播放的音效超过了最大值 : " + std::to_string(channelCount()));
        return;
    }
    for (const std::string& name : names) {
        // In a list, FX_Skill ties each effect's pitch to the time scale and leaves the music
        // alone. With FX_StopBGMAuto each name adds its own channel to m_checkIndex, so the music
        // waits for the last of them.
        if (settings == FXSettings::FX_Skill)
            PlaySoundEffect(std::string_view(name), loop, true);
        else
            PlaySoundEffect(std::string_view(name), settings, loop);
    }
}

}  // namespace keel
