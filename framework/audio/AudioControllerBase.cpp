/*
 * Starts sounds by clip or by name and controls the master volume, the pause and the stream
 * groups. The shared state is built on first use by S(), which reads the stored volume, creates
 * the groups from the settings and subscribes to scene loading. The Play overloads only prepare an
 * AudioHandler; the caller sets group, volume and loop on it and then calls Start. Stopping,
 * muting and queries go to the groups, picked by index or by whether they are music-like. A scene
 * change stops the groups that are not music-like and closes a flag that IsValidPlay reports until
 * loading is far enough along.
 */
#include "framework/audio/AudioControllerBase.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/core/Statics.h"
#include "framework/ads/AdsInterop.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationManager.h"
#include "framework/scenes/SceneLoaderBase.h"

namespace framework {

namespace {

// The position in `groups` is the group id used by GetGroup and the handlers. The groups are owned
// here and added only in Start, so the raw pointers handed out stay good as long as this state
// lives.
struct AudioServiceState {
    bool valid_play = true;
    std::vector<std::unique_ptr<AudioStreamContainer>> groups;
    int progressListener = 0;
};

engine::Static<std::shared_ptr<AudioServiceState>> g_state;

// The release comes first: it goes through S(), so the state exists by the time the flag is
// written.
void SceneChangeRelease() {
    AudioControllerBase::ReleaseLeaveMusic();
    (*g_state)->valid_play = false;
}

void Start(AudioServiceState& s) {
    s.valid_play = true;
    float stored = engine::PlayerPrefs::GetFloat(AudioControllerBase::main_volume_settings_pref, 1.0f);
    // A stored value that is NaN or infinite falls back to full volume instead of reaching the
    // listener.
    float master = std::isfinite(stored) ? stored : 1.0f;
    engine::AudioListener::SetVolume(master);
    engine::AudioListener::SetPause(false);
    // Ads count as muted just above zero too: a master of 0.005 mutes them, 0.01 does not.
    // SetVolume uses the same limit.
    AdsInterop::SetMuteSounds(master < 0.01f);
    const auto& groups = ZunoSettings::settings().audio_groups;
    for (size_t i = 0; i < groups.size(); ++i)
        s.groups.push_back(std::make_unique<AudioStreamContainer>(
            groups[i], AudioGroupSettings::GetDefaultNameGroup(static_cast<int>(i))));
    SceneLoaderBase::OnScreenObscured() += AudioCallback(&SceneChangeRelease);
    // Playing is allowed again in the second half of a load: a report of 0.3 keeps the flag false,
    // 0.8 sets it true, and exactly 0.5 is still false. The callback tests g_state itself instead
    // of calling S(), so a late report does not create the state anew.
    s.progressListener = SceneLoaderBase::AddLoadProgressListener([](float percent) {
        if (*g_state) (*g_state)->valid_play = percent > 0.5f;
    });
}

AudioServiceState& S() {
    if (!*g_state) {
        *g_state = std::make_shared<AudioServiceState>();
        // Runs after g_state is assigned, so anything in Start that came back to S() would find
        // the state instead of starting it a second time.
        Start(**g_state);
    }
    return **g_state;
}

// Reads a pause length, ignoring spaces and tabs around it. The whole remaining text must be a
// number: " +1.5 " gives 1.5, while "1.5s" and blank text are refused. On failure `out` is left as
// it was.
bool ParsePause(const std::string& text, float& out) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    size_t e = text.find_last_not_of(" \t");
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (*first == '+') ++first;
    float v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // A pause that never ends (or is no number) would hold the sequence for ever.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + names[i];
    return out;
}

}  // namespace

// ---- factories ----------------------------------------------------------------------

AudioHandler AudioControllerBase::Play(const std::vector<AudioClipPtr>& clip) {
    // Called for its side effect: the volume, groups and scene callbacks are in place before the
    // first handler is made.
    S();
    if (clip.empty()) {
        LogMessage("ArgumentNull - AudioClips can not be empty!", true);
        // Callers in this file chain settings onto the result without checking it, so an empty
        // handler is returned after the error.
        return AudioHandler();
    }
    return AudioHandler(clip);
}

