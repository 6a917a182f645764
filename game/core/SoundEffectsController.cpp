/*
 * Finds clips by name in one shared registry and plays them as voice lines, effects or music.
 * Loading a language appends its voice clips and then the neutral ones, so registry order decides
 * which clip a lookup meets first. The play calls resolve a name with a Select function, pass the
 * result through Reported so that a miss is logged once, and hand the clip to SoundTrack if sound
 * is on. Voice tracks, single effects and loops are kept in static lists that outlive a scene;
 * destroy events take finished voices and single effects out again. Awake fills the registry, so
 * it must run before a name is played.
 */
#include "game/core/SoundEffectsController.h"

#include "framework/core/Routines.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Resources.h"
#include "engine/core/Text.h"
#include "engine/platform/NativeBridge.h"
#include "framework/localization/LocalizationManager.h"
#include "game/core/StaticParams.h"

namespace game {

using engine::Ref;

// The result is a search fragment rather than a full clip name: Play_ByType gives it to
// SelectSingle, which accepts a clip whose name merely contains it.
std::string AuTypeName(AuType t) {
    switch (t) {
        case AuType::coin:
            return "coin";
        case AuType::bomb:
            return "bomb";
        case AuType::hit:
            return "hit";
        case AuType::getitem:
            return "getitem";
        case AuType::slide:
            return "slide";
    }
    return "";
}

// ---- registry ---------------------------------------------------------------------------

std::string SoundEffectsController::VoiceFolder(const std::string& _language) {
    static const std::pair<const char*, const char*> table[] = {
        {"Russian", "Russian"},    {"Kazakh", "Russian"},        {"Ukrainian", "Russian"},
        {"Belarusian", "Russian"}, {"Turkmen", "Russian"},       {"Karakalpak", "Russian"},
        {"Kirgisian", "Russian"},  {"Uzbek", "Russian"},         {"German", "German"},
        {"French", "French"},      {"Hindi", "Hindi"},           {"Polish", "Polish"},
        {"Italian", "Italian"},    {"Chinese", "Chinese"},       {"Spanish", "Spanish"},
        {"Catalan", "Spanish"},    {"Indonesian", "Indonesian"}, {"Malay", "Indonesian"},
        {"Arabic", "Arabic"},      {"Portuguese", "Portuguese"},
    };
    // The match is on the whole name and is case-sensitive. "Kazakh" gives "Russian" and "Malay"
    // gives "Indonesian", while a name outside the table, such as "Japanese", falls through to
    // "English".
    for (auto& [name, folder] : table)
        if (_language == name) return folder;
    return "English";
}

// Only appends to the registry. A caller that wants the old language gone has to clear
// list_sound_effects first, as OnLanguageChanged does.
void SoundEffectsController::SwitchLanguage(const std::string& _language) {
    std::string folder = VoiceFolder(_language);
    // The menu may offer a language whose voices are not made yet: the story then speaks
    // English rather than nothing at all.
    if (folder != "English" &&
        engine::Resources::LoadAll<engine::AudioClip>(std::string(multiLanguagePath) + folder).empty()) {
        engine::Debug::LogWarning("Sounds: no voice lines for " + _language + " in " + multiLanguagePath +
                                  folder + "; the English voices speak instead");
        folder = "English";
    }
    LoadFromResources(folder);
}

void SoundEffectsController::ReportLostNames(const std::string& path,
                                             const std::vector<AudioClipPtr>& clips) {
    auto& store = engine::Resources::Store();
    std::string folder = path;
    // Callers pass folders with and without a trailing slash. Trimming gives one form for both the
    // path and the key in reported_, so a folder is not reported twice under two spellings.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    std::set<std::string> have;
    for (auto& clip : clips)
        have.insert(clip->name);
    std::string lost;
    int count = 0;
    // The count runs on past three while only the first three names are spelled out. With five
    // lost clips the message says 5, quotes three and ends with an ellipsis.
    for (auto& [stem, name] : store.FolderNames(store.Root() / folder))
        if (!have.count(name) && ++count <= 3)
            lost +=
                (lost.empty() ? "\"" : ", \"") + engine::Excerpt(name) + "\" (" + engine::Excerpt(stem) + ")";
    if (count && reported_->insert(folder + "/names.json").second)
        engine::Debug::LogWarning("Sounds: " + folder + "/names.json names " + std::to_string(count) +
                                  " clip(s) that are missing or damaged: " + lost +
                                  (count > 3 ? "\u2026" : ""));
}

// The voice folder goes in before the neutral folder. Front-to-back searches (SelectSingle)
// therefore meet voice clips first, and back-to-front searches (SelectLast, SelectExact) meet the
// neutral clips of the newest load first.
void SoundEffectsController::LoadFromResources(const std::string& lg) {
    auto& registry = *list_sound_effects;
    *voiceFolder_ = std::string(multiLanguagePath) + lg;
    for (const std::string& folder : {*voiceFolder_, std::string(nonLanguagePath)}) {
        auto clips = engine::Resources::LoadAll<engine::AudioClip>(folder);
        // A clip the list names but that did not load would be silent when its line comes.
        ReportLostNames(folder, clips);
        // Clips with "music" in their name stay out of the registry, so no effect or voice lookup
        // can return one. SoundMusicController keeps its own list with the opposite test.
        for (auto& clip : clips)
            if (clip->name.find("music") == std::string::npos) registry.push_back(clip);
    }
}

AudioClipPtr SoundEffectsController::Reported(AudioClipPtr clip, const std::string& _name) {
    // A found clip returns before the insert, so only misses enter reported_. The first miss of a
    // name is inserted and logged below; a second miss of the same name fails to insert and
    // returns null silently.
    if (clip || !reported_->insert(_name).second) return clip;
    std::string where = "the loaded sounds";
    // The folder is empty until LoadFromResources has run once, and then there is no path to name
    // in the message.
    if (!voiceFolder_->empty()) {
        where = *voiceFolder_ + " or " + nonLanguagePath;
        // Clip files carry safe names; names such as "hp - 13 " are only in the folder's list.
        std::error_code ec;
        const auto names = engine::Resources::Store().Root() / *voiceFolder_ / "names.json";
        if (!std::filesystem::exists(names, ec)) where += " (" + names.string() + " is missing)";
    }
    engine::Debug::LogWarning("Sounds: no clip \"" + engine::Excerpt(_name) + "\" in " + where +
                              "; nothing plays");
    return clip;
}

// Takes the saved choice first, then the engine's name for the system language. Unlike
// DeviceDisplayLanguage it neither asks the native bridge nor folds the two Chinese variants into
// one name.
std::string SoundEffectsController::WhatIsTheLanguage() {
    if (engine::PlayerPrefs::HasKey(languageManualPref))
        return engine::PlayerPrefs::GetString(languageManualPref);
    return engine::SystemLanguageName(engine::Application::systemLanguage());
}

std::string SoundEffectsController::DeviceDisplayLanguage() {
    // A phone reports its locale's display name through the native bridge when the class is
    // there; otherwise the device language the engine read from the locale.
    if (engine::Application::platform() == engine::RuntimePlatform::Android &&
        engine::NativeBridge::HasClass("java.util.Locale")) {
        try {
            std::string name = engine::NativeBridge::FindClass("java.util.Locale")
                                   .CallStaticString("getDisplayLanguage", {std::string("US")});
            // An empty answer or a bridge exception is not final: both carry on to the engine's
            // own language below.
            if (!name.empty()) return name;
        } catch (const engine::NativeBridgeException& e) {
            engine::Debug::LogWarning(std::string("SoundEffectsController: device language: ") + e.what());
        }
    }
    engine::SystemLanguage l = engine::Application::systemLanguage();
    // VoiceFolder knows only "Chinese", so both script variants must be reduced to that name or
    // they would get the English voices.
    if (l == engine::SystemLanguage::ChineseSimplified || l == engine::SystemLanguage::ChineseTraditional)
        return "Chinese";
    return engine::SystemLanguageName(l);
}

AudioClipPtr SoundEffectsController::SelectSingle(const std::string& _name) {
    for (auto& c : *list_sound_effects)
        if (c->name.find(_name) != std::string::npos) return c;
    return nullptr;
}

// Gathers all matches before drawing, so each matching entry has the same chance. Range leaves out
// its upper bound: three matches give index 0, 1 or 2.
AudioClipPtr SoundEffectsController::SelectRandom(const std::string& _name) {
    std::vector<AudioClipPtr> found;
    for (auto& c : *list_sound_effects)
        if (c->name.find(_name) != std::string::npos) found.push_back(c);
    if (found.empty()) return nullptr;
    return found[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(found.size())))];
}

