/*
 * Checks how scene fields in JSON reach the sound components. The helper make has the registry
 * build a component by its type name and gives it back outside a scene. A field of the wrong kind
 * costs one error line, and the component is still made. A number beyond the range of a count,
 * volume, priority or pitch is brought to the nearest allowed value without a line, whereas an
 * integer that chooses an enumerator is refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/json/json.h"
#include "platform/log/log.h"
#include "platform/scene/component_registry.h"
#include "sound/sound_components.h"
#include "sound/sound_manager.h"
#include "sound/ui_sound.h"

namespace keel::test {
namespace {

using platform::CapturingLogSink;
using platform::ComponentRegistry;
using platform::Json;

// Registers the types again on every call, so repeating the registration has to work.
std::unique_ptr<platform::Component> make(const std::string& type, const std::string& fields) {
    registerSoundComponents();
    return ComponentRegistry::shared().make(type, Json::parse(fields));
}

// Hostile scene data: each bad field is logged and skipped, the rest is set.
TEST(SoundSceneFieldsTest, BadFieldsAreLoggedAndSkipped) {
    // 1099511627776 is 2 to the 40th, whose low 32 bits are 0: cut to a 32-bit integer before the
    // range check, it would pass as a valid 0. In [1,2] both numbers are wrong, but the field is
    // given up with a single line.
    struct Row {
        const char* type;
        const char* fields;
        const char* error;  // a part of the one error line
    } const rows[] = {
        {"SoundManager", R"({"m_sfxChannelsNumber":2.5})", "an integer is needed"},
        {"SoundManager", R"({"m_sfxChannelsNumber":"ten"})", "an integer is needed"},
        {"SoundManager", R"({"m_myac":[3]})", "an entry is not an object"},
        {"SoundManager", R"({"m_myac":[{"_clip":"theme"}]})", "no bundle to take it from"},
        {"SoundManager", R"({"m_myac":[{"_volume":"loud"}]})", "a number is needed"},
        {"SoundManager", R"({"m_myac":{"a":1}})", "an entry is not an object"},
        {"UISound", R"({"m_Type":7})", "the integer is out of range 0..3"},
        {"UISound", R"({"m_Type":1099511627776})", "the integer is out of range 0..3"},
        {"UISound", R"({"m_fxSettings":-1})", "the integer is out of range 0..3"},
        {"UISound", R"({"m_ClipsName":[1,2]})", "m_ClipsName"},
        // Values of the wrong kind are refused with the readers' own reasons.
        {"UISound", R"({"m_ClipsName":[1,2]})",
         "field 'm_ClipsName' of 'UISound' not set: a text is needed"},
        {"UISound", R"({"m_ClipsName":"click"})", "not set: a list of texts is needed"},
        {"UISound", R"({"m_isBGM":1})",
         "field 'm_isBGM' of 'UISound' not set: true or false is needed"},
        {"SoundManager", R"({"m_myac":[{"_clip":5}]})",
         "field 'm_myac' of 'SoundManager' not set: a text is needed"},
        {"SoundManager", R"({"m_myac":[{"_name":["theme"]}]})", "not set: a text is needed"},
        {"AudioSource", R"({"clip":"x"})", "no bundle to take it from"},
        {"AudioSource", R"({"priority":true})", "an integer is needed"},
        {"AudioSource", R"({"sound":1})", "has no field 'sound'"},
        {"AudioSource", R"({"loop":1})", "field 'loop' of 'AudioSource' not set: true or false"},
        {"AudioSource", R"({"loop":"true"})", "true or false is needed"},
        {"AudioSource", R"({"playOnAwake":1e308})", "true or false is needed"},
        {"AudioSource", R"({"playOnAwake":null})", "true or false is needed"},
        {"AudioSource", R"({"channel":5})", "field 'channel' of 'AudioSource' not set: a text"},
        {"AudioSource", R"({"clip":["theme"]})", "field 'clip' of 'AudioSource' not set: a text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fields);
        // The sink must exist before make runs, since the lines are written while the fields are
        // read. A fresh one per row keeps the count at this row's line.
        CapturingLogSink log;
        EXPECT_NE(make(row.type, row.fields), nullptr);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(row.error), std::string::npos) << log.errors()[0];
    }
}

TEST(SoundSceneFieldsTest, NumbersBeyondTheirRangeAreKeptWithinIt) {
    CapturingLogSink log;
    auto manager = make("SoundManager", R"({"m_sfxChannelsNumber":18446744073709551615,
        "m_myac":[{"_volume":1e300}]})");
    auto& sound = static_cast<SoundManager&>(*manager);
    // The text holds 2 to the 64th less 1, which ends at the largest int. Reading the field does
    // not apply SoundManager::kMaxChannels.
    EXPECT_EQ(sound.m_sfxChannelsNumber, 2147483647);
    ASSERT_EQ(sound.m_myac.size(), 1u);
    // 1e300 fits a double but not a float, and converting it unchecked is undefined in C++, so the
    // limit has to come before the conversion.
    EXPECT_EQ(sound.m_myac[0]._volume, std::numeric_limits<float>::max());

    auto source = make("AudioSource", R"({"priority":-9999999999,"volume":-2,"pitch":1e40,
        "loop":true,"playOnAwake":false,"channel":"voice"})");
    auto& audio = static_cast<platform::AudioSource&>(*source);
    EXPECT_EQ(audio.priority(), 0);
    EXPECT_EQ(audio.volume(), 0.0f);
    EXPECT_EQ(audio.pitch(), 3.0f);
    EXPECT_TRUE(audio.loop());
    EXPECT_FALSE(audio.playOnAwake());

    auto ui = make("UISound", R"({"m_Clips":[1],"m_ClipsName":null,"m_Type":3,"m_isBGM":true,
        "m_fxSettings":2})");
    auto& button = static_cast<UISound&>(*ui);
    // null is accepted here and means no list, unlike playOnAwake, where null is refused.
    EXPECT_FALSE(button.m_ClipsName.has_value());
    EXPECT_EQ(button.m_Type, UISound::PlayType::ManualType);
    EXPECT_TRUE(button.m_isBGM);
    EXPECT_EQ(button.m_fxSettings, SoundManager::FXSettings::FX_StopBGMAuto);
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
}  // namespace keel::test