// Builds a queue from names, in which an entry starting with PAUSE is a wait rather than a sound.
// With PAUSE "1", "a", PAUSE "0.5", "b", PAUSE "2", and both sounds found, the clips are a and b
// and the intervals 1, 0.5 and 2: one before each clip and a last one after the end.
AudioHandler AudioControllerBase::Play(const std::vector<std::string>& sound) {
    S();
    if (sound.empty()) {
        LogMessage("ArgumentNull - Audio clip names can not be empty!", true);
        return AudioHandler();
    }
    // A single name is looked up directly, so a PAUSE prefix has no special meaning here, and a
    // sound that is not found gives an empty handler without the queue's error message.
    if (sound.size() == 1) {
        AudioClipPtr clip = LocalizationManager::GetSound(sound.front());
        return clip ? AudioHandler({clip}) : AudioHandler();
    }
    float pending = 0;
    std::vector<AudioClipPtr> clips;
    std::vector<float> pauses;
    for (const std::string& name : sound) {
        if (name.rfind(PAUSE, 0) == 0) {
            float v = 0;
            // Pauses in a row add up, and one that can't be parsed adds nothing.
            if (ParsePause(name.substr(std::char_traits<char>::length(PAUSE)), v)) pending += v;
            continue;
        }
        AudioClipPtr clip = LocalizationManager::GetSound(name);
        if (!clip) continue;  // its pause carries over to the next clip found
        // Stored even when it is 0, so that pauses[i] stays the wait before clips[i].
        pauses.push_back(pending);
        clips.push_back(std::move(clip));
        pending = 0;
    }
    if (clips.empty()) {
        LogMessage("No sound was found for a queue! Sound Names: " + JoinNames(sound), true);
        return AudioHandler();
    }
    // A pause after the last clip has no clip to go with, so it becomes one extra interval at the
    // end.
    if (pending > 0) pauses.push_back(pending);
    AudioHandler h(std::move(clips));
    h.intervals = std::move(pauses);
    return h;
}

AudioHandler AudioControllerBase::PlayRandom(const std::vector<std::string>& sound) {
    // Play reports the empty list; going on would draw from an empty range and index into nothing.
    if (sound.empty()) return Play(sound);
    size_t i = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sound.size())));
    // The min keeps the index inside the list even if Range returned its upper bound. The drawn
    // entry is played as a single name.
    return Play(std::vector<std::string>{sound[std::min(i, sound.size() - 1)]});
}

AudioHandler AudioControllerBase::PlayRandom(const std::vector<AudioClipPtr>& clip) {
    if (clip.empty()) return Play(clip);
    size_t i = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clip.size())));
    return Play(std::vector<AudioClipPtr>{clip[std::min(i, clip.size() - 1)]});
}

