/*
 * Shows the current language as an icon and a caption, and builds the panel of toggles that choose
 * another. ParseIcons matches the names of the sprites in lang_array to languages and keeps the
 * indexes in lang_icons, which both the button and SpawnToggles read. A toggle that is switched on
 * calls Languages::SetLanguage; the button and the toggles then follow through
 * LocalizationManager's OnLanguageLoaded event, to which they listen only while enabled.
 */
#include "framework/localization/LangButton.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "framework/core/Utils.h"
#include "framework/localization/LocalizationManager.h"

namespace framework {

namespace {
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char may hold for bytes outside ASCII.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// out is written only on a match, so the caller must check the result before it reads the
// language.
bool ParseIgnoringCase(const std::string& name, Language& out) {
    for (auto& [v, n] : kLanguageNames)
        if (SameIgnoringCase(n, name)) {
            out = v;
            return true;
        }
    return false;
}
}  // namespace

// ---- the button -----------------------------------------------------------------------

void LangButton::Awake() {
    if (Languages::available_languages().size() <= 1 && parentSettings) parentSettings->SetActive(false);
    img = GetComponent<engine::ui::Image>();
    // Has to be done before OnEnable, whose SetSprite looks the icon up in this list.
    ParseIcons();
}

void LangButton::OnEnable() {
    // The event reports only loads that happen while the button is enabled, so a change made in
    // the meantime is caught up here.
    SetSprite(Languages::GetLanguage());
    LocalizationManager::OnLanguageLoaded() +=
        SafeEvent<Language>::Handler::Bind(this, &LangButton::SetSprite);
}

void LangButton::OnDisable() {
    // The handler is built anew, so it must name the same object and method as in OnEnable to
    // match the one that was added.
    LocalizationManager::OnLanguageLoaded() -=
        SafeEvent<Language>::Handler::Bind(this, &LangButton::SetSprite);
}

void LangButton::ParseIcons() {
    lang_icons.clear();
    for (size_t i = 0; i < lang_array.size(); ++i) {
        const auto& icon = lang_array[i];
        if (!icon) continue;
        Language lang;
        if (!ParseIgnoringCase(icon->name, lang)) {
            engine::Debug::Log("LangButton: Key are not language " + icon->name);
            continue;
        }
        bool replaced = false;
        // When two sprites name the same language the later one wins but keeps the earlier place:
        // sprites 0 and 4 leave one entry with index 4, at the position of the first.
        for (auto& [l, index] : lang_icons)
            if (l == lang) {
                index = static_cast<int>(i);
                replaced = true;
            }
        if (!replaced) lang_icons.emplace_back(lang, static_cast<int>(i));
    }
}

std::shared_ptr<engine::Sprite> LangButton::GetLangSprite(Language lang) const {
    // The indexes are from the last ParseIcons, so they are checked against the array's present
    // size. A null result means the language has no icon.
    for (auto& [l, index] : lang_icons)
        if (l == lang && index >= 0 && static_cast<size_t>(index) < lang_array.size())
            return lang_array[index];
    return nullptr;
}

void LangButton::SetSprite(Language lang) {
    auto icon = GetLangSprite(lang);
    if (!icon) {
        // The previous picture stays when an icon is missing, but the caption below still changes.
        engine::Debug::LogError("No language icon for " + LanguageName(lang));
    } else if (img) {
        img->sprite = icon;
        // An override is shown in place of the sprite, so one left behind would hide the new icon.
        img->overrideSprite = nullptr;
    }
    if (language_text) language_text->text = GetLangText(lang);
}

// The captions are fixed and do not come from the loaded translations, so they can be shown for a
// language that is not loaded. A language without a case gets "Language: " and its name.
std::string LangButton::GetLangText(Language lang) {
    switch (lang) {
        case Language::Belarusian:
            return "Мова: Беларуская";
        case Language::Catalan:
            return "Idioma: català";
        case Language::Chinese:
            return "语言中文";
        case Language::Czech:
            return "Jazyk: čeština";
        case Language::Danish:
            return "Sprog: dansk";
        case Language::Dutch:
            return "Taal: Nederlands";
        case Language::Finnish:
            return "Suomalainen";
        case Language::French:
            return "Langue: Française";
        case Language::German:
            return "Sprache: Deutsche";
        case Language::Greek:
            return "ελληνική γλώσσα";
        case Language::Indonesian:
            return "Bahasa: Indonesia";
        case Language::Italian:
            return "lingua italiana";
        case Language::Japanese:
            return "日本語";
        case Language::Korean:
            return "언어 한국어";
        case Language::Norwegian:
            return "Norsk språk";
        case Language::Polish:
            return "Język: Polski";
        case Language::Portuguese:
            return "Idioma: Portugues";
        case Language::Romanian:
            return "limba română";
        case Language::Russian:
            return "Язык: Русский";
        case Language::Spanish:
            return "Lengua: Española";
        case Language::Turkish:
            return "Dil Türkçe";
        case Language::Ukrainian:
            return "Мова: Українська";
        case Language::Vietnamese:
            return "Tiếng việt";
        case Language::Hindi:
            return "भाषा हिंदी";
        default:
            return "Language: " + LanguageName(lang);
    }
}

void LangButton::SpawnToggles() {
    if (!toggles_parrent || !toggle_prefab) {
        engine::Debug::LogError("LangButton: SpawnToggles needs toggles_parrent and toggle_prefab");
        return;
    }
    // The method is also registered for calls by name, so it may run on a button whose Awake has
    // not filled the list yet.
    if (lang_icons.empty()) ParseIcons();
    // The children are collected first, because removing one during the walk could shift the
    // indexes of the rest and skip some.
    std::vector<engine::GameObject*> old;
    for (int i = 0; i < toggles_parrent->childCount(); ++i)
        old.push_back(toggles_parrent->GetChild(i)->gameObject());
    for (engine::GameObject* g : old) {
        if (Utils::isEditor())
            engine::DestroyImmediate(g);
        else
            engine::Destroy(g);
    }
    // The group is optional; without one the toggles are still made, but nothing here ties them
    // together.
    auto* group = toggles_parrent->GetComponent<engine::ui::ToggleGroup>();
    for (auto& [lang, index] : lang_icons) {
        engine::GameObject* copy = engine::Instantiate(toggle_prefab.get(), toggles_parrent.get());
        if (!copy) continue;
        copy->SetName(LanguageName(lang));
        copy->transform()->SetLocalScale({1, 1, 1});
        auto* toggle = copy->GetComponent<engine::ui::Toggle>();
        if (!toggle) continue;
        if (auto* target = dynamic_cast<engine::ui::Image*>(toggle->targetGraphic.get()))
            target->sprite = lang_array[static_cast<size_t>(index)];
        if (auto* lt = copy->GetComponent<LangToggle>()) lt->lang = lang;
        if (group) toggle->SetGroup(group);
    }
}

// ---- one toggle -----------------------------------------------------------------------

void LangToggle::Awake() {
    // A language that is not available hides its toggle, and the base class's set-up is left out
    // with it.
    if (!Languages::IsAvailable(lang)) {
        gameObject()->SetActive(false);
        return;
    }
    ToggleButton::Awake();
    // On before its group's first check, which would otherwise switch on (and so choose) the
    // first language of the panel.
    if (toggle && lang == Languages::GetLanguage()) toggle->SetIsOnWithoutNotify(true);
}

void LangToggle::OnEnable() {
    // Until this is set OnValueChanged ignores changes, so a toggle switched during set-up does
    // not choose a language.
    initialized = true;
    LocalizationManager::OnLanguageLoaded() += SafeEvent<Language>::Handler::Bind(this, &LangToggle::Refresh);
}

void LangToggle::OnDisable() {
    LocalizationManager::OnLanguageLoaded() -= SafeEvent<Language>::Handler::Bind(this, &LangToggle::Refresh);
}

void LangToggle::Refresh(Language current) {
    // Switched on without a notification, which could otherwise lead through OnValueChanged back
    // into SetLanguage for a language that has just been loaded. It does not switch a toggle off.
    if (toggle && current == lang && !toggle->isOn()) toggle->SetIsOnWithoutNotify(true);
}

void LangToggle::Start() {
    if (lang == Languages::GetLanguage()) SetToggle(true);
}

void LangToggle::OnValueChanged(bool param) {
    // Only switching on chooses a language; when another toggle takes over, the one that goes off
    // must not set its own language again.
    if (param && initialized) Languages::SetLanguage(lang);
}

void RegisterLangButton() {
    engine::RegisterComponent<LangButton>("LangButton", [](auto& t) {
        t.Field("lang_array", &LangButton::lang_array)
            .Field("img", &LangButton::img)
            .Field("parentSettings", &LangButton::parentSettings)
            .Field("toggles_parrent", &LangButton::toggles_parrent)
            .Field("toggle_prefab", &LangButton::toggle_prefab)
            .Field("language_text", &LangButton::language_text)
            .Method("SpawnToggles", &LangButton::SpawnToggles);
    });
    engine::RegisterComponent<LangToggle>("LangToggle", [](auto& t) { t.Field("lang", &LangToggle::lang); });
}

}  // namespace framework
