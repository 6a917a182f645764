/*
 * Tracks playback state for sound sources and the listener's global volume and pause. Callers
 * assign `clip` directly, so state belongs to `voiceClip_`, the clip last adopted, and the main
 * mutators call Sync first to notice a swap. Play and PlayOneShot then register the source with
 * the current mixer through Enlist. One pause flag covers both the main clip and the one-shots.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Statics.h"

namespace engine {

namespace {
Static<float> g_masterVolume{1.0f};
Static<bool> g_masterPause{false};
}  // namespace

float AudioListener::volume() {
    return *g_masterVolume;
}
// Clamps to 0..1. The comparisons are ordered so that NaN fails `v > 0` and becomes 0.
void AudioListener::SetVolume(float v) {
    *g_masterVolume = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}
bool AudioListener::pause() {
    return *g_masterPause;
}
void AudioListener::SetPause(bool paused) {
    *g_masterPause = paused;
}

void AudioSource::Sync() {
    if (clip == voiceClip_) return;
    voiceClip_ = clip;
    state_ = State::Stopped;
    // One-shots outlive a clip change, so a pause still holding them is kept; with none left the
    // flag is dropped.
    paused_ = !oneShots_.empty() && paused_;
    position_ = 0;
}

void AudioSource::Enlist() {
    if (enlisted_) return;
    // Without a mixer `enlisted_` stays false, so the next Play or PlayOneShot tries again.
    if (AudioMixer* m = AudioMixer::Current()) {
        m->Enlist(this);
        enlisted_ = true;
    }
}

bool AudioSource::Audible() const {
    return ignoreListenerPause || !AudioListener::pause();
}

void AudioSource::Play() {
    Sync();
    if (!voiceClip_) {
        Debug::LogWarning("AudioSource on '" + name() + "': Play without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled source");
        return;
    }
    // Playing or paused sources restart from 0. A stopped one keeps its position, so SetTime(2)
    // followed by Play starts two seconds in.
    if (state_ == State::Playing || paused_) position_ = 0;
    paused_ = false;
    if (voiceClip_->samples() == 0) {
        // Nothing to play: the clip has ended as soon as it began.
        state_ = State::Stopped;
        position_ = 0;
        return;
    }
    state_ = State::Playing;
    Enlist();
}

void AudioSource::Stop() {
    Sync();
    state_ = State::Stopped;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    Sync();
    if (state_ == State::Playing || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Debug::LogWarning("AudioSource on '" + name() + "': PlayOneShot without a clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("AudioSource on '" + name() + "': cannot play a disabled source");
        return;
    }
    // A queued entry counts as playing in isPlaying, so a clip with no samples is never queued.
    if (oneShot->samples() == 0) return;
    Sync();
    paused_ = false;
    oneShots_.push_back({std::move(oneShot), 0.0, volumeScale});
    Enlist();
}

bool AudioSource::isPlaying() const {
    // A const query cannot call Sync, so a swapped clip is treated as stopped here; the time
    // getters return 0 likewise.
    bool clipPlays = state_ == State::Playing && !ClipChanged();
    return (clipPlays || !oneShots_.empty()) && !paused_ && Audible();
}

float AudioSource::time() const {
    if (ClipChanged() || !voiceClip_) return 0.0f;
    return static_cast<float>(position_ / voiceClip_->frequency());
}

void AudioSource::SetTime(float seconds) {
    Sync();
    if (!voiceClip_) return;
    // Positions are in sample frames: 0.5 s at 44100 Hz is frame 22050. NaN and infinity go to 0
    // before the clamp, which cannot order NaN.
    double frames = std::isfinite(seconds) ? static_cast<double>(seconds) * voiceClip_->frequency() : 0.0;
    position_ = std::clamp(frames, 0.0, static_cast<double>(voiceClip_->samples()));
}

int AudioSource::timeSamples() const {
    if (ClipChanged() || !voiceClip_) return 0;
    return std::clamp(static_cast<int>(position_), 0, voiceClip_->samples());
}

void AudioSource::SetTimeSamples(int samples) {
    Sync();
    if (!voiceClip_) return;
    position_ = std::clamp(samples, 0, voiceClip_->samples());
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void RegisterAudioSource() {
    RegisterComponent<AudioSource>("AudioSource", [](auto& t) {
        t.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("loop", &AudioSource::loop)
            .Field("mute", &AudioSource::mute)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    });
    // No fields to list: the listener's volume and pause are globals in this file.
    RegisterComponent<AudioListener>("AudioListener");
}

}  // namespace engine