// Group 2 is the one AudioToggle mutes for Music. The caller gets a sound that has already been
// started, not a handler to configure further.
PlayingSound AudioControllerBase::PlayMusic(const std::string& name, float volume, bool loop) {
    return Play(std::vector<std::string>{name})
        .Group(2)
        .Volume(volume)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

PlayingSound AudioControllerBase::PlayMusic(AudioClipPtr clip, float volume, bool loop) {
    return Play(std::vector<AudioClipPtr>{std::move(clip)})
        .Group(2)
        .Volume(volume)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

PlayingSound AudioControllerBase::PlayVoice(const std::string& snd_name, float volume_override, bool loop) {
    return Play(std::vector<std::string>{snd_name})
        .Group(1)
        .Volume(volume_override)
        .AllowDuplicate(false)
        .Loop(loop)
        .Start();
}

// ---- master volume and pause --------------------------------------------------------

void AudioControllerBase::SetVolume(float volume, bool save_prefs) {
    S();
    engine::AudioListener::SetVolume(volume);
    // Without save_prefs only the listener changes: the stored volume and the ads' mute state keep
    // their earlier values, and the next run starts from the stored one.
    if (save_prefs) {
        engine::PlayerPrefs::SetFloat(main_volume_settings_pref, volume);
        // Saved like the group keys, so a sound-off choice survives the game being killed.
        NextFrameCall::SavePrefs();
        AdsInterop::SetMuteSounds(volume < 0.01f);
    }
}

float AudioControllerBase::GetVolume() {
    S();
    return engine::AudioListener::volume();
}

void AudioControllerBase::Pause(bool param) {
    S();
    engine::AudioListener::SetPause(param);
}

bool AudioControllerBase::IsPaused() {
    S();
    return engine::AudioListener::pause();
}

void AudioControllerBase::SetSoundsVolume(float volume, bool save_prefs) {
    for (auto* g : GetGroups(false))
        g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::SetMusicVolume(float volume, bool save_prefs) {
    for (auto* g : GetGroups(true))
        g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::MuteAllStreams(bool mute, bool save_prefs) {
    for (auto* g : GetGroups())
        g->Mute(mute, save_prefs);
}

// Needs both a master volume other than exactly 0 and at least one group that is not muted, so
// with no groups defined the answer is false.
bool AudioControllerBase::IsEnabledSounds() {
    if (GetVolume() == 0.0f) return false;
    for (auto* g : GetGroups())
        if (!g->IsMuted()) return true;
    return false;
}

// ---- stopping -----------------------------------------------------------------------

int AudioControllerBase::StopSound(const std::string& snd_name, float fade_duration) {
    // Sums what the groups report, as the same sound may be playing in more than one of them.
    int total = 0;
    for (auto* g : GetGroups())
        total += g->StopSound(snd_name, fade_duration);
    return total;
}

// With leave_music the music-like groups play on; otherwise all groups stop. Either way there is
// no fade.
void AudioControllerBase::Release(bool leave_music) {
    if (leave_music) {
        ReleaseLeaveMusic();
        return;
    }
    for (auto* g : GetGroups())
        g->StopSounds(0);
}

void AudioControllerBase::ReleaseLeaveMusic() {
    for (auto* g : GetGroups(false))
        g->StopSounds(0);
}

void AudioControllerBase::ReleaseOnChangeScene(bool enabled) {
    // Start subscribes the callback itself, so it has to run before the change below; otherwise
    // switching this off before the first use of audio would be undone later.
    S();
    // Taken off before it is added, so enabling twice still leaves one subscription. The load
    // progress listener is not touched and goes on updating valid_play.
    SceneLoaderBase::OnScreenObscured() -= AudioCallback(&SceneChangeRelease);
    if (enabled) SceneLoaderBase::OnScreenObscured() += AudioCallback(&SceneChangeRelease);
}

// ---- groups and queries -------------------------------------------------------------

AudioStreamContainer* AudioControllerBase::GetGroup(int index) {
    auto& groups = S().groups;
    // The sign is tested before the cast to size_t. A bad index is logged and gives null, which
    // callers have to check for.
    if (index < 0 || static_cast<size_t>(index) >= groups.size()) {
        LogMessage("There is no audio group with id " + std::to_string(index) + ": the settings define " +
                       std::to_string(groups.size()) + " (audio_groups)",
                   true);
        return nullptr;
    }
    return groups[static_cast<size_t>(index)].get();
}

std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups() {
    std::vector<AudioStreamContainer*> out;
    for (auto& g : S().groups)
        out.push_back(g.get());
    return out;
}

// Splits the groups by their own IsMusicLike answer, not by index, so the volume and release calls
// built on it follow how each group is set up.
std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups(bool music_like) {
    std::vector<AudioStreamContainer*> out;
    for (auto& g : S().groups)
        if (g->IsMusicLike() == music_like) out.push_back(g.get());
    return out;
}

AudioClipPtr AudioControllerBase::GetSound(const std::string& snd_name) {
    return LocalizationManager::GetSound(snd_name);
}

bool AudioControllerBase::IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence) {
    for (auto* g : GetGroups())
        if (g->IsSoundPlaying(snd_name, searchInWholeSequence)) return true;
    return false;
}

bool AudioControllerBase::IsValidPlay() {
    AudioServiceState& s = S();
    // This query can also change the state. If the screen was obscured but no load is running, no
    // progress report may come to reopen the flag, and it would stay false; so it is set back
    // here.
    if (!s.valid_play && !SceneLoaderBase::IsLoadingLevel()) s.valid_play = true;
    return s.valid_play;
}

std::string AudioControllerBase::logTag() {
    return Utils::isEditor() ? "<color=#9200E1><b>Audio ► </b></color>" : "Audio ► ";
}

// Errors are logged whatever the settings say; other messages need audio_controller_debug.
void AudioControllerBase::LogMessage(const std::string& msg, bool error) {
    if (error)
        engine::Debug::LogError(logTag() + msg);
    else if (ZunoSettings::settings().audio_controller_debug)
        engine::Debug::Log(logTag() + msg);
}

// ---- the facade by StreamGroup ------------------------------------------------------

float AudioController::GetGroupVolume(StreamGroup group) {
    // A missing group reads as silent here, and in StopSound and IsSoundPlaying below as nothing
    // stopped and nothing playing.
    auto* g = GetGroup(group);
    return g ? g->Volume() : 0.0f;
}

void AudioController::SetStreamsVolume(StreamGroup group, float volume) {
    if (auto* g = GetGroup(group)) g->Volume(volume);
}

void AudioController::MuteStreams(StreamGroup group, bool param, bool save_settings) {
    if (auto* g = GetGroup(group)) g->Mute(param, save_settings);
}

int AudioController::StopSound(const std::string& snd_name, StreamGroup group) {
    auto* g = GetGroup(group);
    return g ? g->StopSound(snd_name, 0) : 0;
}

void AudioController::Release(StreamGroup group) {
    if (auto* g = GetGroup(group)) g->StopSounds(0);
}

bool AudioController::IsSoundPlaying(const std::string& snd_name, StreamGroup group) {
    auto* g = GetGroup(group);
    return g && g->IsSoundPlaying(snd_name, false);
}

// The group's enum value is used directly as its index, so the order of StreamGroup has to match
// audio_groups. Unlike PlayMusic and PlayVoice, this leaves the handler's duplicate setting alone.
PlayingSound AudioController::PlaySound(AudioClipPtr clip, StreamGroup group, float volume_override,
                                        bool loop) {
    return Play(std::vector<AudioClipPtr>{std::move(clip)})
        .Group(static_cast<int>(group))
        .Volume(volume_override)
        .Loop(loop)
        .Start();
}

PlayingSound AudioController::PlaySound(const std::string& snd_name, StreamGroup group, float volume_override,
                                        bool loop) {
    return Play(std::vector<std::string>{snd_name})
        .Group(static_cast<int>(group))
        .Volume(volume_override)
        .Loop(loop)
        .Start();
}

PlayingSound AudioController::PlaySound(const std::vector<AudioClipPtr>& clips, StreamGroup group,
                                        const std::vector<float>& intervals, float volume_override,
                                        bool loop) {
    return Play(clips)
        .Group(static_cast<int>(group))
        .Volume(volume_override)
        .Loop(loop)
        .Intervals(intervals)
        .Start();
}

PlayingSound AudioController::PlaySound(const std::vector<std::string>& snd_name, StreamGroup group,
                                        float interval, float volume_override, bool loop) {
    AudioHandler h = Play(snd_name);
    h.Group(static_cast<int>(group)).Volume(volume_override).Loop(loop);
    // One value is passed per given name, PAUSE entries included: three names with an interval of
    // 0.5 pass 0.5 three times. With 0 or less, the intervals Play worked out from the PAUSE
    // entries stay as they are. This has to come before Start, which is why the chain is split.
    if (interval > 0) h.AddIntervals(std::vector<float>(snd_name.size(), interval));
    return h.Start();
}

}  // namespace framework
