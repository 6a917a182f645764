/*
 * Plays requests on audio sources and tells listeners when a sound ends. AudioStream::Play copies
 * the options to the source, then either starts one clip watched by a monitor routine or lets a
 * coroutine step through an AudioSequenceStream; both poll WaitForEndAudio and finish in
 * CompleteStream. Completion, a direct stop and a fade-out all go through Stop(), which idles the
 * stream before it runs the stop listeners. PlayingSound handles and the routines hold the stream
 * weakly. A handle also hooks OnStop, so it lets go when its sound ends and cannot act on the next
 * sound of a reused stream.
 */
#include "framework/audio/AudioStream.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/audio/AudioHandler.h"
#include "framework/audio/AudioStreamContainer.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {

// A held sound (pitch 0) has no true duration: its lengths are those at the normal speed, so
// waits and fades built on them stay finite. The sign of a pitch is ignored, as playback does.
float SpeedOf(float pitch) {
    float a = std::fabs(pitch);
    return std::isfinite(a) && a > 1e-6f ? a : 1.0f;
}

// A NaN target would never equal the current volume, so a fade towards it could not end; it is
// turned into 0.
float Clamp01Finite(float v) {
    return std::isfinite(v) ? engine::Mathf::Clamp01(v) : 0.0f;
}

bool Debugging() {
    return ZunoSettings::settings().audio_controller_debug;
}

engine::Routine SoundStopMonitor(std::weak_ptr<AudioStream> weak) {
    // The routine holds only a weak reference while it waits, so a pending monitor does not keep a
    // dropped stream alive.
    co_yield engine::YieldInstruction(engine::Enumerator(std::make_shared<WaitForEndAudio>(weak)));
    if (auto s = weak.lock()) s->CompleteStream();
}

engine::Routine SmoothChangeVolume(std::weak_ptr<AudioStream> weak, float duration, float target,
                                   AudioCallback callback) {
    float rate = -1;
    for (;;) {
        {
            // Locked anew on each step and released before the yield, so a fade ends quietly,
            // without its callback, when the stream is gone.
            auto s = weak.lock();
            if (!s) co_return;
            // The negative start value marks the first step. The rate is then fixed: from 1 to
            // 0.25 over 3 s it is 0.25 per second.
            if (rate < 0) rate = std::fabs(s->volume_self - target) / duration;
            if (s->volume_self == target) {
                // The handle is cleared before the callback runs. The callback may call Stop() or
                // begin another fade, and both stop the stored handle, which would be this very
                // routine.
                s->smooth_volume_change_action = {};
                s.reset();
                if (callback) callback();
                co_return;
            }
            // A sound that ignores the listener pause fades in unscaled time, so a time scale of 0
            // does not freeze its fade.
            bool realtime = s->src && s->src->ignoreListenerPause;
            float dt = realtime ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
            s->SetVolume(engine::Mathf::MoveTowards(s->volume_self, target, rate * dt));
        }
        co_yield nullptr;
    }
}

}  // namespace

// ---- PlayingSound -------------------------------------------------------------------

struct PlayingSound::State {
    // Shared by the copies of a handle, so when the sound ends they all become unbound together.
    std::weak_ptr<AudioStream> stream;
    bool allowWarnings = false;
    AudioCallback detach;
    // The last copy gone: its hook leaves the stream, so handles made while polling a long
    // sound do not pile up there.
    ~State() {
        if (auto s = stream.lock()) s->OnStop -= detach;
    }
};

PlayingSound::PlayingSound(const std::shared_ptr<AudioStream>& s) : state_(std::make_shared<State>()) {
    // An idle stream gives an unbound handle. Its allowWarnings stays false, so using it later
    // logs nothing.
    if (!s || !s->playing) return;
    state_->stream = s;
    state_->allowWarnings = true;
    // The hook refers to the state weakly: a strong reference would let the stream's listener list
    // keep the state alive, and its destructor could not remove the hook.
    std::weak_ptr<State> weak = state_;
    state_->detach = AudioCallback([weak] {
        if (auto st = weak.lock()) Detach(*st);
    });
    s->OnStop += state_->detach;
}

void PlayingSound::Detach(State& st) {
    if (auto s = st.stream.lock()) s->OnStop -= st.detach;
    st.stream.reset();
}

void PlayingSound::Dispose() {
    if (state_) Detach(*state_);
}

