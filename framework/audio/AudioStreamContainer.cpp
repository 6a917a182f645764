/*
 * Runs one audio group: it pools streams, hands out idle ones for new sounds and spreads volume,
 * mute and stop requests over them. Loudness is a product of group multiplier, group volume and
 * the stream's own volume, so a change at group level needs another pass over the pool. Passes
 * that change streams walk a copy of the list, because a stream on a caller's source is listed
 * only while it plays and may leave midway. Stop requests, and playing queries the pool cannot
 * confirm, also go to event listeners.
 */
#include "framework/audio/AudioStreamContainer.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Prefs.h"
#include "engine/core/Routine.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Routines.h"

namespace framework {

namespace {

std::string FloatText(float v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
}

// Moves the volume one step, pushes it to streams and listeners, then waits 0.2 seconds of real
// time, so a fade does not depend on the game's time scale. MoveTowards stops exactly on the
// target, which is why a plain equality test can end the loop.
engine::Routine GroupVolumeFade(AudioStreamContainer* group, float target, float step) {
    for (;;) {
        if (group->volume == target) {
            group->fadeVolumeAction = {};
            co_return;
        }
        group->volume = engine::Mathf::MoveTowards(group->volume, target, step);
        for (auto& s : std::vector(group->elements))
            s->SetVolume(s->volume_self);
        group->OnGroupVolumeChanged.Invoke("Audio group " + group->stream_type_name,
                                           group->group_settings.volume_multiplier * group->volume);
        co_yield engine::WaitForSecondsRealtime(0.2f);
    }
}

}  // namespace

// The preference keys use the member because `name` has already been moved from. They contain the
// group name, so renaming a group leaves its stored volume and mute behind.
AudioStreamContainer::AudioStreamContainer(const AudioGroupSettings& settings, std::string name)
    : stream_type_name(std::move(name)), group_settings(settings) {
    solo_playing = settings.isSoloGroup;
    float stored = engine::PlayerPrefs::GetFloat(settings_volume_pref + stream_type_name, 1.0f);
    // A stored 1.7 becomes 1; NaN is caught separately because it compares false with both bounds.
    volume = std::isfinite(stored) ? engine::Mathf::Clamp01(stored) : 1.0f;
    mute = engine::PlayerPrefs::GetInt(settings_muted_pref + stream_type_name, 0) == 1;
    CreateHolder();
}

void AudioStreamContainer::CreateHolder() {
    engine::GameObject* holder = engine::GameObject::Create("[" + stream_type_name + "] AudioSources");
    engine::DontDestroyOnLoad(holder);
    src_parent = holder;
}

void AudioStreamContainer::BindStream(std::shared_ptr<AudioStream> stream) {
    if (stream) elements.push_back(std::move(stream));
}

void AudioStreamContainer::UnbindStream(const AudioStream* stream) {
    std::erase_if(elements, [stream](const std::shared_ptr<AudioStream>& s) { return s.get() == stream; });
}

// With a multiplier of 0.5, a group volume of 0.8 and a stream volume of 0.5, the source gets 0.2.
// The group volume is an argument because SetVolume calls this before storing the new value.
void AudioStreamContainer::ApplyVolume(float groupVolume) {
    float m = group_settings.volume_multiplier * groupVolume;
    for (auto& s : std::vector(elements))
        if (auto* src = s->src.get()) src->volume = m * s->volume_self;
}

void AudioStreamContainer::SetVolume(float v, bool save_prefs) {
    if (save_prefs) {
        engine::PlayerPrefs::SetFloat(settings_volume_pref + stream_type_name, v);
        NextFrameCall::SavePrefs();
    }
    ApplyVolume(v);
    OnGroupVolumeChanged.Invoke(EventPrefix(), group_settings.volume_multiplier * v);
    volume = v;
}

void AudioStreamContainer::SetVolume(float v, float duration, bool save_prefs) {
    // Written as a negation so that a NaN duration also takes the immediate path and never reaches
    // the division.
    if (!(duration > 0)) {
        SetVolume(v, save_prefs);
        return;
    }
    if (save_prefs) {
        engine::PlayerPrefs::SetFloat(settings_volume_pref + stream_type_name, v);
        NextFrameCall::SavePrefs();
    }
    fadeVolumeAction.Stop();
    fadeVolumeAction = {};
    float target = std::isfinite(v) ? engine::Mathf::Clamp01(v) : 0.0f;
    // The distance covered per tick of 0.2 seconds: from 1 to 0.5 in 2 seconds gives 0.5 / 2 * 0.2
    // = 0.05, so ten steps. The factor must match the wait in GroupVolumeFade.
    float step = std::fabs(volume - target) / duration * 0.2f;
    auto handle = CoroutineHandler::Start(GroupVolumeFade(this, target, step), false);
    // A fade that has already ended cleared the field itself; storing its handle now would put a
    // finished one back.
    if (handle.IsRunning()) fadeVolumeAction = handle;
}

void AudioStreamContainer::Mute(bool param, bool save_prefs) {
    mute = param;
    if (save_prefs) {
        engine::PlayerPrefs::SetInt(settings_muted_pref + stream_type_name, param ? 1 : 0);
        NextFrameCall::SavePrefs();
    }
    // Streams muted on their own are passed over, so unmuting the group does not make them
    // audible.
    for (auto& s : std::vector(elements))
        if (!s->mute_self)
            if (auto* src = s->src.get()) src->mute = param;
    OnGroupMuted.Invoke(param);
}

// Matches a clip anywhere in a stream's sequence. Listeners get the counter by reference, so the
// result is the group's matches plus whatever they add; an empty name returns 0 without asking
// them.
int AudioStreamContainer::StopSound(const std::string& snd_name, float fade_duration) {
    if (snd_name.empty()) return 0;
    AudioControllerBase::LogMessage("StopSound " + snd_name + " with fade " + FloatText(fade_duration),
                                    false);
    int counter = 0;
    for (auto& s : std::vector(elements))
        if (s->IsPlayingClip(snd_name, true)) {
            s->Stop(fade_duration);
            ++counter;
        }
    OnStopSound.Invoke(EventPrefix(), std::optional<std::string>(snd_name), counter);
    return counter;
}

void AudioStreamContainer::StopSounds(float fade_duration) {
    int counter = static_cast<int>(elements.size());
    for (auto& s : std::vector(elements))
        s->Stop(fade_duration);
    OnStopSound.Invoke(EventPrefix(), std::nullopt, counter);
}

// Listeners are asked only when no stream in the pool matches, and a counter above zero then means
// yes.
bool AudioStreamContainer::IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence) {
    if (snd_name.empty()) return false;
    for (auto& s : elements)
        if (s->IsPlayingClip(snd_name, searchInWholeSequence)) return true;
    int counter = 0;
    OnSoundPlayingRequest.Invoke(EventPrefix(), std::optional<std::string>(snd_name), counter);
    return counter > 0;
}