AudioClipPtr SoundEffectsController::SelectLast(const std::string& _name) {
    auto& registry = *list_sound_effects;
    for (auto it = registry.rbegin(); it != registry.rend(); ++it)
        if ((*it)->name.find(_name) != std::string::npos) return *it;
    return SelectSingle(_name);
}

// Prefers an equal name to a containing one. With "hit_big" before "hit" in the registry, asking
// for "hit" returns "hit", where SelectSingle would return "hit_big". Among equal names the latest
// loaded wins.
AudioClipPtr SoundEffectsController::SelectExact(const std::string& _name) {
    auto& registry = *list_sound_effects;
    for (auto it = registry.rbegin(); it != registry.rend(); ++it)
        if ((*it)->name == _name) return *it;
    return SelectSingle(_name);
}

// ---- the voice queue ------------------------------------------------------------------------

SoundTrack* SoundEffectsController::StartNextSound(float timePosition, AudioClipPtr _clip) {
    // Full volume, normal pitch, one pass and no delay: the source is already playing when
    // PlaySound returns, before the handlers below are attached.
    SoundTrack* track = SoundTrack::PlaySound(_clip, 1, 1, 0, 0);
    if (!track) return nullptr;
    list_PlayQueue_SoundTrack->push_back(track);
    // Free tracks and queued lines both pass through here, so the latest one started takes this
    // place, whichever kind it is.
    soundTrackNOW = Ref<SoundTrack>(track);
    track->start_action += &SoundEffectsController::OnTrackStarted;
    track->complete_action += &SoundEffectsController::OnTrackCompleted;
    track->destroy_action += &SoundEffectsController::OnTrackDestroyed;
    if (timePosition > 0) track->setTimePosition(timePosition);
    return track;
}

