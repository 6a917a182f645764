#pragma once
// The audio service: the groups of the settings (`audio_groups`; FX, VOICE, MUSIC by default),
// the master volume and pause of the engine's output, play-request factories, and the rules
// around scene switches (non-music sounds stop when the screen is covered; new sounds are
// refused until the next scene has loaded far enough). Started on first use.
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/audio/AudioHandler.h"
#include "framework/audio/AudioStreamContainer.h"

namespace framework {

enum class StreamGroup { FX = 0, VOICE = 1, MUSIC = 2 };

class AudioControllerBase {
public:
    static constexpr const char* main_volume_settings_pref = "ZunoMainVolume";
    static constexpr const char* PAUSE = "||";

    // Play requests (unstarted). A name list may hold pause entries "||<seconds>".
    static AudioHandler Play(const std::vector<AudioClipPtr>& clip);
    static AudioHandler Play(const std::vector<std::string>& sound);
    static AudioHandler PlayRandom(const std::vector<std::string>& sound);
    static AudioHandler PlayRandom(const std::vector<AudioClipPtr>& clip);
    // `Play({"a", "b"})`: a braced list of names (two names would otherwise also read as an
    // iterator pair).
    static AudioHandler Play(std::initializer_list<std::string> sound) {
        return Play(std::vector<std::string>(sound));
    }
    static AudioHandler PlayRandom(std::initializer_list<std::string> sound) {
        return PlayRandom(std::vector<std::string>(sound));
    }
    static PlayingSound PlayMusic(const std::string& name, float volume, bool loop);
    static PlayingSound PlayMusic(AudioClipPtr clip, float volume, bool loop);
    static PlayingSound PlayVoice(const std::string& snd_name, float volume_override, bool loop);

    // Master volume (kept in the preferences when saved) and pause of the engine's output.
    static void SetVolume(float volume, bool save_prefs);
    static float GetVolume();
    static void Mute(bool main_mute, bool save_prefs) { SetVolume(main_mute ? 0.0f : 1.0f, save_prefs); }
    static bool IsMuted() { return GetVolume() == 0.0f; }
    static void Pause(bool param);
    static bool IsPaused();

    static void SetSoundsVolume(float volume, bool save_prefs);
    static void SetMusicVolume(float volume, bool save_prefs);
    static void MuteAllStreams(bool mute, bool save_prefs);
    static void EnableSounds(bool enable, bool save_prefs) { MuteAllStreams(!enable, save_prefs); }
    static bool IsEnabledSounds();

    static int StopSound(const std::string& snd_name) { return StopSound(snd_name, 0); }
    static int StopSound(const std::string& snd_name, float fade_duration);
    static void Release(bool leave_music);
    static void ReleaseLeaveMusic();
    // Whether sounds stop when a scene switch covers the screen (on by default).
    static void ReleaseOnChangeScene(bool enabled);

    // The group with that id; null (with an error) for an id the settings do not define.
    static AudioStreamContainer* GetGroup(int index);
    static std::vector<AudioStreamContainer*> GetGroups();
    static std::vector<AudioStreamContainer*> GetGroups(bool music_like);
    static AudioClipPtr GetSound(const std::string& snd_name);
    static bool IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence);
    static bool IsValidPlay();

    static void LogMessage(const std::string& msg, bool error = false);
    static std::string logTag();
};

// The facade keyed by StreamGroup.
class AudioController : public AudioControllerBase {
public:
    using AudioControllerBase::GetGroup;
    using AudioControllerBase::IsSoundPlaying;
    using AudioControllerBase::Release;
    using AudioControllerBase::StopSound;

    static AudioStreamContainer* GetGroup(StreamGroup group) {
        return AudioControllerBase::GetGroup(static_cast<int>(group));
    }
    static float GetGroupVolume(StreamGroup group);
    static void SetStreamsVolume(StreamGroup group, float volume);
    static void MuteStreams(StreamGroup group, bool param, bool save_settings);
    static int StopSound(const std::string& snd_name, StreamGroup group);
    static void Release(StreamGroup group);
    static bool IsSoundPlaying(const std::string& snd_name, StreamGroup group);
    static PlayingSound PlaySound(AudioClipPtr clip, StreamGroup group, float volume_override, bool loop);
    static PlayingSound PlaySound(const std::string& snd_name, StreamGroup group, float volume_override,
                                  bool loop);
    static PlayingSound PlaySound(const std::vector<AudioClipPtr>& clips, StreamGroup group,
                                  const std::vector<float>& intervals, float volume_override, bool loop);
    static PlayingSound PlaySound(const std::vector<std::string>& snd_name, StreamGroup group, float interval,
                                  float volume_override, bool loop);
};

class AudioHandlerExtensions {
public:
    static AudioStreamContainer* Container(StreamGroup group) { return AudioController::GetGroup(group); }
    static AudioHandler& Group(AudioHandler& handler, StreamGroup group) {
        return handler.Group(static_cast<int>(group));
    }
    static AudioHandler& SetGroup(AudioHandler& handler, StreamGroup group) { return Group(handler, group); }
};

}  // namespace framework
