/*
 * Checks how the game picks its language, keeps the choice between runs and serves texts and voice
 * clips in it. At start-up a stored choice comes first, then the device's language or a related
 * one on offer, then the main language. Loading a language replaces the strings and the clips of
 * its folder, and the change event tells listeners. Lookups and language changes need start-up to
 * have run; before that they log an error or return a placeholder instead of failing. Worlds given
 * the same data directory act as successive runs of one installation.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefs.h"
#include "framework/audio/AudioControllerBase.h"
#include "framework/localization/LocalizationManager.h"
#include "tests/support/FixtureWorlds.h"

using namespace framework;
using engine::PlayerPrefs;
using testing_support::SoundWorld;
using testing_support::TempDir;
using testing_support::TestWorld;
using testing_support::Tone;
using L = Language;

namespace {
testing_support::WorldOptions WithLocale(const std::string& locale) {
    auto o = SoundWorld();
    o.locale = locale;
    return o;
}
// Changes only the list and keeps the other settings as they are. Order matters: the first entry
// serves as the main language.
void SetAvailable(std::vector<Language> languages) {
    ZunoSettingsData d = ZunoSettings::settings();
    d.available_languages = std::move(languages);
    ZunoSettings::Override(d);
}
}  // namespace

TEST(LocalizationLanguages, TheDeviceLanguageItsStandInOrTheMainLanguageStartsAndIsStored) {
    struct Case {
        const char* locale;
        std::vector<Language> available;
        Language expected;
    };
    // Ukrainian and Belarusian fall back to Russian, Catalan to Spanish, but only where that
    // language is offered; otherwise the first in the list is taken. The second zh_CN row puts
    // Russian first to show that the last resort is not fixed to English.
    const Case cases[] = {
        {"ru_RU.UTF-8", {L::English, L::Russian}, L::Russian},
        {"uk_UA.UTF-8", {L::English, L::Russian}, L::Russian},
        {"be_BY.UTF-8", {L::English, L::Russian}, L::Russian},
        {"ca_ES.UTF-8", {L::English, L::Spanish}, L::Spanish},
        {"ca_ES.UTF-8", {L::English, L::Russian}, L::English},
        {"zh_CN.UTF-8", {L::English, L::Chinese}, L::English},  // the device says ChineseSimplified
        {"zh_CN.UTF-8", {L::Russian, L::Chinese}, L::Russian},
        {"fr_FR.UTF-8", {L::English, L::French}, L::French},
        {"de_DE.UTF-8", {L::English, L::Russian}, L::English},
    };
    for (const Case& c : cases) {
        // A new world for each case, because Init stores its result and a stored choice would win
        // over the next locale.
        TestWorld w(WithLocale(c.locale));
        SetAvailable(c.available);
        EXPECT_EQ(CurrentLanguage(), L::None);  // nothing speaks before start-up
        InitLocalization::Init();
        EXPECT_EQ(Languages::GetLanguage(), c.expected) << c.locale;
        EXPECT_EQ(CurrentLanguage(), c.expected) << c.locale;
        EXPECT_EQ(PlayerPrefs::GetInt("CurrentLanguage"), static_cast<int>(c.expected)) << c.locale;
    }
}

TEST(LocalizationLanguages, AStoredChoiceWinsOverTheDeviceAcrossRuns) {
    // Declared before the worlds, so the directory outlives each of them and carries the stored
    // choice from one run to the next.
    TempDir data;
    auto options = WithLocale("ru_RU.UTF-8");
    options.dataDir = data.path();
    {
        TestWorld w(options);
        ASSERT_TRUE(w->Boot("Map"));
        EXPECT_EQ(Languages::GetLanguage(), L::Russian);
        EXPECT_EQ(LocalizationManager::GetString("play"), "Играть");
        Languages::SetLanguage(L::English);
        EXPECT_EQ(LocalizationManager::GetString("play"), "Play");
        w.Frames(1);
    }
    {
        TestWorld w(options);
        ASSERT_TRUE(w->Boot("Map"));
        EXPECT_EQ(Languages::GetLanguage(), L::English);
        // A stored language that is no longer offered is still used at start...
        PlayerPrefs::SetInt("CurrentLanguage", static_cast<int>(L::German));
        PlayerPrefs::Save();
    }
    {
        TestWorld w(options);
        ASSERT_TRUE(w->Boot("Map"));
        EXPECT_EQ(Languages::GetLanguage(), L::German);
        // German is current at this point, and setting the current language does nothing. Moving
        // to English first makes the next call reach the check for availability.
        Languages::SetLanguage(L::English);
        Languages::SetLanguage(L::German);  // ...but cannot be chosen again
        EXPECT_TRUE(w.log.Contains("LocalizationManager: Language are not available for project German"));
        EXPECT_EQ(Languages::GetLanguage(), L::English);
        // A number that names no language (a damaged store) counts as no choice.
        PlayerPrefs::SetInt("CurrentLanguage", 2);
        // With the stored number ignored, detection goes on to the device's locale, ru_RU.
        EXPECT_EQ(Languages::DetectLanguage(true), L::Russian);
    }
}

TEST(LocalizationLanguages, TheNextLanguageCyclesAndNamesMatchExactly) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    std::vector<Language> loaded;
    // Subscribed after Boot, so the first load of English is not recorded. The list then shows
    // that the misspelt name and the repeated English raised no event.
    Languages::OnLangChange() += [&](Language l) { loaded.push_back(l); };
    EXPECT_EQ(Languages::GetNextLanguage(), L::Russian);
    Languages::SetLanguage(Languages::GetNextLanguage());
    EXPECT_EQ(Languages::GetNextLanguage(), L::English);
    Languages::SetLanguageByName("english");  // names are case-sensitive
    EXPECT_EQ(Languages::GetLanguage(), L::Russian);
    Languages::SetLanguageByName("English");
    EXPECT_EQ(Languages::GetLanguage(), L::English);
    Languages::SetLanguage(L::English);  // already loaded: nothing happens
    EXPECT_EQ(loaded, (std::vector<Language>{L::Russian, L::English}));

    SetAvailable({L::Russian, L::French});
    EXPECT_EQ(Languages::GetMainLanguage(), L::Russian);
    // English is neither in the list nor followed by anything there, so it is returned itself, not
    // the first entry.
    EXPECT_EQ(Languages::GetNextLanguage(), L::English);  // the current one is not offered
    SetAvailable({});
    EXPECT_EQ(Languages::GetMainLanguage(), L::English);
}

TEST(LocalizationLanguages, ClipsComeFromTheLanguageFolderByNameIgnoringCase) {
    TestWorld w(SoundWorld());
    ASSERT_TRUE(w->Boot("Map"));
    auto english = LocalizationManager::GetSound("HP - 13 ");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->name, "hp - 13 ");  // the trailing blank is part of the name
    // The length tells the folders apart: this clip lasts 0.1 s in the English one and 0.2 s in
    // the Russian one.
    EXPECT_NEAR(english->length(), 0.1f, 0.01f);
    EXPECT_EQ(LocalizationManager::GetSound("hp - 13"), nullptr);
    EXPECT_TRUE(w.log.Contains("LocalizationManager: Sound [hp - 13] not found!"));
    // A second clip of the same name is refused with a log line, and the name can still be looked
    // up.
    EXPECT_TRUE(w.log.Contains("LocalizationManager: Can't add sound [dup]"));
    ASSERT_NE(LocalizationManager::GetSound("DUP"), nullptr);
    EXPECT_NE(LocalizationManager::GetSound("button - click"), nullptr);

    Languages::SetLanguage(L::Russian);
    auto russian = LocalizationManager::GetSound("hp - 13 ");
    ASSERT_NE(russian, nullptr);
    EXPECT_NEAR(russian->length(), 0.2f, 0.01f);
    EXPECT_EQ(LocalizationManager::GetSound("dup"), nullptr);  // the English folder is gone
    // Voice playback takes its clip through the same lookup, so it must get the very clip of the
    // current language.
    auto line = AudioControllerBase::PlayVoice("hp - 13 ", 1, false);
    EXPECT_EQ(line.Clip(), russian);

    LocalizationManager::AddSound(nullptr, true);
    EXPECT_TRUE(w.log.Contains("LocalizationManager: You try to add the NULL AudioClip"));
    LocalizationManager::AddSound(Tone("Roar", 0.1f), true);
    EXPECT_NE(LocalizationManager::GetSound("roar"), nullptr);
}

// The world is not booted here, so the first half runs with no storage at all. Each call has to
// answer with something harmless: null, the placeholder or the detected language.
TEST(LocalizationLanguages, LookupsBeforeStartUpAndWithoutLanguageFreeClips) {
    TestWorld w(SoundWorld());
    EXPECT_EQ(LocalizationManager::GetSound("hp - 13 "), nullptr);
    EXPECT_TRUE(
        w.log.Contains("LocalizationManager: You try to get the AudioClip [hp - 13 ] early. Resources are "
                       "still being analyzed."));
    EXPECT_EQ(LocalizationManager::GetString("play"), "####");
    EXPECT_TRUE(w.log.Contains("LocalizationManager: You try to get the string [play] early."));
    EXPECT_EQ(Languages::GetLanguage(), L::English);  // detected, not loaded
    Languages::SetLanguage(L::Russian);               // no storage yet: refused, nothing breaks
    EXPECT_TRUE(w.log.Contains("You try to set the language [Russian] early."));

    // The smallest storage that works: it reports a language as ready and loads no strings or
    // clips.
    struct Bare : LocalizationStorage {
        void InitLanguage() override { SetReadyLanguage(L::English, false); }
        void InitLanguage(Language l) override { SetReadyLanguage(l, false); }
    };
    // Passing None leaves the choice to the storage, whose InitLanguage without a parameter
    // reports English.
    LocalizationManager::Initialize(std::make_shared<Bare>(), L::None);
    // Counted first because the early calls above have already logged; only the difference
    // matters.
    int errors = w.log.Count(engine::LogType::Error);
    EXPECT_EQ(LocalizationManager::GetSound("missing"), nullptr);
    EXPECT_EQ(w.log.Count(engine::LogType::Error), errors);  // no language-free clips: no error
    EXPECT_EQ(CurrentLanguage(), L::English);
    EXPECT_FALSE(PlayerPrefs::HasKey("CurrentLanguage"));  // this storage does not keep the choice
}