void SoundEffectsController::Play_By_Name(const std::string& _name) {
    AudioClipPtr clip = Reported(SelectLast(_name), _name);
    if (StaticParams::isSound() && clip) StartNextSound(0, clip);
}

// The clip is looked up before the sound switch is read, so with sound off the caller still gets
// the clip's number although nothing is queued.
int SoundEffectsController::Play_By_Name_Delayed(const std::string& _name) {
    AudioClipPtr clip = Reported(SelectLast(_name), _name);
    if (!clip) return 0;
    if (StaticParams::isSound()) {
        list_PlayQueue->push_back(clip);
        // The playing line stays at the head of the queue until it ends, so a size of 1 after the
        // push means the queue was empty and needs a player task. At size 2 or more the running
        // task will reach the new line itself; a second task would play lines over each other.
        if (list_PlayQueue->size() == 1) *queuePlayer_ = framework::CoroutineHandler::StartTask(PlayQueue());
    }
    return clip->GetHashCode();
}

int SoundEffectsController::StopAnd_Play_By_Name_Delayed(const std::string& _name) {
    // Emptying the queue first makes the new line its head, so it starts at once instead of
    // waiting. The stop happens even when the name is then not found and 0 comes back.
    StopAll();
    return Play_By_Name_Delayed(_name);
}

