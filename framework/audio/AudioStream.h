#pragma once
// Playback channels of the audio groups and the handles callers keep. A stream wraps one audio
// source and plays either one clip or a sequence of clips with pauses and repetitions. Streams
// are pooled and reused, so callers hold a PlayingSound instead: it stays bound to its stream
// only while the sound it was made for plays, and detaches itself when that sound stops, so it
// can never control a later sound on the reused stream.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Routine.h"
#include "framework/core/SafeEvent.h"

namespace framework {

class AudioHandler;
class AudioStream;
class AudioStreamContainer;
class AudioSequenceStream;

using AudioCallback = engine::Delegate<void()>;
using AudioClipPtr = std::shared_ptr<engine::AudioClip>;
using AudioMixerGroupPtr = std::shared_ptr<engine::AudioMixerGroup>;

// The handle of a started sound. Copies share one binding: when the sound stops, every copy
// is detached at once. Empty (and a default-made handle) is never bound.
class PlayingSound {
public:
    static const PlayingSound Empty;

    PlayingSound() = default;
    // Bound only when the stream is playing now; otherwise detached from the start.
    explicit PlayingSound(const std::shared_ptr<AudioStream>& stream);

    // Unguarded queries.
    bool IsPlaying() const;
    bool IsSequence() const;
    AudioClipPtr Clip() const;
    float Length() const;
    // Guarded queries (a detached handle answers with the neutral value).
    bool IsPaused() const;
    float Volume() const;
    bool Mute() const;
    bool Loop() const;
    int Loops() const;
    bool IgnoreListenerPause() const;
    float TimeLeft() const;
    float Time() const;
    float Pitch() const;
    AudioMixerGroupPtr MixerGroup() const;
    // The pooled source the sound plays on; false for a detached handle or a caller's source.
    bool TryGetSource(engine::AudioSource*& source) const;

    // Setters act on the playing sound and do nothing once it is over.
    PlayingSound& Volume(float volume);
    PlayingSound& Loop(bool loop);
    PlayingSound& Loops(int repetitions);
    PlayingSound& Mute(bool mute);
    PlayingSound& Pitch(float pitch);
    PlayingSound& MixerGroup(AudioMixerGroupPtr group);
    PlayingSound& Time(float seconds);
    PlayingSound& FadeVolume(float target, float duration, AudioCallback callback = {});
    PlayingSound& Pause(bool paused);
    // On a sound already over these run on the next frame.
    PlayingSound& OnComplete(AudioCallback callback);
    PlayingSound& OnStop(AudioCallback callback);
    PlayingSound& Wait() { return *this; }
    void Stop() const;
    void Stop(float fade_duration) const;
    // Detaches from the stream (the sound goes on).
    void Dispose();

    bool IsBound() const;
    explicit operator bool() const { return IsBound(); }
    // The time left in seconds, where a duration is expected.
    explicit operator float() const { return TimeLeft(); }
    // As a wait: while bound, and while the audio service refuses play (so waiting on a refused
    // request lasts until the scene switch has progressed far enough).
    operator engine::YieldInstruction() const;  // NOLINT: `co_yield sound;`

    // Equal when both are detached or both are bound to the same stream.
    bool operator==(const PlayingSound& other) const;
    // False for anything that is not a bound handle.
    bool Equals(const PlayingSound& other) const;
    size_t GetHashCode() const;
    std::shared_ptr<AudioStream> stream() const;

private:
    struct State;
    static void Detach(State& s);
    bool Access() const;
    std::shared_ptr<State> state_;
};

inline const PlayingSound PlayingSound::Empty{};

// One playback channel: a pooled source of its group, or a source the caller supplied (listed
// in the group only while it plays).
class AudioStream : public std::enable_shared_from_this<AudioStream> {
public:
    static constexpr const char* wrongOnCompleteSubscribe =
        "You are trying to add a listener to the OnComplete event, while the sound is in the loop. Under "
        "these "
        "conditions, the event will never be triggered.\nYou can use the Onstop event that will be triggered "
        "when "
        "sound is interrupted.\nThe subscription will still be successful if you are confident that you are "
        "doing.";

    // A stream on `source`, appended to the group.
    static std::shared_ptr<AudioStream> Create(engine::AudioSource* source, AudioStreamContainer* group);

    PlayingSound Play(const AudioHandler& handler, bool firstOnly);
    void SetVolume(float volume);
    void SetMute(bool mute);
    void SetPitch(float pitch);
    void SetLoops(int repetitions);
    void SetOutputMixerGroup(AudioMixerGroupPtr group);
    float GetTimeLeft() const;
    float GetLength() const;
    bool IsSequence() const { return static_cast<bool>(sequence_playing); }
    bool IsPlayingClip(const std::string& clip_name, bool searchInWholeSequence) const;
    bool IsAttachedTo(const engine::GameObject* object) const;
    std::string GetClipName() const;
    void StartSoundStopMonitor();
    void KillSoundStopMonitor();
    void SetSmoothVolume(float duration, float target, AudioCallback callback);
    void Stop(float fade_duration);
    void Stop();
    void Pause(bool pause);
    void CompleteStream();
    // Source volume = own volume × `volume` (a ready handler for the group's volume event).
    void OnGroupVolume(float volume);
    void LogClip(const std::string& msg, bool error) const;
    // The source is on the group's own holder object.
    bool OnPooledSource() const;
    explicit operator bool() const { return static_cast<bool>(src); }

    engine::Ref<engine::AudioSource> src;
    AudioStreamContainer* container = nullptr;  // groups live as long as the world
    bool playing = false;
    bool paused = false;
    bool mute_self = false;
    float volume_self = 1.0f;
    float pitch_self = 1.0f;
    std::vector<AudioCallback> OnComplete;
    SafeEvent<> OnStop;
    std::shared_ptr<AudioSequenceStream> sequence_playing;
    engine::RoutineHandle sequence_routine;
    engine::RoutineHandle sound_stop_monitor;
    engine::RoutineHandle smooth_volume_change_action;

private:
    AudioStream() = default;
};

// The routine that plays a sequence: the pause before each clip, the clip to its end, then the
// repetitions of the whole list.
class AudioSequenceStream : public engine::IEnumerator {
public:
    AudioSequenceStream(const std::shared_ptr<AudioStream>& stream, const AudioHandler& request);
    bool MoveNext() override;
    engine::YieldInstruction Current() const override { return current; }
    void Reset() override;

    std::weak_ptr<AudioStream> stream;
    std::vector<AudioClipPtr> clips;
    std::optional<std::vector<float>> intervals;
    float length = 0;
    int repeats = 0;
    size_t index = 0;
    bool delayNow = true;
    engine::YieldInstruction current;
};

// Waits (polled once a frame) until the stream's source has finished its clip.
class WaitForEndAudio : public engine::IEnumerator {
public:
    explicit WaitForEndAudio(std::weak_ptr<AudioStream> s) : stream(std::move(s)) {}
    bool MoveNext() override;
    engine::YieldInstruction Current() const override { return nullptr; }
    std::weak_ptr<AudioStream> stream;
};

}  // namespace framework

template <>
struct std::hash<framework::PlayingSound> {
    size_t operator()(const framework::PlayingSound& p) const { return p.GetHashCode(); }
};