std::shared_ptr<AudioStream> PlayingSound::stream() const {
    return state_ ? state_->stream.lock() : nullptr;
}
bool PlayingSound::IsBound() const {
    return stream() != nullptr;
}

// Gate for calls that need a live sound: when it answers false they do nothing or return a neutral
// value. The message is logged only for handles that were once bound.
bool PlayingSound::Access() const {
    if (IsBound()) return true;
    if (state_ && state_->allowWarnings)
        AudioControllerBase::LogMessage("Can not access the stream because it is already completed!", false);
    return false;
}

bool PlayingSound::IsPlaying() const {
    auto s = stream();
    return s && s->playing;
}
bool PlayingSound::IsSequence() const {
    auto s = stream();
    return s && s->IsSequence();
}
AudioClipPtr PlayingSound::Clip() const {
    auto s = stream();
    return s && s->src ? s->src->clip : nullptr;
}
float PlayingSound::Length() const {
    auto s = stream();
    return s ? s->GetLength() : 0.1f;
}
bool PlayingSound::IsPaused() const {
    return Access() && stream()->paused;
}
float PlayingSound::Volume() const {
    return Access() ? stream()->volume_self : 1.0f;
}
bool PlayingSound::Mute() const {
    return Access() && stream()->mute_self;
}
bool PlayingSound::Loop() const {
    if (!Access()) return false;
    auto s = stream();
    if (s->sequence_playing) return s->sequence_playing->repeats == -1;
    return s->src && s->src->loop;
}
// For a sequence this is the count still to play, the current pass included, as it drops after
// each pass: 3, then 2, then 1. Negative means endless.
int PlayingSound::Loops() const {
    if (!Access()) return 0;
    auto s = stream();
    if (s->sequence_playing) return s->sequence_playing->repeats;
    return s->src && s->src->loop ? -1 : 0;
}
bool PlayingSound::IgnoreListenerPause() const {
    if (!Access()) return false;
    auto s = stream();
    return s->src && s->src->ignoreListenerPause;
}
float PlayingSound::TimeLeft() const {
    return Access() ? stream()->GetTimeLeft() : 0.1f;
}
float PlayingSound::Time() const {
    if (!Access()) return 0;
    auto s = stream();
    return s->src ? s->src->time() : 0.0f;
}
float PlayingSound::Pitch() const {
    return Access() ? stream()->pitch_self : 1.0f;
}
AudioMixerGroupPtr PlayingSound::MixerGroup() const {
    if (!Access()) return nullptr;
    auto s = stream();
    return s->src ? s->src->outputAudioMixerGroup : nullptr;
}
bool PlayingSound::TryGetSource(engine::AudioSource*& source) const {
    source = nullptr;
    auto s = stream();
    // Gives out only sources on the group's own object; for a sound on a caller's source the
    // result is false and null.
    if (!s || !s->OnPooledSource()) return false;
    source = s->src.get();
    return true;
}

PlayingSound& PlayingSound::Volume(float v) {
    if (Access()) stream()->SetVolume(v < 0 ? 1.0f : v);
    return *this;
}
PlayingSound& PlayingSound::Loop(bool loop) {
    if (Access()) stream()->SetLoops(loop ? -1 : 0);
    return *this;
}
PlayingSound& PlayingSound::Loops(int repetitions) {
    if (Access()) stream()->SetLoops(repetitions);
    return *this;
}
PlayingSound& PlayingSound::Mute(bool mute) {
    if (Access()) stream()->SetMute(mute);
    return *this;
}
PlayingSound& PlayingSound::Pitch(float pitch) {
    if (Access()) stream()->SetPitch(pitch);
    return *this;
}
PlayingSound& PlayingSound::MixerGroup(AudioMixerGroupPtr group) {
    if (Access()) stream()->SetOutputMixerGroup(std::move(group));
    return *this;
}
PlayingSound& PlayingSound::Time(float seconds) {
    if (Access())
        if (auto* src = stream()->src.get()) src->SetTime(seconds);
    return *this;
}
PlayingSound& PlayingSound::FadeVolume(float target, float duration, AudioCallback callback) {
    if (Access()) stream()->SetSmoothVolume(duration, target, std::move(callback));
    return *this;
}
PlayingSound& PlayingSound::Pause(bool paused) {
    if (Access()) stream()->Pause(paused);
    return *this;
}
PlayingSound& PlayingSound::OnComplete(AudioCallback callback) {
    if (!callback) return *this;
    if (auto s = stream()) {
        // An endless sound does not complete by itself, so the listener would wait in vain; the
        // editor reports this, but the listener is still added.
        if (Utils::isEditor() && Loops() < 0)
            AudioControllerBase::LogMessage(AudioStream::wrongOnCompleteSubscribe, true);
        s->OnComplete.push_back(std::move(callback));
    } else {
        NextFrameCall::Add(std::move(callback));  // the sound is already over
    }
    return *this;
}
PlayingSound& PlayingSound::OnStop(AudioCallback callback) {
    if (!callback) return *this;
    if (auto s = stream())
        s->OnStop += std::move(callback);
    else
        NextFrameCall::Add(std::move(callback));
    return *this;
}
void PlayingSound::Stop() const {
    if (auto s = stream()) s->Stop();
}
void PlayingSound::Stop(float fade_duration) const {
    if (auto s = stream()) s->Stop(fade_duration);
}