// Silences queued and free voice tracks alike, then empties both lists and cancels the player
// task, so the next push starts from size 1 with a fresh task. Effects and loops started by SFX
// are not in these lists and play on.
void SoundEffectsController::StopAll() {
    for (auto& t : *list_PlayQueue_SoundTrack)
        if (t && t->audioSrc) t->audioSrc->Stop();
    list_PlayQueue_SoundTrack->clear();
    list_PlayQueue->clear();
    queuePlayer_->Cancel();
}

// Only the end of the line it started moves the queue on: a one-off track (Play_By_Name) or a
// track stopped by StopAll ends later, when the queue may hold other lines.
framework::Task<> SoundEffectsController::PlayQueue() {
    auto& queue = *list_PlayQueue;
    while (!queue.empty()) {
        Ref<SoundTrack> line(StartNextSound(0, queue.front()));
        if (!line) co_return;  // the line stays at the head, as a line that never ends
        co_await TrackEnded(line);
        // The queue can have been emptied during the wait, and erasing from an empty vector is
        // undefined.
        if (!queue.empty()) queue.erase(queue.begin());
    }
}

// Follows the track StartNextSound made last. The result is false before the first sound, once
// that track has ended, when its source is gone, or when it holds another clip.
bool SoundEffectsController::IsThisClipEnded(int _hashForCheck) {
    SoundTrack* t = soundTrackNOW->get();
    if (!t || t->destroyed) return false;
    AudioClipPtr c = t->clip();
    return c && c->GetHashCode() == _hashForCheck;
}

void SoundEffectsController::OnTrackDestroyed(SoundTrack* track, bool atEndOfSound, float offset,
                                              AudioClipPtr clip) {
    auto& tracks = *list_PlayQueue_SoundTrack;
    // Matches by address. After StopAll has cleared the list there is nothing left to match, and a
    // late destroy event changes nothing.
    std::erase_if(tracks, [track](const Ref<SoundTrack>& t) { return t.Raw() == track; });
}

// Plays at half volume and enters no list, so StopAll does not reach these sounds and
// soundTrackNOW does not change.
void SoundEffectsController::PlayOneShotAtOrigin(AudioClipPtr clip) {
    if (!StaticParams::isSound() || !clip) return;
    if (SoundTrack* t = SoundTrack::PlaySound(clip, 0.5f, 1, 0, 0)) t->transform()->SetPosition({0, 0, 0});
}

void SoundEffectsController::Play_ByType(AuType _auT) {
    PlayOneShotAtOrigin(Reported(SelectSingle(AuTypeName(_auT)), AuTypeName(_auT)));
}

void SoundEffectsController::Play_Random_By_Name(const std::string& _name) {
    PlayOneShotAtOrigin(Reported(SelectRandom(_name), _name));
}

// ---- the scene component ----------------------------------------------------------------------

void SoundEffectsController::Awake() {
    engine::Screen::State().sleepTimeout = -1;  // never sleep while the game runs
    // The object survives scene loads and its reference is static, so later scenes find it here
    // and do not start a second music player.
    if (!*MusicGO) {
        engine::GameObject* music = engine::GameObject::Create("Music");
        engine::DontDestroyOnLoad(music);
        music->AddComponent<engine::AudioSource>()->volume = 0.2f;
        music->AddComponent<SoundMusicController>();
        MusicGO = Ref<engine::GameObject>(music);
    }
    std::string device = DeviceDisplayLanguage();
    // Every scene start appends the chosen language again; lookups still find the same clips.
    if (engine::PlayerPrefs::HasKey(languageManualPref)) {
        SwitchLanguage(engine::PlayerPrefs::GetString(languageManualPref));
        return;
    }
    // Without a saved choice the clips are loaded once; later scenes find the registry filled and
    // keep it.
    if (list_sound_effects->empty()) SwitchLanguage(device);
}

