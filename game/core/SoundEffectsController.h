#pragma once
// The game's own sound layer: the clip registry (voice clips of the current language plus the
// language-neutral clips), the strictly sequential voice queue the story scripts poll, free
// sound effects and named loops, and the background music. Every player asks the one sound
// switch (StaticParams::isSound) before it starts anything.
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Statics.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/Task.h"
#include "framework/localization/Language.h"
#include "game/core/SoundTrack.h"

namespace game {

// Names of five effect clips.
enum class AuType { coin = 0, bomb = 1, hit = 2, getitem = 3, slide = 4 };
std::string AuTypeName(AuType t);

class SoundEffectsController : public engine::Component {
public:
    static constexpr const char* languageManualPref = "languageManual";
    static constexpr const char* multiLanguagePath = "Sounds/MultiLanguage/";
    static constexpr const char* nonLanguagePath = "Sounds/NonLanguage";

    // Static state, shared by every scene for the whole run.
    static inline engine::Static<std::vector<AudioClipPtr>> list_sound_effects;
    static inline engine::Static<engine::Ref<SoundTrack>> soundTrackNOW;
    static inline engine::Static<engine::Ref<engine::GameObject>> MusicGO;
    static inline engine::Static<std::vector<engine::Ref<SoundTrack>>> list_PlayQueue_SoundTrack;
    static inline engine::Static<std::vector<AudioClipPtr>> list_PlayQueue;

    // Maps a language name to its voice folder and appends that folder's clips.
    static void SwitchLanguage(const std::string& _language);
    static std::string VoiceFolder(const std::string& _language);
    static void LoadFromResources(const std::string& lg);
    static std::string WhatIsTheLanguage();
    // The device language's English name, from the platform when it can tell.
    static std::string DeviceDisplayLanguage();

    // Registry lookups by name: the first containing, a random containing, the last
    // containing, and the last equal (else the first containing).
    static AudioClipPtr SelectSingle(const std::string& _name);
    static AudioClipPtr SelectRandom(const std::string& _name);
    static AudioClipPtr SelectLast(const std::string& _name);
    static AudioClipPtr SelectExact(const std::string& _name);

    // Plays at once beside the queue (and becomes soundTrackNOW).
    static void Play_By_Name(const std::string& _name);
    // Appends to the voice queue; the clip's identity number, or 0 when no clip has the name.
    static int Play_By_Name_Delayed(const std::string& _name);
    static int StopAnd_Play_By_Name_Delayed(const std::string& _name);
    static void StopAll();
    // True while the queue's current track plays the clip with this identity number.
    static bool IsThisClipEnded(int _hashForCheck);
    static void Play_ByType(AuType _auT);
    static void Play_Random_By_Name(const std::string& _name);
    static SoundTrack* StartNextSound(float timePosition, AudioClipPtr _clip);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // A clip asked for by name to play and not found is said once per name: otherwise the
    // child would simply hear nothing. Returns `clip`.
    static AudioClipPtr Reported(AudioClipPtr clip, const std::string& _name);
    // Names in the folder's names.json whose clip did not load, said once per folder.
    static void ReportLostNames(const std::string& folder, const std::vector<AudioClipPtr>& clips);

private:
    static void PlayOneShotAtOrigin(AudioClipPtr clip);
    static void OnTrackStarted(SoundTrack* track) {}
    static void OnTrackCompleted(SoundTrack* track, float offset) {}
    static void OnTrackDestroyed(SoundTrack* track, bool atEndOfSound, float offset, AudioClipPtr clip);
    static void OnLanguageChanged(framework::Language lang);
    // Plays list_PlayQueue line after line, each once the one before has ended.
    static framework::Task<> PlayQueue();
    static inline engine::Static<framework::TaskHandle> queuePlayer_;
    static inline engine::Static<std::set<std::string>> reported_;  // names of missing clips told
    static inline engine::Static<std::string> voiceFolder_;
};

class SFX : public engine::Component {
public:
    struct TalkParams {
        std::string targetName;
        engine::Ref<SoundTrack> track;
    };
    using SFXPlay = engine::Delegate<void(SoundTrack*)>;

    static inline engine::Static<std::vector<TalkParams>> list_loops;
    static inline engine::Static<std::vector<TalkParams>> list_curSfx;
    static framework::SafeEvent<SoundTrack*>& OnSFXStarted();
    static framework::SafeEvent<SoundTrack*>& OnSFXFinished();

    static void Play(const std::string& _clipName, float _volume);
    static void Play(const std::vector<std::string>& _clipName, float _volume);
    static void PlayLoop(const std::string& _clipName, float _volume);
    static void StopLoop(const std::string& _clipName);
    static void StopSingle(const std::string& _clipName);
    static bool IsSFXPlayingNow(const std::string& _clipName);

    void OnDisable() override;

private:
    static void Start(const std::string& targetName, AudioClipPtr clip, float volume, bool loop);
    static void OnTrackDestroyed(SoundTrack* track, bool atEndOfSound, float offset, AudioClipPtr clip);
};

// Endless background music: a random piece of "Sounds/music/" after another.
class SoundMusicController : public engine::Component {
public:
    static constexpr const char* musicPath = "Sounds/music/";
    static inline engine::Static<std::vector<AudioClipPtr>> list_font_music;
    engine::Ref<engine::AudioSource> audioSource;

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace game