bool AudioStreamContainer::IsSoundPlayingAny() {
    for (auto& s : elements)
        if (s->playing) return true;
    int counter = 0;
    OnSoundPlayingRequest.Invoke(EventPrefix(), std::nullopt, counter);
    return counter > 0;
}

PlayingSound AudioStreamContainer::GetPlaying(const std::string& snd_name) {
    for (auto& s : elements)
        if (s->IsPlayingClip(snd_name, true)) return PlayingSound(s);
    return PlayingSound();
}

std::vector<PlayingSound> AudioStreamContainer::GetAllPlaying() {
    std::vector<PlayingSound> out;
    for (auto& s : elements)
        if (s->playing) out.emplace_back(s);
    return out;
}

std::shared_ptr<AudioStream> AudioStreamContainer::GetEmpty() {
    // Idle streams whose source was destroyed can never play again.
    std::erase_if(elements, [](const std::shared_ptr<AudioStream>& s) { return !s->playing && !s->src; });
    // A caller's source is not handed out for another sound, even if its stream is idle.
    for (auto& s : elements)
        if (!s->playing && s->OnPooledSource()) return s;
    AudioControllerBase::LogMessage("Creating new stream on group " + stream_type_name, false);
    if (Utils::isEditor() && elements.size() > 15) {
        std::string msg = "Too many [" + std::to_string(elements.size()) +
                          "] sound streams are created for " + stream_type_name +
                          " group.\nIt is recommended to take measures to reduce their number.\n" +
                          "List active streams now:\n";
        for (size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->playing && elements[i]->OnPooledSource())
                msg += std::to_string(i) + ". " + elements[i]->GetClipName() + "\n";
        AudioControllerBase::LogMessage(msg, true);
    }
    if (!src_parent) {
        // Someone destroyed the holder: the group gets a new one rather than losing its sound.
        AudioControllerBase::LogMessage(
            "The sources of group " + stream_type_name + " were destroyed; made anew", true);
        CreateHolder();
    }
    auto* source = src_parent->AddComponent<engine::AudioSource>();
    return AudioStream::Create(source, this);
}

// In a solo group, streams with OnComplete listeners are spared and taken off the count: of five
// listed streams, two with such listeners, three get Stop and the event starts with a counter of
// 3.
void AudioStreamContainer::OnPrepareNewSound() {
    if (!solo_playing) return;
    int counter = static_cast<int>(elements.size());
    for (auto& s : std::vector(elements)) {
        if (!s->OnComplete.empty()) {
            --counter;
            AudioControllerBase::LogMessage(
                "[" + stream_type_name + "] Sound " + s->GetClipName() +
                    " cannot be stopped due to SOLO playback, as it has listeners for "
                    "OnComplete.",
                true);
        } else {
            s->Stop(0);
        }
    }
    OnStopSound.Invoke(EventPrefix(), std::nullopt, counter);
}

}  // namespace framework