PlayingSound::operator engine::YieldInstruction() const {
    // The copy keeps the shared state alive during the wait. The wait also lasts while new sounds
    // are refused, so even an unbound handle holds its coroutine until play is allowed again.
    PlayingSound self = *this;
    return engine::WaitWhile([self] { return self.IsBound() || !AudioControllerBase::IsValidPlay(); });
}

bool PlayingSound::operator==(const PlayingSound& other) const {
    auto a = stream(), b = other.stream();
    // Two unbound handles count as equal here, whereas Equals is false whenever the other handle
    // is unbound.
    if (!a && !b) return true;
    return a == b;
}
bool PlayingSound::Equals(const PlayingSound& other) const {
    auto b = other.stream();
    return b && stream() == b;
}
size_t PlayingSound::GetHashCode() const {
    // Follows operator==: unbound handles share the hash of a null pointer. The value changes when
    // the sound ends, so a handle used as a hash key can no longer be found afterwards.
    return std::hash<const AudioStream*>()(stream().get());
}

// ---- AudioStream --------------------------------------------------------------------

std::shared_ptr<AudioStream> AudioStream::Create(engine::AudioSource* source, AudioStreamContainer* group) {
    std::shared_ptr<AudioStream> s(new AudioStream());
    s->src = source;
    s->container = group;
    if (source) source->playOnAwake = false;
    if (group) group->BindStream(s);
    return s;
}

// Tells group sources from a caller's by their game object. Stop() unbinds streams that fail this
// test from the group, while pooled ones stay for reuse.
bool AudioStream::OnPooledSource() const {
    engine::AudioSource* s = src.get();
    return s && container && container->src_parent && s->gameObject() == container->src_parent.get();
}

PlayingSound AudioStream::Play(const AudioHandler& h, bool firstOnly) {
    auto self = shared_from_this();
    engine::AudioSource* s = src.get();
    if (!s) {
        AudioControllerBase::LogMessage("Play is called on null AudioSource", true);
        return PlayingSound::Empty;
    }
    OnComplete = h.complete_action;
    if (Utils::isEditor() && h.repeats < 0 && !h.complete_action.empty())
        AudioControllerBase::LogMessage(wrongOnCompleteSubscribe, true);
    // Listeners and handle hooks left from an earlier sound must not fire for this one.
    OnStop.Clear();
    for (auto& cb : h.stop_action)
        OnStop += cb;

    // Must come before SetPitch, which reads it to decide whether the time scale applies.
    s->ignoreListenerPause = h.ignore_pause;
    s->outputAudioMixerGroup = h.mixer_group;
    SetPitch(h.pitch);
    s->mute = container && container->mute;
    // Must be true before the monitor or sequence starts and before the handle is made:
    // CompleteStream ignores an idle stream, and PlayingSound does not bind to one.
    playing = true;
    paused = false;
    mute_self = false;
    SetVolume(h.volume);

    AudioClipPtr first = h.audio_clips.empty() ? nullptr : h.audio_clips.front();
    // A caller's source may still be playing: stop it, so the position set below holds.
    s->Stop();
    if (firstOnly) {
        s->loop = h.loop;
        s->clip = first;
        float start = 0;
        // A clip without samples has no position to wrap into.
        if (h.start_time > 0 && first && first->length() > 0)
            start = std::fmod(h.start_time, first->length());
        // The start time wraps within the clip: 7 s into a clip of 3 s starts at 1 s. Sequences do
        // not use it.
        s->SetTime(start);
        s->Play();
        // A looping clip has no end to wait for, so it gets no monitor.
        if (!h.loop && h.managed_call_stop) StartSoundStopMonitor();
        LogClip("Play", false);
    } else {
        s->loop = false;
        s->SetTime(0);
        sequence_playing = std::make_shared<AudioSequenceStream>(self, h);
        // Kept to compare after the start: the first step may end the sequence, and a listener may
        // even start another, whose routine must not be overwritten with this finished one.
        auto sequence = sequence_playing;
        if (Debugging()) {
            std::vector<std::string> names;
            for (auto& c : h.audio_clips)
                names.push_back(c ? c->name : "null");
            AudioControllerBase::LogMessage("Playing sequence " + Utils::ConvertToString(names), false);
        }
        auto handle = CoroutineHandler::Start(engine::Enumerator(sequence), false);
        // The first step may already have completed the sequence (clips without samples).
        if (sequence_playing == sequence) sequence_routine = handle;
    }
    return PlayingSound(self);
}

