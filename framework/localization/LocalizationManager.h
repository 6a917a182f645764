#pragma once
// The localization service: which language the game speaks (detected from the device, or the
// player's stored choice), its voice clips and other sounds by name, and its text table.
// Changing the language reloads the clips and the table and raises OnLanguageLoaded.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "framework/core/SafeEvent.h"
#include "framework/core/Settings.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationText.h"

namespace framework {

using LocalizedClip = std::shared_ptr<engine::AudioClip>;

class Languages {
public:
    static constexpr const char* settings_lang_pref = "CurrentLanguage";

    static const std::vector<Language>& available_languages();
    static Language GetLanguage();
    static std::string GetLanguageName();
    static void SetLanguage(Language lang);
    static void SetLanguageByName(const std::string& lname);
    static bool IsAvailable(Language lang);
    static bool IsLocalStorage(Language lang) { return IndexOfLocalStorage(lang) >= 0; }
    static int IndexOfLocalStorage(Language lang);
    static Language GetMainLanguage();
    static Language GetNextLanguage();
    static Language GetSystemLanguage();
    static std::string GetOSLanguage();
    // The stored choice, else the device language (with `checkAvailable`: its stand-in, or the
    // main language, when it is not available).
    static Language DetectLanguage(bool checkAvailable);
    static Language GetOverrideLanguage(Language target);
    static void SaveSetting(Language lang);
    static SafeEvent<Language>& OnLangChange();
};

// Where the sounds of the languages come from.
class LocalizationStorage {
public:
    static constexpr const char* log_prefix = "LocalizationManager: ";
    virtual ~LocalizationStorage() = default;

    virtual void InitLanguage() = 0;
    virtual void InitLanguage(Language required_lang) = 0;
    Language GetLoadedLang() const;
    bool IsLanguageReady() const { return loaded_lang != Language::None; }
    bool TryGetSoundLang(const std::string& name, LocalizedClip& clip) const;
    bool TryGetSoundNonLang(const std::string& name, LocalizedClip& clip) const;
    void SetReadyLanguage(Language lang, bool save);
    // Under the clip's lower-case name; a second clip of that name throws.
    static void AddSound(const LocalizedClip& clip, std::map<std::string, LocalizedClip>& map);
    static SafeEvent<Language>& OnLanguageLoaded();

    std::map<std::string, LocalizedClip> language_sounds;
    std::map<std::string, LocalizedClip> nonlanguage_sounds;
    Language loaded_lang = Language::None;
};

// Sounds from the resource folder: "Sounds/MultiLanguage/<Language>/" and "Sounds/NonLanguage/".
class LocalizationResources : public LocalizationStorage {
public:
    static constexpr const char* multilanguage_path = "Sounds/MultiLanguage/";
    static constexpr const char* nonlanguage_path = "Sounds/NonLanguage/";

    LocalizationResources();
    void InitLanguage() override;
    void InitLanguage(Language lang) override;
    void InitLanguageSounds(Language lang);
};

class LocalizationManager {
public:
    static constexpr const char* log_prefix = "LocalizationManager: ";
    static constexpr const char* earlyTryMessage =
        "Resources are still being analyzed. Everything should be ready during the transition from the "
        "initialization scene.";

    static void Initialize(std::shared_ptr<LocalizationStorage> storage_handler, Language target);
    static void SetLanguage(Language lang);
    static Language GetLanguage();
    static LocalizedClip GetSound(const std::string& name);
    static void AddSound(const LocalizedClip& clip, bool multilanguage);
    static std::string GetString(const std::string& key, const std::string& defValue);
    static std::string GetString(const std::string& key) { return GetString(key, LocalizationText::empty); }
    static void InitLanguageText(Language lang);
    static void ResultLoadTextHandler(std::shared_ptr<LocalizationText> result, bool successfully,
                                      Language lang);
    static std::string FileExtension(TextFormat format);
    static SafeEvent<Language>& OnLanguageLoaded() { return LocalizationStorage::OnLanguageLoaded(); }

    static std::shared_ptr<LocalizationText> localization_text();
    static std::shared_ptr<LocalizationStorage> storage();
    static Language loaded_text_lang();
};

// The start-up entry point: resource-folder storage, no forced language.
class InitLocalization {
public:
    static void Init();
};

class LanguageAudio {
public:
    static LocalizedClip GetSoundByName(const std::string& name, bool multilanguage);
};

}  // namespace framework
