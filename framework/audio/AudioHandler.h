#pragma once
// A play request: made by the audio service's factories, configured by chained calls, started
// with Start(). Starting picks a stream of the request's group, joins an identical sound that
// already plays, or is refused while a scene switch covers the screen. After the start the same
// calls act on the playing sound through its handle.
//
//   AudioControllerBase::Play({"hp - 1", "||0.5", "hp - 2"}).LikeVoice().OnComplete(next).Start();
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/AudioStream.h"

namespace framework {

class AudioHandler {
public:
    AudioHandler() = default;
    explicit AudioHandler(std::vector<AudioClipPtr> clips) : audio_clips(std::move(clips)) {}

    std::vector<AudioClipPtr> audio_clips;
    int stream_group_id = 0;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    int repeats = 0;                              // of the whole list; negative: endless
    std::optional<std::vector<float>> intervals;  // pause before clip i; one extra: after the last
    float start_time = 0;
    bool duplicates_allowed = true;
    bool ignore_pause = false;
    bool managed_call_stop = true;
    AudioMixerGroupPtr mixer_group;
    std::vector<AudioCallback> complete_action;
    std::vector<AudioCallback> stop_action;
    PlayingSound playingSound;

    bool isSoundStarted() const;
    bool started() const { return started_; }

    AudioHandler& Group(int index);
    AudioHandler& LikeVoice();
    AudioHandler& LikeMusic();
    AudioHandler& Volume(float volume);
    AudioHandler& Loop(bool loop);
    AudioHandler& Loops(int repetitions);
    AudioHandler& Pitch(float pitch);
    AudioHandler& OnComplete(AudioCallback callback);
    AudioHandler& OnStop(AudioCallback callback);
    AudioHandler& MixerGroup(AudioMixerGroupPtr group);
    AudioHandler& IgnorePause(bool ignore);
    AudioHandler& Intervals(std::vector<float> intervals);
    AudioHandler& AddIntervals(const std::vector<float>& intervals);
    AudioHandler& AllowDuplicate(bool allow);
    AudioHandler& StartTime(float seconds);
    AudioHandler& Source(engine::AudioSource*) { return *this; }
    AudioHandler& SetVolume(float v) { return Volume(v); }
    AudioHandler& SetLoop(bool b) { return Loop(b); }
    AudioHandler& SetPitch(float p) { return Pitch(p); }
    AudioHandler& SetIgnorePause(bool b) { return IgnorePause(b); }
    AudioHandler& SetIntervals(std::vector<float> i) { return Intervals(std::move(i)); }
    AudioHandler& SetMixerGroup(AudioMixerGroupPtr g) { return MixerGroup(std::move(g)); }
    bool Loop() const { return loop; }
    float Pitch() const { return pitch; }
    float Volume() const { return volume; }

    PlayingSound Start() { return Started(nullptr); }
    PlayingSound Play() { return Started(nullptr); }
    // On the caller's source instead of a pooled stream.
    PlayingSound Start(engine::AudioSource* source) { return Started(source); }
    PlayingSound Play(engine::AudioSource* source) { return Started(source); }
    PlayingSound Playing() { return Started(nullptr); }
    PlayingSound Wait() { return Playing(); }
    // A voice line: the callback hears true at once and false when the line completes. A muted
    // voice group starts nothing and answers with a detached handle.
    PlayingSound StartPhrase(engine::Delegate<void(bool)> callback = {});
    float CalculateFullLength() const;
    void DisableWarning() {}
    AudioHandler& DisableManagedStopCall();
    // Started: the time left; otherwise starts now and answers the full length (0.1 when
    // nothing plays).
    float ToSeconds();
    explicit operator float() { return ToSeconds(); }

private:
    PlayingSound Started(engine::AudioSource* source);
    PlayingSound InternalStart(engine::AudioSource* source);
    bool RefusedAfterStart(const char* option) const;
    void QueueListenersForNextFrame();
    bool started_ = false;
};

}  // namespace framework