// volume_self keeps the request's own value and the source gets the product: group 0.5, multiplier
// 0.8 and own volume 0.5 give 0.2. Fades and group changes start from volume_self, so the factors
// do not pile up.
void AudioStream::SetVolume(float v) {
    volume_self = v;
    if (auto* s = src.get())
        s->volume = container ? container->volume * container->group_settings.volume_multiplier * v : v;
}

void AudioStream::SetMute(bool m) {
    mute_self = m;
    // Either mute silences the source; lifting the stream's own mute does not lift the group's.
    if (auto* s = src.get()) s->mute = m || (container && container->mute);
}

void AudioStream::SetPitch(float p) {
    pitch_self = p;
    engine::AudioSource* s = src.get();
    if (!s) return;
    // With time scaling, pitch 1 at a time scale of 0.5 plays at 0.5. pitch_self stays unscaled so
    // WaitForEndAudio can recompute the product later.
    bool scaled = container && container->handle_time_scale && !s->ignoreListenerPause;
    s->pitch = scaled ? p * engine::Time::timeScale() : p;
}

void AudioStream::SetLoops(int repetitions) {
    engine::AudioSource* s = src.get();
    // A sequence repeats by its own counter. The source's loop must be off, or the current clip
    // would never end and the next one would never start.
    if (sequence_playing) {
        if (s) s->loop = false;
        sequence_playing->repeats = repetitions;
        return;
    }
    if (repetitions < 0) {
        if (s) s->loop = true;
        // An endless clip has no end to report, so its monitor goes. Turning the loop off again
        // starts a new one.
        KillSoundStopMonitor();
        return;
    }
    if (s) s->loop = false;
    if (repetitions > 1)
        LogClip(
            "Set repetitions not supported for started single play. Try set number of repetitions before "
            "Start "
            "playback.",
            true);
    // With its loop off the clip now ends by itself; without the monitor the stream would stay
    // taken (and "playing") for ever after the clip fell silent.
    StartSoundStopMonitor();
}

void AudioStream::SetOutputMixerGroup(AudioMixerGroupPtr group) {
    if (auto* s = src.get()) s->outputAudioMixerGroup = std::move(group);
}

float AudioStream::GetTimeLeft() const {
    if (!playing) return 0.1f;
    if (sequence_playing) return sequence_playing->length;
    engine::AudioSource* s = src.get();
    if (!s || !s->clip) return 0;
    // A clip of 10 s at position 4 s with pitch 2 has 3 s left. The time scale is not counted.
    return std::max(0.0f, (s->clip->length() - s->time()) / SpeedOf(pitch_self));
}

float AudioStream::GetLength() const {
    if (sequence_playing) return sequence_playing->length;
    engine::AudioSource* s = src.get();
    if (!s || !s->clip) return 0;
    return s->clip->length() / SpeedOf(pitch_self);
}

