/*
 * Writes each reported start or stop to the log, then tells the subscribed observers in the order
 * they subscribed. The list holds bare pointers and owns none of them, so an observer must
 * unsubscribe before it is destroyed, as AudioRecorder does in its destructor. The recorder keeps
 * copies of the events, from which summary() makes short texts.
 */
#include "platform/audio/audio_events.h"

#include <algorithm>
#include <cstdio>

#include "platform/log/log.h"
#include "platform/log/log_value.h"

namespace keel::platform {
namespace {

std::vector<AudioObserver*>& observers() {
    static std::vector<AudioObserver*> list;
    return list;
}

std::string shortNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

const char* verb(AudioEvent::Kind kind) {
    return kind == AudioEvent::Kind::Start ? "start " : "stop ";
}

}  // namespace

void AudioEvents::subscribe(AudioObserver* observer) {
    observers().push_back(observer);
}

void AudioEvents::unsubscribe(AudioObserver* observer) {
    // Removes every entry of this observer, so one call undoes a double subscription.
    std::erase(observers(), observer);
}

void AudioEvents::report(const AudioEvent& event) {
    logInfo(logText(event));
    // A copy: an observer may subscribe or unsubscribe while it is told.
    const std::vector<AudioObserver*> current = observers();
    for (AudioObserver* observer : current) {
        // Checked against the live list: an observer that an earlier one unsubscribed in this
        // round may already be destroyed.
        if (std::find(observers().begin(), observers().end(), observer) != observers().end())
            observer->onAudioEvent(event);
    }
}

std::string AudioEvents::logText(const AudioEvent& event) {
    std::string text = std::string("audio: ") + verb(event.kind) + logValue(event.clip) + " on " +
                       logValue(event.channel) + ", volume " + shortNumber(event.volume);
    if (event.ended)
        text += " (ended)";
    return text;
}

std::vector<std::string> AudioRecorder::summary() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (const AudioEvent& event : events_)
        out.push_back(verb(event.kind) + event.clip + " on " + event.channel);
    return out;
}

}  // namespace keel::platform