void SoundEffectsController::OnLanguageChanged(framework::Language lang) {
    engine::Debug::Log("Message");
    // Loading only appends, so old clips left here would still match lookups. Clearing before the
    // unload also drops the registry's hold on them.
    list_sound_effects->clear();
    engine::Resources::UnloadUnusedAssets();
    std::string name = framework::LanguageName(lang);
    SwitchLanguage(name);
    // Saves the chosen language, not the folder that spoke. A language that fell back to English
    // is tried again at the next start.
    engine::PlayerPrefs::SetString(languageManualPref, name);
}

void SoundEffectsController::OnEnable() {
    framework::Languages::OnLangChange() +=
        engine::Delegate<void(framework::Language)>::Owned(this, &SoundEffectsController::OnLanguageChanged);
}

void SoundEffectsController::OnDisable() {
    // Removal needs a delegate equal to the one added in OnEnable, built from the same object and
    // method; otherwise the handler would stay attached after the component is disabled.
    framework::Languages::OnLangChange() -=
        engine::Delegate<void(framework::Language)>::Owned(this, &SoundEffectsController::OnLanguageChanged);
    StopAll();
}

void SoundEffectsController::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::Q)) StopAll();
}

// ---- SFX -------------------------------------------------------------------------------------

namespace {
engine::Static<framework::SafeEvent<SoundTrack*>> g_sfxStarted, g_sfxFinished;
}  // namespace

framework::SafeEvent<SoundTrack*>& SFX::OnSFXStarted() {
    return *g_sfxStarted;
}
framework::SafeEvent<SoundTrack*>& SFX::OnSFXFinished() {
    return *g_sfxFinished;
}

void SFX::Start(const std::string& targetName, AudioClipPtr clip, float volume, bool loop) {
    // A positive loop time makes the source loop and sets the limit at which the track ends;
    // 2147483648 seconds is about 68 years, so in practice a loop runs until it is stopped.
    SoundTrack* track = SoundTrack::PlaySound(clip, volume, 1, loop ? 2147483648.0f : 0.0f, 0);
    if (!track) return;
    track->destroy_action += &SFX::OnTrackDestroyed;
    (loop ? *list_loops : *list_curSfx).push_back({targetName, track});
    // Raised last, when the entry is already listed, so a handler can find or stop the sound by
    // name.
    OnSFXStarted().Invoke(track);
}

void SFX::Play(const std::string& _clipName, float _volume) {
    if (!StaticParams::isSound()) return;
    if (AudioClipPtr clip =
            SoundEffectsController::Reported(SoundEffectsController::SelectSingle(_clipName), _clipName))
        Start(_clipName, clip, _volume, false);
}

void SFX::Play(const std::vector<std::string>& _clipName, float _volume) {
    if (_clipName.empty() || !StaticParams::isSound()) return;
    const std::string& name =
        _clipName[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_clipName.size())))];
    // Listed under the clip's full name, not the fragment asked for. If "coin" finds "coin_1",
    // StopSingle needs "coin_1" here, but "coin" after the single-name Play.
    if (AudioClipPtr clip =
            SoundEffectsController::Reported(SoundEffectsController::SelectSingle(name), name))
        Start(clip->name, clip, _volume, false);
}

void SFX::PlayLoop(const std::string& _clipName, float _volume) {
    auto& loops = *list_loops;
    // A loop whose track is gone (its scene was unloaded) no longer counts.
    std::erase_if(loops, [](const TalkParams& p) { return !p.track || p.track->destroyed; });
    // One loop per name: a repeated call leaves the running loop and its volume as they are.
    for (auto& p : loops)
        if (p.targetName == _clipName) return;
    if (!StaticParams::isSound()) return;
    if (AudioClipPtr clip =
            SoundEffectsController::Reported(SoundEffectsController::SelectSingle(_clipName), _clipName))
        Start(_clipName, clip, _volume, true);
}

