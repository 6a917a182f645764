#include "framework/localization/LanguageText.h"

#include "engine/ui/Text.h"
#include "framework/localization/LocalizationManager.h"

namespace framework {

void LanguageText::OnEnable() {
    Refresh(Language::None);
    LocalizationManager::OnLanguageLoaded() +=
        SafeEvent<Language>::Handler::Bind(this, &LanguageText::Refresh);
}

void LanguageText::OnDisable() {
    LocalizationManager::OnLanguageLoaded() -=
        SafeEvent<Language>::Handler::Bind(this, &LanguageText::Refresh);
}

void LanguageText::Refresh(Language) {
    auto* text = GetComponent<engine::ui::Text>();
    if (!text) return;
    if (!LocalizationManager::localization_text()) return;  // the language-loaded event will
    text->text = LocalizationManager::GetString(AliasName(alias), missingText);
}

std::string LanguageText::AliasName(AliasNames a) {
    for (auto& [v, n] : engine::EnumNames<AliasNames>::values)
        if (v == a) return std::string(n);
    return std::to_string(static_cast<int>(a));
}

void RegisterLanguageText() {
    engine::RegisterComponent<LanguageText>("LanguageText",
                                            [](auto& t) { t.Field("alias", &LanguageText::alias); });
}

}  // namespace framework
