#include "framework/localization/LocalizationManager.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "engine/core/Resources.h"
#include "engine/core/Statics.h"
#include "framework/core/AwakeStatic.h"
#include "framework/core/NextFrameCall.h"
#include "framework/core/Utils.h"

namespace framework {

namespace {

struct LocalizationState {
    std::shared_ptr<LocalizationStorage> storage;
    std::shared_ptr<LocalizationText> text;
    // The language whose table was asked for last: a late answer for another one is dropped.
    Language textWanted = Language::None;
    SafeEvent<Language> languageLoaded;
};
engine::Static<LocalizationState> g_loc;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "Debug build" lines: written in development mode only.
bool DebugBuild() {
    return Utils::isEditor();
}

Language CurrentFromService() {
    return LocalizationManager::GetLanguage();
}

}  // namespace

// ---- Languages ----------------------------------------------------------------------

const std::vector<Language>& Languages::available_languages() {
    return ZunoSettings::settings().available_languages;
}

Language Languages::GetLanguage() {
    return LocalizationManager::GetLanguage();
}
std::string Languages::GetLanguageName() {
    return LanguageName(GetLanguage());
}

void Languages::SetLanguage(Language lang) {
    if (DebugBuild()) engine::Debug::Log("Languages: SetLanguage to " + LanguageName(lang));
    LocalizationManager::SetLanguage(lang);
}

void Languages::SetLanguageByName(const std::string& lname) {
    for (Language l : available_languages())
        if (LanguageName(l) == lname) {
            SetLanguage(l);
            return;
        }
}

bool Languages::IsAvailable(Language lang) {
    const auto& list = available_languages();
    return std::find(list.begin(), list.end(), lang) != list.end();
}

int Languages::IndexOfLocalStorage(Language lang) {
    if (lang == Language::None) return -1;
    const auto& list = ZunoSettings::settings().localized_local_storage;
    auto it = std::find(list.begin(), list.end(), lang);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Language Languages::GetMainLanguage() {
    const auto& list = available_languages();
    if (list.empty() || IsAvailable(Language::English)) return Language::English;
    return list.front();
}

Language Languages::GetNextLanguage() {
    Language current = GetLanguage();
    const auto& list = available_languages();
    auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) return current;
    ++it;
    return it == list.end() ? list.front() : *it;
}

std::string Languages::GetOSLanguage() {
    return engine::SystemLanguageName(engine::Application::systemLanguage());
}

Language Languages::GetSystemLanguage() {
    std::string name = GetOSLanguage();
    if (DebugBuild()) engine::Debug::Log("Device language is " + name);
    for (auto& [value, n] : kLanguageNames)
        if (value != Language::None && Utils::EqualsIgnoreCase(std::string(n), name)) return value;
    return Language::English;
}

Language Languages::DetectLanguage(bool checkAvailable) {
    int stored = engine::PlayerPrefs::GetInt(settings_lang_pref, 0);
    // A number that names no language (a damaged store) counts as no choice.
    if (stored != 0 && IsDefinedLanguage(stored)) return static_cast<Language>(stored);
    Language lang = GetSystemLanguage();
    if (checkAvailable && !IsAvailable(lang)) {
        lang = GetOverrideLanguage(lang);
        if (!IsAvailable(lang)) return GetMainLanguage();
    }
    return lang;
}

Language Languages::GetOverrideLanguage(Language target) {
    switch (target) {
        case Language::Belarusian:
        case Language::Ukrainian:
            return Language::Russian;
        case Language::Catalan:
            return Language::Spanish;
        default:
            return target;
    }
}

void Languages::SaveSetting(Language lang) {
    engine::PlayerPrefs::SetInt(settings_lang_pref, static_cast<int>(lang));
    NextFrameCall::SavePrefs();
}

SafeEvent<Language>& Languages::OnLangChange() {
    return LocalizationStorage::OnLanguageLoaded();
}

// ---- storages -----------------------------------------------------------------------

SafeEvent<Language>& LocalizationStorage::OnLanguageLoaded() {
    return g_loc->languageLoaded;
}

Language LocalizationStorage::GetLoadedLang() const {
    return loaded_lang != Language::None ? loaded_lang : Languages::DetectLanguage(false);
}

bool LocalizationStorage::TryGetSoundLang(const std::string& name, LocalizedClip& clip) const {
    auto it = language_sounds.find(Lower(name));
    clip = it == language_sounds.end() ? nullptr : it->second;
    return clip != nullptr;
}

bool LocalizationStorage::TryGetSoundNonLang(const std::string& name, LocalizedClip& clip) const {
    auto it = nonlanguage_sounds.find(Lower(name));
    clip = it == nonlanguage_sounds.end() ? nullptr : it->second;
    return clip != nullptr;
}

void LocalizationStorage::AddSound(const LocalizedClip& clip, std::map<std::string, LocalizedClip>& map) {
    std::string key = Lower(clip->name);
    if (map.count(key))
        throw engine::ArgumentException("An item with the same key has already been added. Key: " + key);
    map.emplace(std::move(key), clip);
}

void LocalizationStorage::SetReadyLanguage(Language lang, bool save) {
    loaded_lang = lang;
    LocalizationManager::InitLanguageText(lang);
    if (save) Languages::SaveSetting(lang);
    OnLanguageLoaded().Invoke(lang);
}

static void AddAll(const std::vector<std::shared_ptr<engine::AudioClip>>& clips,
                   std::map<std::string, LocalizedClip>& map) {
    for (auto& clip : clips) {
        try {
            LocalizationStorage::AddSound(clip, map);
        } catch (const std::exception& e) {
            Utils::LogException(
                e, std::string(LocalizationStorage::log_prefix) + "Can't add sound [" + clip->name + "]");
        }
    }
}

LocalizationResources::LocalizationResources() {
    AddAll(engine::Resources::LoadAll<engine::AudioClip>(nonlanguage_path), nonlanguage_sounds);
}

void LocalizationResources::InitLanguage() {
    InitLanguageSounds(Languages::DetectLanguage(true));
}

void LocalizationResources::InitLanguage(Language lang) {
    if (lang == loaded_lang) return;
    if (!Languages::IsAvailable(lang)) {
        engine::Debug::LogError(std::string(log_prefix) + "Language are not available for project " +
                                LanguageName(lang));
        return;
    }
    InitLanguageSounds(lang);
}

void LocalizationResources::InitLanguageSounds(Language lang) {
    language_sounds.clear();
    std::string name = LanguageName(lang);
    auto clips = engine::Resources::LoadAll<engine::AudioClip>(std::string(multilanguage_path) + name + "/");
    if (DebugBuild())
        engine::Debug::Log(std::string(log_prefix) + "Initialization localization resources for " + name);
    AddAll(clips, language_sounds);
    SetReadyLanguage(lang, true);
}

// ---- the service --------------------------------------------------------------------

void LocalizationManager::Initialize(std::shared_ptr<LocalizationStorage> storage_handler, Language target) {
    g_loc->storage = std::move(storage_handler);
    SetCurrentLanguageSource(&CurrentFromService);
    if (!g_loc->storage) return;
    auto storage = g_loc->storage;
    if (target != Language::None)
        storage->InitLanguage(target);
    else
        storage->InitLanguage();
}

void LocalizationManager::SetLanguage(Language lang) {
    if (auto s = g_loc->storage) {
        s->InitLanguage(lang);
        return;
    }
    engine::Debug::LogError(std::string(log_prefix) + "You try to set the language [" + LanguageName(lang) +
                            "] early. " + earlyTryMessage);
}

Language LocalizationManager::GetLanguage() {
    if (auto& s = g_loc->storage) return s->GetLoadedLang();
    return Languages::DetectLanguage(false);
}

LocalizedClip LocalizationManager::GetSound(const std::string& name) {
    auto& s = g_loc->storage;
    if (!s) {
        engine::Debug::LogError(std::string(log_prefix) + "You try to get the AudioClip [" + name +
                                "] early. " + earlyTryMessage);
        return nullptr;
    }
    LocalizedClip clip;
    if (s->TryGetSoundLang(name, clip)) return clip;
    if (s->nonlanguage_sounds.empty()) return nullptr;
    if (s->TryGetSoundNonLang(name, clip)) return clip;
    engine::Debug::LogError(std::string(log_prefix) + "Sound [" + name + "] not found!");
    return nullptr;
}

void LocalizationManager::AddSound(const LocalizedClip& clip, bool multilanguage) {
    if (!clip) {
        engine::Debug::LogError(std::string(log_prefix) + "You try to add the NULL AudioClip");
        return;
    }
    auto& s = g_loc->storage;
    if (!s) {
        engine::Debug::LogError(std::string(log_prefix) + "You try to add the AudioClip [" + clip->name +
                                "] early. " + earlyTryMessage);
        return;
    }
    try {
        LocalizationStorage::AddSound(clip, multilanguage ? s->language_sounds : s->nonlanguage_sounds);
    } catch (const std::exception& e) {
        Utils::LogException(e, std::string(log_prefix) + "Can't add sound [" + clip->name + "]");
    }
}

std::string LocalizationManager::GetString(const std::string& key, const std::string& defValue) {
    if (auto& t = g_loc->text) return t->Get(key, defValue);
    if (ZunoSettings::settings().locale_text_format != TextFormat::none)
        engine::Debug::LogError(std::string(log_prefix) + "You try to get the string [" + key + "] early. " +
                                earlyTryMessage);
    return defValue;
}

void LocalizationManager::InitLanguageText(Language lang) {
    const auto& settings = ZunoSettings::settings();
    if (settings.locale_text_format == TextFormat::none) return;
    g_loc->textWanted = lang;
    if (g_loc->text && g_loc->text->loaded_lang == lang) return;
    auto loader = std::make_shared<LoadableLangText>(
        settings.localized_text_path, settings.locale_text_format,
        [](std::shared_ptr<LocalizationText> result, bool ok, Language l) {
            ResultLoadTextHandler(std::move(result), ok, l);
        },
        lang);
    loader->LoadOnZeroScene();
}

void LocalizationManager::ResultLoadTextHandler(std::shared_ptr<LocalizationText> result, bool successfully,
                                                Language lang) {
    if (successfully && result) {
        if (lang != g_loc->textWanted) return;  // the player chose another language meanwhile
        result->loaded_lang = lang;
        g_loc->text = std::move(result);
        return;
    }
    Language main = Languages::GetMainLanguage();
    if (lang != main && lang == g_loc->textWanted) InitLanguageText(main);
    engine::Debug::LogWarning(std::string(log_prefix) + "Text file for " + LanguageName(lang) +
                              " not found !");
}

std::string LocalizationManager::FileExtension(TextFormat format) {
    switch (format) {
        case TextFormat::JsonSingleRoot:
        case TextFormat::JsonSeveralRoot:
            return ".json";
        case TextFormat::XmlSingleRoot:
        case TextFormat::XmlSeveralRoot:
            return ".xml";
        default:
            return "";
    }
}

std::shared_ptr<LocalizationText> LocalizationManager::localization_text() {
    return g_loc->text;
}
std::shared_ptr<LocalizationStorage> LocalizationManager::storage() {
    return g_loc->storage;
}
Language LocalizationManager::loaded_text_lang() {
    return g_loc->text ? g_loc->text->loaded_lang : Language::None;
}

void InitLocalization::Init() {
    AwakeStatic::Done(typeid(InitLocalization));
    LocalizationManager::Initialize(std::make_shared<LocalizationResources>(), Language::None);
}

LocalizedClip LanguageAudio::GetSoundByName(const std::string& name, bool) {
    return LocalizationManager::GetSound(name);
}

void RegisterLocalizationManager() {
    engine::RegisterEntryPoint(
        engine::EntryPhase::AfterSceneLoad, "InitLocalization.Init", [] { InitLocalization::Init(); }, 40);
}

}  // namespace framework
