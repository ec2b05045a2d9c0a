#pragma once

#include <string>
#include <vector>

namespace keel::platform {

// A start or stop of an audio source, as tests and the player's log see it.
struct AudioEvent {
    enum class Kind { Start, Stop };

    Kind kind = Kind::Start;
    std::string clip;     // the clip's name
    std::string channel;  // the source's channel name
    float volume = 0.0f;  // at that moment
    float pitch = 1.0f;
    bool loop = false;
    bool ended = false;  // a stop because a clip without loop reached its end
};

// Receives every audio source's starts and stops while it is subscribed.
class AudioObserver {
public:
    virtual ~AudioObserver() = default;
    virtual void onAudioEvent(const AudioEvent& event) = 0;
};

// The observers of every audio source. Each start and stop also writes one
// info line to the engine log:
//   audio: start <clip> on <channel>, volume <v>
//   audio: stop <clip> on <channel>, volume <v>[ (ended)]
// Main thread only.
class AudioEvents {
public:
    static void subscribe(AudioObserver* observer);
    static void unsubscribe(AudioObserver* observer);
    static void report(const AudioEvent& event);
    // The log line of an event, without the level and frame.
    static std::string logText(const AudioEvent& event);
};

// Records every start and stop while it lives.
class AudioRecorder final : public AudioObserver {
public:
    AudioRecorder() { AudioEvents::subscribe(this); }
    ~AudioRecorder() override { AudioEvents::unsubscribe(this); }
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    void onAudioEvent(const AudioEvent& event) override { events_.push_back(event); }

    const std::vector<AudioEvent>& events() const { return events_; }
    // The events as short texts: "start click on effect 0" / "stop click on effect 0".
    std::vector<std::string> summary() const;
    void clear() { events_.clear(); }

private:
    std::vector<AudioEvent> events_;
};

}  // namespace keel::platform