namespace {
void StopEntry(std::vector<SFX::TalkParams>& list, const std::string& name) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const SFX::TalkParams& p) { return p.targetName == name; });
    if (it == list.end()) return;
    // The reference is copied because the erase invalidates the entry. Erasing before the destroy
    // means the name no longer counts as playing when the finish event goes out. Only the first
    // entry with the name is stopped.
    Ref<SoundTrack> track = it->track;
    list.erase(it);
    if (track && track->audioSrc) {
        track->audioSrc->Stop();
        engine::Destroy(track->audioSrc->gameObject());
    }
}
}  // namespace

void SFX::StopLoop(const std::string& _clipName) {
    StopEntry(*list_loops, _clipName);
}
void SFX::StopSingle(const std::string& _clipName) {
    StopEntry(*list_curSfx, _clipName);
}

// Answers from the two lists, not from the audio sources, and compares whole names with those the
// sounds were listed under.
bool SFX::IsSFXPlayingNow(const std::string& _clipName) {
    auto has = [&](const std::vector<TalkParams>& l) {
        return std::any_of(l.begin(), l.end(),
                           [&](const TalkParams& p) { return p.targetName == _clipName; });
    };
    return has(*list_curSfx) || has(*list_loops);
}

void SFX::OnTrackDestroyed(SoundTrack* track, bool atEndOfSound, float offset, AudioClipPtr clip) {
    auto& cur = *list_curSfx;
    auto it =
        std::find_if(cur.begin(), cur.end(), [track](const TalkParams& p) { return p.track.Raw() == track; });
    // Only single effects are removed here. Loops leave their list through StopEntry, OnDisable or
    // the sweep in PlayLoop, but their end still raises OnSFXFinished.
    if (it != cur.end()) cur.erase(it);
    OnSFXFinished().Invoke(track);
}

void SFX::OnDisable() {
    // The loops are moved into a local list so that handlers run by the destroys cannot change the
    // vector being walked. The clear makes the moved-from list surely empty. Single effects play
    // on to their end.
    auto loops = std::move(*list_loops);
    list_loops->clear();
    for (auto& p : loops)
        if (p.track && p.track->audioSrc) {
            p.track->audioSrc->Stop();
            engine::Destroy(p.track->audioSrc->gameObject());
        }
}

// ---- music ------------------------------------------------------------------------------------

void SoundMusicController::Awake() {
    // The list is static, so a second controller reuses the pieces already loaded.
    if (!list_font_music->empty()) return;
    auto clips = engine::Resources::LoadAll<engine::AudioClip>(musicPath);
    SoundEffectsController::ReportLostNames(musicPath, clips);
    for (auto& clip : clips)
        if (clip->name.find("music") != std::string::npos) list_font_music->push_back(clip);
}

void SoundMusicController::Start() {
    audioSource = GetComponent<engine::AudioSource>();
}

void SoundMusicController::Update() {
    if (!audioSource) return;
    // Stopping each frame keeps the source silent while music is off. Once it is on again, the
    // idle source below picks a new random piece instead of resuming the old one.
    if (!StaticParams::isMusic()) {
        audioSource->Stop();
        return;
    }
    // Held by the listener's pause the source reports not playing; that is no end of a piece.
    if (engine::AudioListener::pause()) return;
    auto& list = *list_font_music;
    if (!audioSource->isPlaying() && !list.empty()) {
        // Each draw is independent, so the same piece can come twice in a row. With four pieces
        // the index is 0 to 3.
        audioSource->clip =
            list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
        audioSource->Play();
    }
}

void RegisterSoundEffectsController() {
    engine::RegisterComponent<SoundEffectsController>("SoundEffectsController");
    engine::RegisterComponent<SFX>("SFX");
    engine::RegisterComponent<SoundMusicController>("SoundMusicController");
}

}  // namespace game