// Without the whole-sequence search only the clip now on the source is compared; with it, clips
// already played or still to come match too. Letter case is ignored and null clips are skipped.
bool AudioStream::IsPlayingClip(const std::string& clip_name, bool searchInWholeSequence) const {
    if (!playing) return false;
    if (searchInWholeSequence && sequence_playing) {
        for (auto& c : sequence_playing->clips)
            if (c && Utils::EqualsIgnoreCase(c->name, clip_name)) return true;
        return false;
    }
    engine::AudioSource* s = src.get();
    return s && s->clip && Utils::EqualsIgnoreCase(s->clip->name, clip_name);
}

bool AudioStream::IsAttachedTo(const engine::GameObject* object) const {
    engine::AudioSource* s = src.get();
    return s && object && s->gameObject() == object;
}

std::string AudioStream::GetClipName() const {
    engine::AudioSource* s = src.get();
    return s && s->clip ? s->clip->name : "";
}

void AudioStream::StartSoundStopMonitor() {
    if (sound_stop_monitor.IsRunning()) return;
    sound_stop_monitor = {};
    auto handle = CoroutineHandler::Start(SoundStopMonitor(weak_from_this()), false);
    // A clip that has already ended completes in the first step; keep only a live monitor.
    if (handle.IsRunning()) sound_stop_monitor = handle;
}

void AudioStream::KillSoundStopMonitor() {
    sound_stop_monitor.Stop();
    sound_stop_monitor = {};
}

void AudioStream::SetSmoothVolume(float duration, float target, AudioCallback callback) {
    // A new fade replaces the running one, whose callback is then not called.
    smooth_volume_change_action.Stop();
    smooth_volume_change_action = {};
    // A duration of 0 or less sets the volume and runs the callback before this call returns.
    if (duration > 0) {
        auto handle = CoroutineHandler::Start(
            SmoothChangeVolume(weak_from_this(), duration, Clamp01Finite(target), callback), false);
        if (handle.IsRunning()) smooth_volume_change_action = handle;
    } else {
        SetVolume(target);
        if (callback) callback();
    }
}

void AudioStream::Stop(float fade_duration) {
    if (!playing) return;  // an idle stream is left alone
    if (!src) {
        Stop();
        return;
    }
    // A single clip must not end before its fade does: with 0.5 s left, a 2 s fade is cut to 0.5
    // s.
    if (!src->loop) fade_duration = std::min(fade_duration, GetTimeLeft());
    std::weak_ptr<AudioStream> weak = weak_from_this();
    SetSmoothVolume(fade_duration, 0, AudioCallback([weak] {
                        if (auto s = weak.lock()) s->Stop();
                    }));
}

void AudioStream::Stop() {
    if (!playing) return;
    auto keep = weak_from_this().lock();  // a caller's stream may lose its last owner below
    // Fade and sequence routines go first, so neither can change the source or start another clip
    // once the stream is idle.
    smooth_volume_change_action.Stop();
    if (sequence_playing) {
        sequence_routine.Stop();
        sequence_playing.reset();
        sequence_routine = {};
    }
    smooth_volume_change_action = {};
    // Only streams on a caller's source leave the group. This may drop their last owner, so the
    // reference taken above must outlive the call.
    if (!OnPooledSource() && container) container->UnbindStream(this);
    KillSoundStopMonitor();
    // Cleared before the listeners run: a Stop() from one of them returns at once, and the stream
    // can already take a new sound.
    playing = false;
    paused = false;
    if (engine::AudioSource* s = src.get()) {
        // Logged while the clip is still set, since the message contains its name.
        LogClip("Stopped", false);
        s->Stop();
        s->clip = nullptr;
    } else {
        AudioControllerBase::LogMessage("Stop is called on null AudioSource", false);
    }
    // Complete listeners are dropped unheard, because a stopped sound has not completed;
    // CompleteStream takes them out beforehand. Stop listeners come last, when the stream's state
    // is fully reset.
    OnComplete.clear();
    OnStop.InvokeAndClear();
}

void AudioStream::Pause(bool pause) {
    engine::AudioSource* s = src.get();
    if (!s) {
        AudioControllerBase::LogMessage("Pause is called on null AudioSource", true);
        return;
    }
    if (!playing) {
        AudioControllerBase::LogMessage("Pause is called on non-playing AudioStream", true);
        return;
    }
    if (paused == pause) return;
    // WaitForEndAudio reads this flag; without it a source paused at position 0 would pass for a
    // finished one.
    paused = pause;
    if (pause)
        s->Pause();
    else
        s->UnPause();
}

