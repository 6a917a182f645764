/*
 * Collects the options of a play request and turns them into one running sound. Until the start,
 * the chained calls write fields; the start sets started_ and keeps a handle in playingSound.
 * After that, volume, looping, pitch, mixer group and listeners go to the handle, while options a
 * stream reads only when it starts are refused with a logged error. InternalStart tests its
 * outcomes in a fixed order: empty list, refused play, missing group, joining a running sound, and
 * last a new stream. The first three leave the Empty handle.
 */
#include "framework/audio/AudioHandler.h"

#include <cmath>

#include "engine/core/Time.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Utils.h"

namespace framework {

bool AudioHandler::isSoundStarted() const {
    return playingSound.IsPlaying();
}

// True tells the setter to leave its field alone: the stream has already read the option, so a
// change now would not reach the sound.
bool AudioHandler::RefusedAfterStart(const char* option) const {
    if (!started_) return false;
    AudioControllerBase::LogMessage(std::string("Can't be changed ") + option + " after start", true);
    return true;
}

AudioHandler& AudioHandler::Group(int index) {
    if (!RefusedAfterStart("Group")) stream_group_id = index;
    return *this;
}
AudioHandler& AudioHandler::LikeVoice() {
    return Group(1);
}
AudioHandler& AudioHandler::LikeMusic() {
    return Group(2);
}

// A negative volume stands for full volume, so -1 becomes 1 both before and after the start.
AudioHandler& AudioHandler::Volume(float v) {
    if (v < 0) v = 1;
    if (started_)
        playingSound.Volume(v);
    else
        volume = v;
    return *this;
}

AudioHandler& AudioHandler::Loop(bool b) {
    if (started_) {
        playingSound.Loop(b);
    } else {
        // Both fields are needed: loop drives a single clip on the source itself, repeats drives a
        // sequence. Loop(false) therefore also wipes an earlier repeat count.
        loop = b;
        repeats = b ? -1 : 0;
    }
    return *this;
}

AudioHandler& AudioHandler::Loops(int n) {
    if (started_) {
        playingSound.Loops(n);
    } else {
        // Only a negative count uses the source's own loop. Loops(3) leaves loop false, and
        // InternalStart then plays even a single clip as a sequence of three passes.
        loop = n < 0;
        repeats = n;
    }
    return *this;
}

AudioHandler& AudioHandler::Pitch(float p) {
    if (started_)
        playingSound.Pitch(p);
    else
        pitch = p;
    return *this;
}

AudioHandler& AudioHandler::OnComplete(AudioCallback callback) {
    if (!callback) return *this;
    if (started_)
        playingSound.OnComplete(std::move(callback));
    else
        complete_action.push_back(std::move(callback));
    return *this;
}

AudioHandler& AudioHandler::OnStop(AudioCallback callback) {
    if (!callback) return *this;
    if (started_)
        playingSound.OnStop(std::move(callback));
    else
        stop_action.push_back(std::move(callback));
    return *this;
}

AudioHandler& AudioHandler::MixerGroup(AudioMixerGroupPtr group) {
    if (started_)
        playingSound.MixerGroup(std::move(group));
    else
        mixer_group = std::move(group);
    return *this;
}

AudioHandler& AudioHandler::IgnorePause(bool ignore) {
    if (!RefusedAfterStart("Ignore Pause")) ignore_pause = ignore;
    return *this;
}

AudioHandler& AudioHandler::Intervals(std::vector<float> list) {
    if (!RefusedAfterStart("Intervals")) intervals = std::move(list);
    return *this;
}

AudioHandler& AudioHandler::AddIntervals(const std::vector<float>& a) {
    if (a.empty()) return *this;
    if (RefusedAfterStart("Intervals")) return *this;
    // Adds entry by entry and keeps the present length: {1, 2} plus {0.5, 0.5, 3} gives {1.5,
    // 2.5}.
    if (intervals && !intervals->empty()) {
        for (size_t i = 0; i < a.size() && i < intervals->size(); ++i)
            (*intervals)[i] += a[i];
    } else {
        intervals = a;
    }
    return *this;
}

AudioHandler& AudioHandler::AllowDuplicate(bool allow) {
    if (!RefusedAfterStart("AllowDuplicate")) duplicates_allowed = allow;
    return *this;
}

AudioHandler& AudioHandler::StartTime(float seconds) {
    if (!RefusedAfterStart("StartTime")) start_time = seconds;
    return *this;
}

// Read when a single clip starts: a clip that does not loop then gets no end monitor, so the
// stream stays taken until something stops it.
AudioHandler& AudioHandler::DisableManagedStopCall() {
    managed_call_stop = false;
    return *this;
}

PlayingSound AudioHandler::Started(engine::AudioSource* source) {
    // A request starts once; later calls return the first handle and ignore the source passed.
    if (started_) return playingSound;
    return InternalStart(source);
}

void AudioHandler::QueueListenersForNextFrame() {
    for (auto& cb : complete_action)
        NextFrameCall::Add(cb);
    for (auto& cb : stop_action)
        NextFrameCall::Add(cb);
}

PlayingSound AudioHandler::InternalStart(engine::AudioSource* source) {
    // Set before the outcome is known, so a refused request also counts as started and cannot be
    // started again.
    started_ = true;
    if (audio_clips.empty()) {
        QueueListenersForNextFrame();
        playingSound = PlayingSound::Empty;
        return playingSound;
    }
    if (!AudioControllerBase::IsValidPlay()) {
        if (!stop_action.empty()) {
            // The delayed call works on its own copy of the list. A refused play reports only to
            // stop listeners; complete listeners are not called.
            auto stops = stop_action;
            DelayedCallHandler::Invoke(
                this,
                [stops] {
                    for (auto& cb : stops) {
                        try {
                            cb();
                        } catch (const std::exception& e) {
                            Utils::LogException(e, "Audio On Stop");
                        }
                    }
                },
                1.0f, false, false);
        }
        playingSound = PlayingSound::Empty;
        return playingSound;
    }
    AudioStreamContainer* group = AudioControllerBase::GetGroup(stream_group_id);
    if (!group) {
        // Nothing can play; callers waiting for an end are released as for an empty request.
        QueueListenersForNextFrame();
        playingSound = PlayingSound::Empty;
        return playingSound;
    }
    // The first clip's name alone decides whether the request joins a running sound. That sound
    // gains the listeners and takes over this request's volume, pitch, mixer group and looping.
    if (!duplicates_allowed && audio_clips.front()) {
        PlayingSound playing = group->GetPlaying(audio_clips.front()->name);
        if (playing.IsBound()) {
            for (auto& cb : complete_action)
                playing.OnComplete(cb);
            for (auto& cb : stop_action)
                playing.OnStop(cb);
            playing.Volume(volume).Pitch(pitch).MixerGroup(mixer_group);
            if (playing.IsSequence())
                playing.Loops(repeats);
            else
                playing.Loop(loop);
            complete_action.clear();
            playingSound = playing;
            return playingSound;
        }
    }
    group->OnPrepareNewSound();
    std::shared_ptr<AudioStream> stream = source ? AudioStream::Create(source, group) : group->GetEmpty();
    // One clip without intervals can play straight on the source, also when endless (repeats -1,
    // loop true). More clips, an interval or a repeat count from 2 up need a sequence.
    bool firstOnly = audio_clips.size() <= 1 && repeats <= 1 && (!intervals || intervals->empty());
    playingSound = stream->Play(*this, firstOnly);
    complete_action.clear();
    return playingSound;
}

PlayingSound AudioHandler::StartPhrase(engine::Delegate<void(bool)> callback) {
    if (!started_) stream_group_id = 1;
    AudioStreamContainer* group = AudioControllerBase::GetGroup(stream_group_id);
    if (!group || group->IsMuted()) return PlayingSound();
    if (callback) {
        // The callback hears true before the start, and its false call is registered before it
        // too, so a line that completes during the start still reports in order.
        callback(true);
        OnComplete(AudioCallback([callback] { callback(false); }));
    }
    return Playing();
}

float AudioHandler::CalculateFullLength() const {
    float speed = std::fabs(pitch);
    if (!std::isfinite(speed) || speed <= 1e-6f) speed = 1.0f;  // a held sound counts at normal speed
    float total = 0.1f, pending = 0;
    for (size_t i = 0; i < audio_clips.size(); ++i) {
        if (intervals && i < intervals->size()) pending += (*intervals)[i];
        if (audio_clips[i]) {
            // Clips of 2 s and 4 s at pitch 2 with intervals {0, 0.5} give 0.1 + 1 + 0.5 + 2 = 3.6
            // s plus two frame times. Intervals are not divided by the pitch, and repeats are not
            // counted.
            total += pending + audio_clips[i]->length() / speed + engine::Time::deltaTime();
            pending = 0;
        }
    }
    return total + pending;
}

float AudioHandler::ToSeconds() {
    if (started_) return playingSound.TimeLeft();
    PlayingSound p = Start();
    if (auto s = p.stream()) return s->GetLength();
    return 0.1f;
}

}  // namespace framework
