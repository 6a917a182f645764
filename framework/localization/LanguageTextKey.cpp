#include "framework/localization/LanguageTextKey.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Text.h"
#include "framework/localization/LocalizationManager.h"

namespace framework {

void LanguageTextKey::OnEnable() {
    Refresh(Language::None);
    LocalizationManager::OnLanguageLoaded() +=
        SafeEvent<Language>::Handler::Bind(this, &LanguageTextKey::Refresh);
}

void LanguageTextKey::OnDisable() {
    LocalizationManager::OnLanguageLoaded() -=
        SafeEvent<Language>::Handler::Bind(this, &LanguageTextKey::Refresh);
}

void LanguageTextKey::Refresh(Language) {
    auto* text = GetComponent<engine::ui::Text>();
    if (!text) return;
    if (defaultValue.empty()) defaultValue = text->text;
    // Made before the text service is up (a scene started directly): the language-loaded
    // event refreshes it, so asking now would only report an early lookup.
    if (!LocalizationManager::localization_text()) return;
    text->text = LocalizationManager::GetString(text_key, defaultValue);
}

void RegisterLanguageTextKey() {
    engine::RegisterComponent<LanguageTextKey>("LanguageTextKey", [](auto& t) {
        t.Field("text_key", &LanguageTextKey::text_key).Field("defaultValue", &LanguageTextKey::defaultValue);
    });
}

}  // namespace framework