void AudioStream::CompleteStream() {
    if (!playing) return;
    auto keep = weak_from_this().lock();
    std::vector<AudioCallback> taken;
    // Taken out before Stop(), which clears the list. They run after it, so stop listeners hear
    // first and a complete listener may start a new sound on this stream without having it
    // stopped.
    taken.swap(OnComplete);
    LogClip("Completed", false);
    Stop();
    for (auto& cb : taken) {
        // A listener that throws is logged and does not keep the others from being called.
        try {
            cb();
        } catch (const std::exception& e) {
            Utils::LogException(e, "Audio On Complete");
        }
    }
}

void AudioStream::OnGroupVolume(float volume) {
    if (auto* s = src.get()) s->volume = volume_self * volume;
}

void AudioStream::LogClip(const std::string& msg, bool error) const {
    // Errors are logged regardless; other messages only with the debug setting on.
    if (!error && !Debugging()) return;
    engine::AudioSource* s = src.get();
    std::string text = "Audio: " + (s ? s->gameObject()->name() : std::string("source is missing")) + " [" +
                       GetClipName() + "] " + msg;
    if (error)
        engine::Debug::LogError(text);
    else
        engine::Debug::Log(text);
}

// ---- sequences and the end wait -------------------------------------------------------

AudioSequenceStream::AudioSequenceStream(const std::shared_ptr<AudioStream>& s, const AudioHandler& request)
    : stream(s),
      clips(request.audio_clips),
      intervals(request.intervals),
      length(request.CalculateFullLength()),
      repeats(request.repeats) {}

// Each call does one step and leaves in current what to wait for. With clips {a, b} and intervals
// {0, 0.5, 1} a pass is: wait 0, play a, wait 0.5, play b, wait 1. The extra interval comes before
// the repeat or the completion.
bool AudioSequenceStream::MoveNext() {
    current = nullptr;
    auto s = stream.lock();
    if (!s) return false;
    if (delayNow && intervals && index < intervals->size()) {
        float wait = (*intervals)[index];
        // A sound that ignores the pause also counts its gaps in real time, so a time scale of 0
        // does not hold it between clips.
        bool realtime = s->src && s->src->ignoreListenerPause;
        current = realtime ? engine::WaitForSecondsRealtime(wait) : engine::WaitForSeconds(wait);
        // The index has not moved yet; clearing the flag makes the next call play the clip instead
        // of waiting again.
        delayNow = false;
        return true;
    }
    if (index < clips.size()) {
        const AudioClipPtr& clip = clips[index];
        // A null clip is passed over without a wait for its end, but its interval has still been
        // waited.
        if (engine::AudioSource* src = s->src.get(); clip && src) {
            src->clip = clip;
            src->Play();
            current = engine::YieldInstruction(engine::Enumerator(std::make_shared<WaitForEndAudio>(stream)));
        }
        ++index;
        delayNow = true;
        return true;
    }
    // Both 0 and 1 mean that this pass was the last. A count of 3 goes to 2, then 1, and completes
    // after three passes.
    if (repeats == 0 || repeats == 1) {
        s->CompleteStream();
        return false;
    }
    if (repeats > 1) --repeats;  // a negative count repeats without end
    index = 0;
    delayNow = true;
    return true;
}

// Goes back to the first interval and clip; repeats keeps its counted-down value.
void AudioSequenceStream::Reset() {
    index = 0;
    delayNow = true;
}

// True means keep waiting. A lost stream or source ends the wait, so the waiting routine is not
// held for ever.
bool WaitForEndAudio::MoveNext() {
    auto s = stream.lock();
    if (!s) return false;
    engine::AudioSource* src = s->src.get();
    if (!src) return false;
    // Done on each poll, before the pause tests, so a changed time scale reaches a sound that is
    // already playing.
    if (s->container && s->container->handle_time_scale && !src->ignoreListenerPause)
        src->pitch = s->pitch_self * engine::Time::timeScale();
    // Neither a paused stream nor one held by the master pause has ended, even at position 0.
    if (s->paused) return true;
    if (!src->ignoreListenerPause && engine::AudioListener::pause()) return true;
    // A source that is silent but not at position 0 was halted within its clip, so it has not
    // ended yet.
    return src->isPlaying() || src->timeSamples() != 0;
}

}  // namespace framework
