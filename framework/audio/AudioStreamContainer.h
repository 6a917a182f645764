#pragma once
// One audio group: its volume and mute (kept in the preferences), its solo rule and a growing
// pool of streams whose sources live on one persistent object, "[<name>] AudioSources".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/audio/AudioStream.h"
#include "framework/core/Settings.h"
#include "framework/core/Utils.h"

namespace framework {

// Listeners whose exceptions are logged with the group's prefix; the others still run.
template <class... A>
class AudioGroupEvent {
public:
    using Handler = engine::Delegate<void(A...)>;
    AudioGroupEvent& operator+=(Handler h) {
        if (!h) return *this;
        for (auto& x : list_)
            if (x == h) return *this;
        list_.push_back(std::move(h));
        return *this;
    }
    AudioGroupEvent& operator-=(const Handler& h) {
        for (auto it = list_.begin(); it != list_.end(); ++it)
            if (*it == h) {
                list_.erase(it);
                break;
            }
        return *this;
    }
    void Invoke(const std::string& prefix, A... args) {
        if (list_.empty()) return;
        auto snapshot = list_;
        for (auto& h : snapshot) {
            if (h.IsTargetDead()) continue;
            try {
                h(args...);
            } catch (const std::exception& e) {
                Utils::LogException(e, prefix);
            }
        }
    }
    int Count() const { return static_cast<int>(list_.size()); }

private:
    std::vector<Handler> list_;
};

class AudioStreamContainer {
public:
    static constexpr const char* settings_volume_pref = "zunogroupvolume";
    static constexpr const char* settings_muted_pref = "zunogroupmuted";
    // `snd_name` is empty when the question is about any sound; listeners add to `counter`.
    using CounterEvent = AudioGroupEvent<const std::optional<std::string>&, int&>;

    AudioStreamContainer(const AudioGroupSettings& settings, std::string name);
    AudioStreamContainer(const AudioStreamContainer&) = delete;
    AudioStreamContainer& operator=(const AudioStreamContainer&) = delete;

    int StopSound(const std::string& snd_name, float fade_duration);
    void StopSounds(float fade_duration);
    void Release() { StopSounds(0); }
    bool IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence);
    bool IsSoundPlayingAny();
    // The first stream whose sound includes a clip of that name; a detached handle if none.
    PlayingSound GetPlaying(const std::string& snd_name);
    std::vector<PlayingSound> GetAllPlaying();
    std::shared_ptr<AudioStream> GetEmpty();
    void OnPrepareNewSound();
    void BindStream(std::shared_ptr<AudioStream> stream);
    void UnbindStream(const AudioStream* stream);

    void Mute(bool param, bool save_prefs);
    bool IsMuted() const { return mute; }
    bool IsMusicLike() const { return group_settings.isMusicLike; }
    float Volume() const { return volume; }
    void Volume(float value) { SetVolume(value, false); }
    void SetVolume(float volume, bool save_prefs);
    void SetVolume(float volume, float duration, bool save_prefs);
    float VolumeMultiplierForStreams() const { return volume * group_settings.volume_multiplier; }
    bool Solo() const { return solo_playing; }
    void Solo(bool value) { solo_playing = value; }
    bool HandleTimeScale() const { return handle_time_scale; }
    void HandleTimeScale(bool value) { handle_time_scale = value; }

    std::string stream_type_name;
    AudioGroupSettings group_settings;
    engine::Ref<engine::GameObject> src_parent;
    std::vector<std::shared_ptr<AudioStream>> elements;
    float volume = 1.0f;
    bool mute = false;
    bool solo_playing = false;
    bool handle_time_scale = false;
    engine::RoutineHandle fadeVolumeAction;

    CounterEvent OnSoundPlayingRequest;
    CounterEvent OnStopSound;
    AudioGroupEvent<float> OnGroupVolumeChanged;
    SafeEvent<bool> OnGroupMuted;

private:
    friend class AudioStream;
    void CreateHolder();
    void ApplyVolume(float groupVolume);
    std::string EventPrefix() const { return "Audio group " + stream_type_name; }
};

}  // namespace framework
